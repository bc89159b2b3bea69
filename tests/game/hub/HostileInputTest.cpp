// Every file and frame the game takes in, and the input script, fed the same hostile contents: each
// must end in a clear refusal or a sane fallback, never in a crash, a hang or lost saved values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>

#include "TempDir.hpp"
#include "engine/BoundedFile.hpp"
#include "engine/sim/InputScript.hpp"
#include "engine/sim/Options.hpp"
#include "game/helpers/adsProviders/mopub.hpp"
#include "game/helpers/buildSettings.hpp"
#include "game/helpers/savedValues.hpp"
#include "game/helpers/textStore.hpp"
#include "platform/ads/AdSimOptions.hpp"
#include "platform/backend/Protocol.hpp"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// One bad value, used both alone and inside an otherwise good document; what names the row in a
// failure message.
struct Hostile {
    const char* what;
    std::string value;   // stands where a JSON value goes
    bool badText = true; // refused as text; otherwise only files are refused, for their size
};

// The fixed seed gives the same bytes on every run, so a failure can be repeated. The bytes may
// include zeros, so the result must be handled by its length and not as a C string.
std::string noise(size_t size) {
    std::mt19937 random(12);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

const std::vector<Hostile>& hostileValues() {
    static const std::vector<Hostile> values = {
        {"deep arrays", std::string(70000, '[') + std::string(70000, ']')},
        {"deep objects",
         [] {
             std::string s;
             for (int i = 0; i < 20000; ++i)
                 s += "{\"a\":";
             return s + "1" + std::string(20000, '}');
         }()},
        {"unclosed nesting", std::string(200000, '[')},
        {"a huge number", "1e400"},
        {"a number of 5000 digits", std::string(5000, '9')},
        {"NaN", "NaN"},
        {"invalid UTF-8", "\"\xf8\x88\x80\x80\x80\""},
        {"a lone surrogate", R"("\ud800")"},
        {"binary", noise(4096)},
        // Closes the object around it, so what follows the NUL is a second document.
        {"a document cut short by a NUL", std::string("true}") + '\0' + "{\"x\": 1"},
        {"a 17 MiB text", "\"" + std::string(17 << 20, 'a') + "\"", false},
    };
    return values;
}

TEST(HostileInput, SavedValuesFallBackToEmptyAndKeepTheFileWhole) {
    for (const Hostile& h : hostileValues()) {
        SCOPED_TRACE(h.what);
        hubtest::TempDir dir;
        // The bad value comes last, so a reader that kept what it had parsed before the failure
        // would let gdprcoppa through.
        const std::string content = R"({"gdprcoppa": true, "doNotSell": true, "x": )" + h.value + "}";
        dir.write("savedData.json", content);
        game::SavedValues saved(dir.file("savedData.json"));
        // This first get is what loads the file, so it has to come before loadProblem() is asked.
        EXPECT_FALSE(saved.get("gdprcoppa").has_value());
        EXPECT_NE(saved.loadProblem(), "");
        saved.set("sound", json(true), true);
        EXPECT_TRUE(saved.lastWriteSucceeded());
        EXPECT_EQ(json::parse(dir.read("savedData.json")), json({{"sound", true}}));
        // Comparing inside EXPECT_TRUE keeps megabytes of content out of the output when the two
        // differ.
        EXPECT_TRUE(dir.read("savedData.json.unreadable") == content) << "the player's choices are kept";
    }
}

TEST(HostileInput, SettingsFilesAreRefusedByName) {
    for (const Hostile& h : hostileValues()) {
        SCOPED_TRACE(h.what);
        hubtest::TempDir dir;
        // Each value is tried as the whole file and as one field behind a valid one.
        for (const std::string& content : {h.value, R"({"fillRate": 0.5, "units": )" + h.value + "}"}) {
            dir.write("file.json", content);
            const std::string path = dir.file("file.json");

            engine::sim::OptionParser parser;
            platform::ads::AdSimOptions ads;
            ads.registerFlags(parser);
            auto parsed = parser.parse({"--ads-config", path});
            // The message is dereferenced next, so a missing error must end the test here.
            ASSERT_TRUE(parsed.error);
            EXPECT_THAT(*parsed.error, HasSubstr(path));

            EXPECT_THAT(game::loadBuildSettings(path).problem, HasSubstr(path));

            game::MopubAdapterSettings mopub;
            EXPECT_THAT(game::loadMopubAdapterSettings(path, mopub), HasSubstr(path));
        }
    }
}

// A pipe with no writer would block the open for ever; a device never ends. Every file the game
// reads is refused at once, by name, unless it is a regular file within the bound of its kind.
TEST(HostileInput, FilesThatAreNotRegularOrTooLargeAreRefusedAtOnceByName) {
    hubtest::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder"));
    // Valid as JSON and as a translation file: only its size is wrong.
    auto sized = [&](const std::string& name, std::size_t bytes) {
        dir.write(name, "\"" + std::string(bytes - 2, 'a') + "\"");
        return dir.file(name);
    };
    const struct {
        std::string path;
        std::string why;
        bool texts, settings; // refused by the text store, by the settings readers
    } cases[] = {
        {dir.file("pipe"), "not a regular file", true, true},
        {"/dev/zero", "not a regular file", true, true},
        {dir.file("folder"), "not a regular file", true, true},
        {sized("settings.json", engine::kMaxSettingsFileBytes + 1),
         "larger than " + std::to_string(engine::kMaxSettingsFileBytes) + " bytes", false, true},
        {sized("translation.txt", game::TextStore::kMaxFileBytes + 1),
         "larger than " + std::to_string(game::TextStore::kMaxFileBytes) + " bytes", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string refusal = c.path + ": " + c.why;
        game::TextStore texts;
        texts.registerLanguage("English", "en");
        const auto loaded = texts.loadCsv(c.path);
        if (c.texts) {
            EXPECT_EQ(loaded, game::TextStore::LoadResult::Unreadable);
            EXPECT_THAT(texts.problem(), HasSubstr(refusal));
            EXPECT_TRUE(texts.empty());
        } else {
            EXPECT_EQ(loaded, game::TextStore::LoadResult::Loaded);
        }
        if (!c.settings) continue;

        engine::sim::OptionParser parser;
        platform::ads::AdSimOptions ads;
        ads.registerFlags(parser);
        auto parsed = parser.parse({"--ads-config", c.path});
        ASSERT_TRUE(parsed.error);
        EXPECT_THAT(*parsed.error, HasSubstr(refusal));
        EXPECT_THAT(game::loadBuildSettings(c.path).problem, HasSubstr(refusal));
        game::MopubAdapterSettings mopub;
        EXPECT_THAT(game::loadMopubAdapterSettings(c.path, mopub), HasSubstr(refusal));
    }
}

TEST(HostileInput, BackendFramesAreRefused) {
    for (const Hostile& h : hostileValues()) {
        if (!h.badText) continue; // the link bounds a frame's size before it is parsed
        EXPECT_FALSE(platform::backend::protocol::parseFrame(h.value)) << h.what;
        // The rest of this frame is well formed, so a refusal can only come from the value.
        const std::string frame = R"({"requestId": "1", "scriptData": )" + h.value + "}";
        EXPECT_FALSE(platform::backend::protocol::parseFrame(frame)) << h.what;
    }
}

TEST(HostileInput, InputScriptsAreRefusedWithTheLine) {
    // 1e300 and 1e10 are finite doubles, so they must be refused for their range and not for their
    // spelling; nan and inf are words that C's own number parsing accepts.
    const std::vector<Hostile> words = {
        {"a huge drag", "1e300"},
        {"a drag of 1e10 ms", "1e10"},
        {"a number past a double", "1e400"},
        {"NaN", "nan"},
        {"infinity", "inf"},
        {"invalid UTF-8", "\xf8\x88"},
        {"binary", noise(64)},
        {"a 5000 digit number", std::string(5000, '9')},
    };
    for (const Hostile& w : words) {
        // The first line is valid and the bad word closes the second, so the reported line,
        // counted from 1, must be 2.
        const std::string script = "0 tap 1 2\n10 drag 0 0 5 5 " + w.value + "\n";
        auto parsed = engine::sim::parseInputScript(script);
        ASSERT_TRUE(parsed.error) << w.what;
        EXPECT_EQ(parsed.error->line, 2) << w.what;
    }
}

} // namespace
