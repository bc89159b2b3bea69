/*
 * Feeds readJson and readJsonFile texts at and past their limits and checks that a refusal leaves
 * no value and names its reason. Most checks are tables of cases run through one loop, with a
 * label or path attached to each failure. The text tests cover syntax, nesting depth, NUL bytes
 * and repeated keys; the file test then shows that the same refusals reach a caller who reads from
 * disk, next to those that concern the file itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TestFolder.hpp"
#include "engine/JsonReader.hpp"

namespace {

namespace fs = std::filesystem;
using enginetest::TestFolder;
using engine::JsonFile;
using engine::readJson;
using nlohmann::json;
using ::testing::HasSubstr;

// Builds a text nested exactly depth levels, objects at even levels and arrays at odd ones, so
// that both kinds count towards the bound. nested(2) gives {"k":[1]}.
std::string nested(int depth, const std::string& inner = "1") {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? "[" : "{\"k\":";
    text += inner;
    // Closes from the innermost level outwards, using the same parity as the opening loop, or the
    // brackets would not match.
    for (int i = depth - 1; i >= 0; --i)
        text += i % 2 ? "]" : "}";
    return text;
}

TEST(JsonReader, RefusesWhatCannotBeReadSafelyAndSaysWhy) {
    // Texts holding a NUL are built with an explicit length, since a plain literal would end at
    // the NUL. In the 17-byte case the first document fills offsets 0 to 7, which puts the NUL at
    // offset 8. The run of unclosed braces is already a syntax error at its second byte, yet it
    // must be reported as too deep, so the depth finding takes precedence over the parser's.
    const struct {
        const char* what;
        std::string text;
        const char* mentions;
    } cases[] = {
        {"nesting one past the bound", nested(65), "nested deeper than 64"},
        {"a deep hostile nesting", std::string(70000, '[') + std::string(70000, ']'), "nested deeper"},
        {"an unclosed hostile nesting", std::string(1 << 20, '{'), "nested deeper"},
        {"truncated", R"({"a": [1, 2)", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"invalid UTF-8", "\"\xc3\x28\"", "not valid JSON"},
        {"an overlong encoding", "\"\xc0\xaf\"", "not valid JSON"},
        {"a lone surrogate", R"("\udc00")", "surrogate"},
        {"an encoded surrogate", "\"\xed\xa0\x80\"", "not valid JSON"},
        {"NaN", "[NaN]", "not valid JSON"},
        {"Infinity", "[-Infinity]", "not valid JSON"},
        {"a number past a double", "[1e400]", "not valid JSON"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not valid JSON"},
        {"trailing bytes", "{} {}", "not valid JSON"},
        // The parser alone would stop at a NUL and take what came before it.
        {"a NUL and more after the document", std::string("{\"a\": 1}\0{\"b\": 2}", 17),
         "NUL byte at offset 8"},
        {"a NUL right after the document", std::string("[1]\0", 4), "NUL byte"},
        {"a NUL among trailing spaces", std::string("{} \0 ", 5), "NUL byte"},
        {"a NUL inside a text", std::string("[\"a\0b\"]", 7), "NUL byte"},
    };
    for (const auto& c : cases) {
        auto read = readJson(c.text);
        EXPECT_FALSE(read.value) << c.what;
        EXPECT_THAT(read.problem, HasSubstr(c.mentions)) << c.what;
    }
}

TEST(JsonReader, TakesValidTextUpToTheBound) {
    // The case with brackets inside a text holds 2000 of them and an escaped quote between the two
    // runs. A depth count that looked inside strings, or took \" for the end of one, would refuse
    // it.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"nesting at the bound", nested(64)},
        {"brackets inside texts",
         "{\"a\": \"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}"},
        {"a very large whole number", "[123456789012345678901234567890]"},
        {"the largest double", "[1.7976931348623157e308]"},
        {"a surrogate pair", R"("\ud83d\ude00")"},
        {"an escaped NUL in a text", R"(["a\u0000b"])"},
        {"spaces after the document", "{} \n\t "},
        {"a long text", "\"" + std::string(1 << 20, 'x') + "\""},
    };
    for (const auto& c : cases) {
        auto read = readJson(c.text);
        // Asserted rather than expected, because the lines below dereference the value.
        ASSERT_TRUE(read.value) << c.what << ": " << read.problem;
        // What is read can be copied, compared and written out again without trouble.
        json copy = *read.value;
        EXPECT_EQ(copy, *read.value) << c.what;
        // Writing out and parsing again must give an equal value. An infinity would fail here,
        // since the library writes it as null, and invalid UTF-8 would make dump throw.
        EXPECT_EQ(json::parse(copy.dump()), copy) << c.what;
    }
    // The bound is inclusive: with 32 asked for, 33 levels are refused and 32 are taken.
    EXPECT_FALSE(readJson(nested(33), 32).value) << "a caller may ask for a tighter bound";
    EXPECT_TRUE(readJson(nested(32), 32).value);
}

// Where one object names a key twice, a reader may refuse the text rather than guess which member
// the writer meant; by default the later member wins.
TEST(JsonReader, AKeyNamedTwiceInOneObjectIsRefusedWhenTheReaderAsks) {
    const struct {
        const char* what;
        std::string text;
        bool twice;
    } cases[] = {
        {"at the top", R"({"kind":"accountDetails","kind":"changeUserDetails"})", true},
        {"apart", R"({"kind":"a","x":1,"y":[2],"kind":"b"})", true},
        {"in a nested object", R"({"a":[{"b":1,"c":2,"b":3}]})", true},
        {"spelled with an escape", R"({"k":1,"\u006b":2})", true},
        {"with the same value", R"({"k":1,"k":1})", true},
        {"in sibling objects", R"([{"k":1},{"k":2}])", false},
        {"in an object and the one inside it", R"({"k":{"k":{"k":1}}})", false},
        {"again after a nested object closes", R"({"a":{"b":1},"b":2})", false},
        {"differing in case", R"({"k":1,"K":2})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto strict = readJson(c.text, engine::kMaxJsonDepth, engine::DuplicateKeys::Refused);
        EXPECT_EQ(strict.value.has_value(), !c.twice);
        if (c.twice) {
            EXPECT_THAT(strict.problem, HasSubstr("same key twice"));
        }
        // The default reading accepts every text in the table, so a strict refusal is due to the
        // repeated key alone.
        auto lenient = readJson(c.text);
        ASSERT_TRUE(lenient.value) << lenient.problem;
        if (!c.twice) {
            // Where no key repeats, the strict reading must give the same value as the default
            // one.
            EXPECT_EQ(*strict.value, *lenient.value);
        }
    }
    EXPECT_EQ((*readJson(R"({"kind":"a","kind":"b"})").value)["kind"], "b");
    // The other refusals hold in the strict reading too.
    EXPECT_FALSE(
        readJson(std::string("{}\0", 3), engine::kMaxJsonDepth, engine::DuplicateKeys::Refused).value);
    EXPECT_FALSE(readJson(nested(65), engine::kMaxJsonDepth, engine::DuplicateKeys::Refused).value);
    EXPECT_FALSE(readJson(R"({"a": [1, 2)", engine::kMaxJsonDepth, engine::DuplicateKeys::Refused).value);
}

TEST(JsonReader, FilesAreReadMissingOrUnreadable) {
    TestFolder dir("json-reader");
    auto good = engine::readJsonFile(dir.write("good.json", R"({"sound": true})"));
    EXPECT_EQ(good.status, JsonFile::Status::Read);
    // A list of pairs that each start with a string builds an object, so this compares with
    // {"sound": true} and not with an array.
    EXPECT_EQ(good.value, json({{"sound", true}}));

    auto missing = engine::readJsonFile(dir / "missing.json");
    EXPECT_EQ(missing.status, JsonFile::Status::Missing);
    EXPECT_THAT(missing.problem, HasSubstr("missing.json"));

    fs::create_directory(dir / "folder.json");
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    // The file big.json is 102 bytes of valid JSON, an array holding only spaces, so its size
    // against maxBytes of 64 is the sole reason to refuse it. In nul.json the 8-byte document is
    // valid by itself, and what follows it must not be dropped silently.
    const struct {
        std::string path;
        engine::JsonFileOptions options;
        const char* mentions;
    } cases[] = {
        {dir.write("deep.json", std::string(70000, '[') + std::string(70000, ']')), {}, "nested deeper"},
        {dir.write("bad.json", "{\"a\": \xff}"), {}, "not valid JSON"},
        {dir.write("nul.json", std::string("{\"a\": 1}\0garbage", 16)), {}, "NUL byte"},
        {dir.write("big.json", "[" + std::string(100, ' ') + "]"), {.maxBytes = 64}, "larger than 64 bytes"},
        {dir / "folder.json", {}, "not a regular file"},
        // Opened without waiting for a writer, and refused.
        {dir / "pipe.json", {}, "not a regular file"},
        {"/dev/zero", {}, "not a regular file"},
    };
    for (const auto& c : cases) {
        auto read = engine::readJsonFile(c.path, c.options);
        // Content that fails to parse shares the Unreadable status with paths that cannot be read,
        // so a caller tells them apart only by the problem text.
        EXPECT_EQ(read.status, JsonFile::Status::Unreadable) << c.path;
        EXPECT_THAT(read.problem, HasSubstr(c.mentions)) << c.path;
        // The path must appear in the problem whichever stage refused the file, the reading or the
        // parsing.
        EXPECT_THAT(read.problem, HasSubstr(c.path));
    }
}

} // namespace
