/*
 * Tests a log of platform calls written as one JSON object per line, stamped by a clock the owner
 * may supply. Entries go to a file once one is opened, and stay in memory only if the log was
 * built with Entries::Kept. The tests read the file back and compare it with what was written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/sim/PlatformLog.hpp"

namespace {

using engine::sim::PlatformLog;
using nlohmann::json;

// Parses every line on its own. A malformed line makes json::parse throw, which fails the test
// that called it.
std::vector<json> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(json::parse(line));
    return lines;
}

TEST(PlatformLog, AppendsOneJsonLinePerCall) {
    // The process id keeps test runs going on at the same time from sharing a file.
    auto path =
        (std::filesystem::temp_directory_path() / ("platform-log-" + std::to_string(getpid()) + ".jsonl"))
            .string();
    {
        // The temporary stream closes at the end of this statement, so the line is on disk before
        // the log opens the file.
        std::ofstream(path) << R"({"earlier":"run"})"
                            << "\n";
    }

    PlatformLog log{PlatformLog::Entries::Kept};
    std::string error;
    ASSERT_TRUE(log.openFile(path, error)) << error;
    double now = 0;
    // The clock reads now by reference, so changing the variable changes the time of later
    // entries.
    log.setClock([&] { return now; });
    log.write("mopub", "init", {{"adUnit", "abc"}, {"consent", true}});
    now = 1500;
    log.write("analytics", "addEvent");
    log.write("ads", "show", {{"note", std::string("bad \xff byte")}});

    // Read while the log is still open, so each write has to reach the file without waiting for
    // the destructor.
    auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 4u) << "earlier lines are kept";
    EXPECT_EQ(lines[1], (json{{"timeMs", 0.0},
                              {"source", "mopub"},
                              {"call", "init"},
                              {"details", {{"adUnit", "abc"}, {"consent", true}}}}));
    EXPECT_EQ(lines[2]["timeMs"], 1500.0);
    EXPECT_EQ(lines[2]["details"], json::object());
    EXPECT_EQ(lines[3]["call"], "show") << "invalid UTF-8 is replaced, not fatal";

    auto kept = log.entries();
    ASSERT_EQ(kept.size(), 3u);
    // Memory holds only this log's three calls, so its first entry matches the second line of the
    // file.
    EXPECT_EQ(kept[0], lines[1]);
    std::filesystem::remove(path);
}

TEST(PlatformLog, WithoutAFileItOnlyRemembers) {
    PlatformLog log{PlatformLog::Entries::Kept};
    log.write("gameServices", "login", {{"silent", true}});
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0]["source"], "gameServices");

    std::string error;
    EXPECT_FALSE(log.openFile("/nonexistent-dir/log.jsonl", error));
    EXPECT_NE(error.find("/nonexistent-dir/log.jsonl"), std::string::npos);
}

// A long run writes to its file and holds nothing in memory, unless the owner asked for the entries.
TEST(PlatformLog, EntriesAreKeptOnlyWhenAskedFor) {
    auto path = (std::filesystem::temp_directory_path() /
                 ("platform-log-dropped-" + std::to_string(getpid()) + ".jsonl"))
                    .string();
    // The log appends, so leftovers from an earlier run would upset the count of 1000.
    std::filesystem::remove(path);
    {
        // The inner block destroys the log, and with it closes the file, before the lines are
        // read.
        PlatformLog log;
        std::string error;
        ASSERT_TRUE(log.openFile(path, error)) << error;
        for (int i = 0; i < 1000; ++i)
            log.write("analytics", "addEvent", {{"n", i}});
        EXPECT_TRUE(log.entries().empty());
    }
    auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.back()["details"]["n"], 999);
    std::filesystem::remove(path);
}

} // namespace
