/*
 * Checks the store that keeps the player's values in one JSON file, by driving a real SavedValues
 * in a temporary folder and then looking at what is on disk. The first get or set loads the file,
 * so a test lays its file down before that call. After that get answers from memory, while set
 * changes memory and writes the whole table when its last argument is true. New content passes
 * through savedData.json.tmp, and a file that cannot be loaded is moved to
 * savedData.json.unreadable. A second store on the same path plays the next run of the game.
 */
#include <filesystem>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TempDir.hpp"
#include "game/helpers/savedValues.hpp"

using game::SavedValues;
using nlohmann::json;

namespace {
// Compares parsed values, so key order and spacing do not matter. Broken JSON makes parse throw,
// which fails the test.
json fileJson(const hubtest::TempDir& dir) {
    return json::parse(dir.read("savedData.json"));
}
} // namespace

TEST(SavedValues, AMissingFileReadsAsEmptyAndTheFirstSaveWritesEveryKey) {
    hubtest::TempDir dir;
    SavedValues saved(dir.file("savedData.json"));
    // A null table means nothing has been loaded yet; after the get it is non-null though still
    // empty, and loading alone creates no file.
    EXPECT_EQ(saved.table(), nullptr); // nothing read before the first use
    EXPECT_FALSE(saved.get("sound").has_value());
    ASSERT_NE(saved.table(), nullptr);
    EXPECT_FALSE(dir.exists("savedData.json"));

    saved.set("userId", json("u-1"), false); // kept in memory only
    EXPECT_FALSE(dir.exists("savedData.json"));
    // set hands back the value it stored. This write also carries userId, which the earlier call
    // had left in memory.
    EXPECT_EQ(saved.set("sound", json(true), true), json(true));
    EXPECT_EQ(fileJson(dir), json({{"sound", true}, {"userId", "u-1"}}));
    EXPECT_FALSE(dir.exists("savedData.json.tmp"));
}

TEST(SavedValues, ValuesSurviveIntoTheNextRun) {
    hubtest::TempDir dir;
    {
        // The inner scope destroys the first store before the next one opens, so the values can
        // only come from the file.
        SavedValues saved(dir.file("savedData.json"));
        saved.set("targetedAds", json(false), true);
        saved.set("userId", json("abc"), true);
    }
    SavedValues next(dir.file("savedData.json"));
    EXPECT_EQ(next.get("targetedAds"), json(false));
    EXPECT_EQ(next.get("userId"), json("abc"));
}

TEST(SavedValues, AnUnreadableFileStartsEmptyAndIsRewrittenWithTheStoreAlone) {
    // The array and the quoted text are valid JSON, yet count as unreadable because the top level
    // must be an object.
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
    // This set is the first use, so it must load the file before writing; otherwise the untouched
    // "sound" would be lost from the result.
    EXPECT_EQ(saved.set("userId", std::nullopt, true), std::nullopt);
    EXPECT_FALSE(saved.get("userId").has_value());
    EXPECT_EQ(fileJson(dir), json({{"sound", true}}));
}

TEST(SavedValues, TheFileIsReadOnceARun) {
    hubtest::TempDir dir;
    dir.write("savedData.json", R"({"sound":true})");
    SavedValues saved(dir.file("savedData.json"));
    EXPECT_EQ(saved.get("sound"), json(true));
    // Changes the file behind the store's back; the next get still gives true, since the table is
    // not read again.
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
    // The new value is returned and kept even though the write fails, so the failure shows only in
    // lastWriteSucceeded().
    EXPECT_EQ(saved.set("sound", json(false), true), json(false));
    EXPECT_FALSE(saved.lastWriteSucceeded());
    EXPECT_EQ(saved.get("sound"), json(false));
    EXPECT_EQ(saved.get("userId"), json("keep-me"));
    // The comparison is byte for byte: the failure has to come before the real file is touched.
    EXPECT_EQ(dir.read("savedData.json"), before);

    // Once the way is clear again, the next write carries every value of the run.
    std::filesystem::remove(dir.file("savedData.json.tmp"));
    // Only gdprcoppa is set here, yet "sound" reaches the file as false, the value left in memory
    // by the failed save.
    saved.set("gdprcoppa", json(true), true);
    EXPECT_TRUE(saved.lastWriteSucceeded());
    EXPECT_EQ(fileJson(dir), json({{"sound", false}, {"userId", "keep-me"}, {"gdprcoppa", true}}));
}

TEST(SavedValues, AMissingFolderFailsQuietly) {
    hubtest::TempDir dir;
    SavedValues saved(dir.file("no/such/folder/savedData.json"));
    // The store does not create the missing folders, so the write fails, but the value can still
    // be used for the rest of the run.
    EXPECT_EQ(saved.set("sound", json(true), true), json(true));
    EXPECT_FALSE(saved.lastWriteSucceeded());
    EXPECT_EQ(saved.get("sound"), json(true));
}

// A file the game cannot read starts the store empty, but is first moved aside whole, so that the
// player's choices in it (here that the player is under age) are never overwritten by the next save.
TEST(SavedValues, AnUnreadableFileIsKeptBesideItBeforeTheStoreStartsEmpty) {
    // The brackets balance, so this is well-formed JSON refused for its 70000 levels alone.
    const std::string deep = std::string(70000, '[') + std::string(70000, ']');
    const struct {
        const char* what;
        // Holds the binary row with its zero byte, which would end a C string at once. That row
        // passes its length instead: 3 bytes, 9 letters, then 6 more, 18 in all.
        std::string content;
    } cases[] = {
        {"truncated", R"({"gdprcoppa": true, "sound": tr)"},
        {"invalid UTF-8", "{\"gdprcoppa\": true, \"userId\": \"\xff\xfe\"}"},
        {"binary", std::string("\0\x01\x02gdprcoppa\x89PNG\r\n", 18)},
        {"a top-level array", R"([{"gdprcoppa": true}])"},
        {"NaN", R"({"gdprcoppa": true, "score": NaN})"},
        {"a lone surrogate", R"({"gdprcoppa": true, "userId": "\ud800"})"},
        {"a number too large", R"({"gdprcoppa": true, "score": 1e400})"},
        {"nested too deep", R"({"gdprcoppa": true, "x": )" + deep + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hubtest::TempDir dir;
        dir.write("savedData.json", c.content);
        SavedValues saved(dir.file("savedData.json"));
        // This get sets off the load, and with it the move that the next two checks look at.
        EXPECT_FALSE(saved.get("gdprcoppa").has_value());
        EXPECT_EQ(dir.read("savedData.json.unreadable"), c.content);
        EXPECT_THAT(saved.loadProblem(), testing::HasSubstr("savedData.json.unreadable"));

        saved.set("sound", json(true), true);
        // The new file holds "sound" alone: nothing is salvaged from the unreadable one.
        EXPECT_EQ(fileJson(dir), json({{"sound", true}}));
        EXPECT_EQ(dir.read("savedData.json.unreadable"), c.content) << "the kept file stays as it was";

        // The rewritten file reads back normally in the next run, and keeps the kept file alone.
        SavedValues next(dir.file("savedData.json"));
        EXPECT_EQ(next.get("sound"), json(true));
        // The problem belongs to one load, so a store that reads the rewritten file reports none,
        // even with the kept file still beside it.
        EXPECT_EQ(next.loadProblem(), "");
        EXPECT_EQ(dir.read("savedData.json.unreadable"), c.content);
    }
}

TEST(SavedValues, TheLatestUnreadableFileReplacesAnOlderOne) {
    hubtest::TempDir dir;
    dir.write("savedData.json.unreadable", "older");
    dir.write("savedData.json", "{\"gdprcoppa\": tru");
    SavedValues saved(dir.file("savedData.json"));
    EXPECT_FALSE(saved.get("gdprcoppa").has_value());
    // One kept file exists at a time, so "older" is gone.
    EXPECT_EQ(dir.read("savedData.json.unreadable"), "{\"gdprcoppa\": tru");
    // The file was moved and not copied, so until the next save there is nothing under the usual
    // name.
    EXPECT_FALSE(dir.exists("savedData.json"));
}

TEST(SavedValues, AFileThatDecodesOrIsMissingIsNotMovedAside) {
    hubtest::TempDir dir;
    SavedValues none(dir.file("savedData.json"));
    EXPECT_FALSE(none.get("sound").has_value());
    EXPECT_EQ(none.loadProblem(), "");

    dir.write("savedData.json", R"({"gdprcoppa": true})");
    // A second store is needed because the first has already done its one load and would not see
    // the new file.
    SavedValues saved(dir.file("savedData.json"));
    EXPECT_EQ(saved.get("gdprcoppa"), json(true));
    EXPECT_EQ(saved.loadProblem(), "");
    EXPECT_FALSE(dir.exists("savedData.json.unreadable"));
}

// A pipe under the file's name would block the start for ever waiting for a writer.
TEST(SavedValues, APipeOrAFolderUnderTheNameCountsAsUnreadable) {
    hubtest::TempDir dir;
    // Without the pipe the test would only cover a missing file, so a failure to make it ends the
    // test here.
    ASSERT_EQ(::mkfifo(dir.file("savedData.json").c_str(), 0600), 0);
    SavedValues saved(dir.file("savedData.json"));
    EXPECT_FALSE(saved.get("sound").has_value());
    EXPECT_THAT(saved.loadProblem(), testing::HasSubstr("not a regular file"));
    // The pipe itself is moved aside without being opened for reading, which frees the name for
    // the regular file that the save below creates.
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("savedData.json.unreadable")));
    saved.set("sound", json(true), true);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("savedData.json")));
    EXPECT_EQ(fileJson(dir), json({{"sound", true}}));

    // A separate folder, because the pipe case has already used both file names.
    hubtest::TempDir other;
    std::filesystem::create_directory(other.file("savedData.json"));
    SavedValues folder(other.file("savedData.json"));
    EXPECT_FALSE(folder.get("sound").has_value());
    EXPECT_TRUE(std::filesystem::is_directory(other.file("savedData.json.unreadable")));
}

// Whatever sits under the temporary name, a link most of all, is never written through.
TEST(SavedValues, TheSaveNeverWritesThroughWhatLiesUnderTheTemporaryName) {
    hubtest::TempDir dir;
    dir.write("victim.txt", "precious");
    // Opening the temporary name for writing would follow this link and overwrite victim.txt.
    std::filesystem::create_symlink(dir.file("victim.txt"), dir.file("savedData.json.tmp"));
    SavedValues saved(dir.file("savedData.json"));
    saved.set("gdprcoppa", json(true), true);
    // Unlike a folder under the temporary name, which makes the save fail, a link there is
    // replaced and the save goes through.
    EXPECT_TRUE(saved.lastWriteSucceeded());
    EXPECT_EQ(dir.read("victim.txt"), "precious");
    // If the link itself had been renamed into place, the saved file would now be a link to
    // victim.txt.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("savedData.json")));
    EXPECT_EQ(fileJson(dir), json({{"gdprcoppa", true}}));
    // symlink_status looks at the link and not at its target, so even a link pointing nowhere
    // would be found here.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.file("savedData.json.tmp"))));

    // A half-written temporary left by a run that died mid-save is cleared away the same way.
    dir.write("savedData.json.tmp", "{\"gdpr");
    // The leftover text must not mix with the new content, and gdprcoppa from the earlier save
    // must still be written.
    saved.set("sound", json(false), true);
    EXPECT_TRUE(saved.lastWriteSucceeded());
    EXPECT_EQ(fileJson(dir), json({{"gdprcoppa", true}, {"sound", false}}));
    EXPECT_FALSE(dir.exists("savedData.json.tmp"));
}
