#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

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
    // A folder with something in it where the new content would go makes the write fail, as a full
    // disk would; the folder is not the game's to empty.
    dir.write("savedData.json.tmp/notes.txt", "someone's");
    SavedValues saved(dir.file("savedData.json"));
    EXPECT_EQ(saved.set("sound", json(false), true), json(false));
    EXPECT_FALSE(saved.lastWriteSucceeded());
    EXPECT_THAT(saved.writeProblem(), testing::HasSubstr("savedData.json.tmp is in the way"));
    EXPECT_EQ(saved.get("sound"), json(false));
    EXPECT_EQ(saved.get("userId"), json("keep-me"));
    EXPECT_EQ(dir.read("savedData.json"), before);
    EXPECT_EQ(dir.read("savedData.json.tmp/notes.txt"), "someone's");

    // Once the way is clear again, the next write carries every value of the run.
    std::filesystem::remove_all(dir.file("savedData.json.tmp"));
    saved.set("gdprcoppa", json(true), true);
    EXPECT_TRUE(saved.lastWriteSucceeded());
    EXPECT_EQ(saved.writeProblem(), "");
    EXPECT_EQ(fileJson(dir), json({{"sound", false}, {"userId", "keep-me"}, {"gdprcoppa", true}}));
}

// The reader refuses a file larger than its bound, so the writer never writes one: the save that
// would cross it is refused, and the file keeps the last content that reads back.
TEST(SavedValues, ASaveLargerThanTheReaderTakesIsRefusedAndThePreviousFileKept) {
    hubtest::TempDir dir;
    const std::size_t bound = SavedValues::kMaxFileBytes;
    ASSERT_EQ(bound, std::size_t(16) << 20);
    // {"pad":"xx...x"} of exactly the bound.
    const std::string atBound = json({{"pad", std::string(bound - 10, 'x')}}).dump();
    ASSERT_EQ(atBound.size(), bound);
    {
        SavedValues saved(dir.file("savedData.json"));
        saved.set("pad", json(std::string(bound - 10, 'x')), true);
        EXPECT_TRUE(saved.lastWriteSucceeded()) << "a file of exactly the bound is written";
        EXPECT_EQ(dir.read("savedData.json"), atBound);
    }
    SavedValues saved(dir.file("savedData.json"));
    ASSERT_TRUE(saved.get("pad").has_value()) << "and read back";
    EXPECT_EQ(saved.loadProblem(), "");
    saved.set("sound", json(true), true); // one key more crosses the bound
    EXPECT_FALSE(saved.lastWriteSucceeded());
    EXPECT_THAT(saved.writeProblem(), testing::HasSubstr("more than the 16777216"));
    EXPECT_EQ(saved.get("sound"), json(true)) << "the value lives on in memory";
    EXPECT_EQ(dir.read("savedData.json"), atBound);
    EXPECT_FALSE(dir.exists("savedData.json.tmp"));

    SavedValues next(dir.file("savedData.json"));
    EXPECT_TRUE(next.get("pad").has_value());
    EXPECT_EQ(next.loadProblem(), "");

    // Making room lets the next save through with every value of the run.
    saved.set("pad", std::nullopt, true);
    EXPECT_TRUE(saved.lastWriteSucceeded());
    EXPECT_EQ(fileJson(dir), json({{"sound", true}}));
}

TEST(SavedValues, AMissingFolderFailsQuietly) {
    hubtest::TempDir dir;
    SavedValues saved(dir.file("no/such/folder/savedData.json"));
    EXPECT_EQ(saved.set("sound", json(true), true), json(true));
    EXPECT_FALSE(saved.lastWriteSucceeded());
    EXPECT_THAT(saved.writeProblem(), testing::HasSubstr("no/such/folder/savedData.json.tmp"));
    EXPECT_EQ(saved.get("sound"), json(true));
}

// A file the game cannot read starts the store empty, but is first moved aside whole, so that the
// player's choices in it (here that the player is under age) are never overwritten by the next save.
TEST(SavedValues, AnUnreadableFileIsKeptBesideItBeforeTheStoreStartsEmpty) {
    const std::string deep = std::string(70000, '[') + std::string(70000, ']');
    const struct {
        const char* what;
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
        {"cut short by a NUL", std::string("{\"gdprcoppa\": true}") + '\0' + "{\"sound\": true}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hubtest::TempDir dir;
        dir.write("savedData.json", c.content);
        SavedValues saved(dir.file("savedData.json"));
        EXPECT_FALSE(saved.get("gdprcoppa").has_value());
        EXPECT_EQ(dir.read("savedData.json.unreadable"), c.content);
        EXPECT_THAT(saved.loadProblem(), testing::HasSubstr("savedData.json.unreadable"));

        saved.set("sound", json(true), true);
        EXPECT_EQ(fileJson(dir), json({{"sound", true}}));
        EXPECT_EQ(dir.read("savedData.json.unreadable"), c.content) << "the kept file stays as it was";

        // The rewritten file reads back normally in the next run, and keeps the kept file alone.
        SavedValues next(dir.file("savedData.json"));
        EXPECT_EQ(next.get("sound"), json(true));
        EXPECT_EQ(next.loadProblem(), "");
        EXPECT_EQ(dir.read("savedData.json.unreadable"), c.content);
    }
}

// A copy kept in an earlier run, or anything else under the name, is never replaced: the next
// unreadable file goes to the first free name.
TEST(SavedValues, AnUnreadableFileIsKeptUnderTheFirstFreeNameAndNoKeptCopyIsReplaced) {
    namespace fs = std::filesystem;
    const std::string broken = "{\"gdprcoppa\": tru";
    const struct {
        const char* what;
        std::function<void(const hubtest::TempDir&)> taken;
        const char* keptAs;
    } cases[] = {
        {"an earlier copy", [](auto& d) { d.write("savedData.json.unreadable", "older"); },
         "savedData.json.unreadable.2"},
        {"a folder", [](auto& d) { fs::create_directory(d.file("savedData.json.unreadable")); },
         "savedData.json.unreadable.2"},
        {"a link to nowhere",
         [](auto& d) { fs::create_symlink(d.file("nowhere"), d.file("savedData.json.unreadable")); },
         "savedData.json.unreadable.2"},
        {"two earlier copies",
         [](auto& d) {
             d.write("savedData.json.unreadable", "older");
             d.write("savedData.json.unreadable.2", "old");
         },
         "savedData.json.unreadable.3"},
        {"a gap", [](auto& d) { d.write("savedData.json.unreadable.2", "old"); },
         "savedData.json.unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hubtest::TempDir dir;
        c.taken(dir);
        std::vector<std::pair<fs::path, std::string>> before;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            before.emplace_back(entry.path(), fs::is_regular_file(entry.symlink_status())
                                                  ? dir.read(entry.path().filename().string())
                                                  : "");
        dir.write("savedData.json", broken);
        SavedValues saved(dir.file("savedData.json"));
        EXPECT_FALSE(saved.get("gdprcoppa").has_value());
        EXPECT_EQ(dir.read(c.keptAs), broken);
        EXPECT_THAT(saved.loadProblem(), testing::HasSubstr(std::string("kept as ") + dir.file(c.keptAs)));
        saved.set("sound", json(true), true);
        EXPECT_TRUE(saved.lastWriteSucceeded());
        EXPECT_EQ(fileJson(dir), json({{"sound", true}}));
        for (const auto& [path, content] : before) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
            if (fs::is_regular_file(fs::symlink_status(path))) {
                EXPECT_EQ(dir.read(path.filename().string()), content) << path;
            }
        }
        EXPECT_EQ(dir.read(c.keptAs), broken);
    }
}

// With every name for a copy taken (or the folder read-only, or the disk full), the unreadable file
// is the only place the player's choices live: the run starts empty but never saves over it.
TEST(SavedValues, WhenNoCopyCanBeKeptTheFileIsNotSavedOverInThatRun) {
    hubtest::TempDir dir;
    for (int n = 1; n <= SavedValues::kMaxKeptCopies; ++n)
        dir.write("savedData.json.unreadable" + (n > 1 ? "." + std::to_string(n) : std::string()), "older");
    const std::string broken = R"({"gdprcoppa": true, "doNotSell": tru)";
    dir.write("savedData.json", broken);
    {
        SavedValues saved(dir.file("savedData.json"));
        EXPECT_FALSE(saved.get("gdprcoppa").has_value());
        EXPECT_THAT(saved.loadProblem(), testing::HasSubstr("no copy of it could be kept"));
        EXPECT_THAT(saved.loadProblem(), testing::HasSubstr("savedData.json.unreadable.100 is taken"));
        EXPECT_EQ(saved.set("sound", json(true), true), json(true));
        EXPECT_FALSE(saved.lastWriteSucceeded());
        EXPECT_THAT(saved.writeProblem(), testing::HasSubstr("is not saved over in this run"));
        EXPECT_EQ(saved.get("sound"), json(true)) << "the run goes on with its values in memory";
        EXPECT_EQ(dir.read("savedData.json"), broken);
        EXPECT_FALSE(dir.exists("savedData.json.tmp"));
        EXPECT_FALSE(dir.exists("savedData.json.unreadable.101"));
        EXPECT_EQ(dir.read("savedData.json.unreadable"), "older");
    }
    // Once there is room for a copy, the next run keeps the file there and saves again.
    std::filesystem::remove(dir.file("savedData.json.unreadable.7"));
    SavedValues next(dir.file("savedData.json"));
    EXPECT_FALSE(next.get("gdprcoppa").has_value());
    EXPECT_EQ(dir.read("savedData.json.unreadable.7"), broken);
    next.set("sound", json(true), true);
    EXPECT_TRUE(next.lastWriteSucceeded());
    EXPECT_EQ(fileJson(dir), json({{"sound", true}}));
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
    std::filesystem::create_symlink(dir.file("victim.txt"), dir.file("savedData.json.tmp"));
    SavedValues saved(dir.file("savedData.json"));
    saved.set("gdprcoppa", json(true), true);
    EXPECT_TRUE(saved.lastWriteSucceeded());
    EXPECT_EQ(dir.read("victim.txt"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("savedData.json")));
    EXPECT_EQ(fileJson(dir), json({{"gdprcoppa", true}}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.file("savedData.json.tmp"))));

    // A half-written temporary left by a run that died mid-save is cleared away the same way.
    dir.write("savedData.json.tmp", "{\"gdpr");
    saved.set("sound", json(false), true);
    EXPECT_TRUE(saved.lastWriteSucceeded());
    EXPECT_EQ(fileJson(dir), json({{"gdprcoppa", true}, {"sound", false}}));
    EXPECT_FALSE(dir.exists("savedData.json.tmp"));

    // So is an empty folder, which holds nothing to lose.
    std::filesystem::create_directory(dir.file("savedData.json.tmp"));
    saved.set("doNotSell", json(true), true);
    EXPECT_TRUE(saved.lastWriteSucceeded()) << saved.writeProblem();
    EXPECT_EQ(fileJson(dir), json({{"gdprcoppa", true}, {"sound", false}, {"doNotSell", true}}));
    EXPECT_FALSE(dir.exists("savedData.json.tmp"));
}
