#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TempDir.hpp"
#include "game/helpers/savedValues.hpp"

using game::SavedValues;
using nlohmann::json;

namespace {
json fileJson(const hubtest::TempDir& dir) {
    return json::parse(dir.read("savedData.json"));
}
} // namespace

TEST(SavedValues, AMissingFileReadsAsEmptyAndTheFirstSaveWritesEveryKey) {
    hubtest::TempDir dir;
    SavedValues saved(dir.file("savedData.json"));
    EXPECT_EQ(saved.table(), nullptr); // nothing read before the first use
    EXPECT_FALSE(saved.get("sound").has_value());
    ASSERT_NE(saved.table(), nullptr);
    EXPECT_FALSE(dir.exists("savedData.json"));

    saved.set("userId", json("u-1"), false); // kept in memory only
    EXPECT_FALSE(dir.exists("savedData.json"));
    EXPECT_EQ(saved.set("sound", json(true), true), json(true));
    EXPECT_EQ(fileJson(dir), json({{"sound", true}, {"userId", "u-1"}}));
    EXPECT_FALSE(dir.exists("savedData.json.tmp"));
}

TEST(SavedValues, ValuesSurviveIntoTheNextRun) {
    hubtest::TempDir dir;
    {
        SavedValues saved(dir.file("savedData.json"));
        saved.set("targetedAds", json(false), true);
        saved.set("userId", json("abc"), true);
    }
    SavedValues next(dir.file("savedData.json"));
    EXPECT_EQ(next.get("targetedAds"), json(false));
    EXPECT_EQ(next.get("userId"), json("abc"));
}

TEST(SavedValues, AnUnreadableFileStartsEmptyAndIsRewrittenWithTheStoreAlone) {
    for (const char* content : {"", "{not json", "[1, 2, 3]", "\"text\"", "{\"sound\": tru"}) {
        hubtest::TempDir dir;
        dir.write("savedData.json", content);
        SavedValues saved(dir.file("savedData.json"));
        EXPECT_FALSE(saved.get("sound").has_value()) << content;
        saved.set("doNotSell", json(true), true);
        EXPECT_EQ(fileJson(dir), json({{"doNotSell", true}})) << content;
    }
}

TEST(SavedValues, AnAbsentValueRemovesTheKeyAtTheNextWrite) {
    hubtest::TempDir dir;
    dir.write("savedData.json", R"({"userId":"x","sound":true})");
    SavedValues saved(dir.file("savedData.json"));
    EXPECT_EQ(saved.set("userId", std::nullopt, true), std::nullopt);
    EXPECT_FALSE(saved.get("userId").has_value());
    EXPECT_EQ(fileJson(dir), json({{"sound", true}}));
}

TEST(SavedValues, TheFileIsReadOnceARun) {
    hubtest::TempDir dir;
    dir.write("savedData.json", R"({"sound":true})");
    SavedValues saved(dir.file("savedData.json"));
    EXPECT_EQ(saved.get("sound"), json(true));
    dir.write("savedData.json", R"({"sound":false})");
    EXPECT_EQ(saved.get("sound"), json(true));
}

TEST(SavedValues, AFailedWriteKeepsTheValueInMemoryAndTheFileAsItWas) {
    hubtest::TempDir dir;
    const std::string before = R"({"sound":true,"userId":"keep-me"})";
    dir.write("savedData.json", before);
    // A folder where the new content would go makes the write fail, as a full disk would.
    std::filesystem::create_directory(dir.file("savedData.json.tmp"));
    SavedValues saved(dir.file("savedData.json"));
    EXPECT_EQ(saved.set("sound", json(false), true), json(false));
    EXPECT_FALSE(saved.lastWriteSucceeded());
    EXPECT_EQ(saved.get("sound"), json(false));
    EXPECT_EQ(saved.get("userId"), json("keep-me"));
    EXPECT_EQ(dir.read("savedData.json"), before);

    // Once the way is clear again, the next write carries every value of the run.
    std::filesystem::remove(dir.file("savedData.json.tmp"));
    saved.set("gdprcoppa", json(true), true);
    EXPECT_TRUE(saved.lastWriteSucceeded());
    EXPECT_EQ(fileJson(dir), json({{"sound", false}, {"userId", "keep-me"}, {"gdprcoppa", true}}));
}

TEST(SavedValues, AMissingFolderFailsQuietly) {
    hubtest::TempDir dir;
    SavedValues saved(dir.file("no/such/folder/savedData.json"));
    EXPECT_EQ(saved.set("sound", json(true), true), json(true));
    EXPECT_FALSE(saved.lastWriteSucceeded());
    EXPECT_EQ(saved.get("sound"), json(true));
}
