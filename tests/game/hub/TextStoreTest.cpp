/*
 * Checks CSV text handling from the bottom up: first the splitter that cuts one line into cells,
 * then the store that pairs those cells with language codes, and last the code derived from a
 * device's locale name. The store tests share a fixture that registers four languages before each
 * test, because columns of unregistered codes are ignored while loading. Each test loads its own
 * small text, whose first line is the header, and reads the result back by key and code. Reading
 * tells an absent text from an empty one, and several tests depend on that difference.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempDir.hpp"
#include "game/helpers/textStore.hpp"

using game::splitCsvLine;
using game::TextStore;
using testing::ElementsAre;
using Cells = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Cells cells;
};

TEST(CsvLine, SplitsCellsByTheQuotingRules) {
    const SplitCase cases[] = {
        {"key,one,two", {"key", "one", "two"}},
        {"key,", {"key", ""}},        // a trailing comma is one more, empty, cell
        {"key,,x", {"key", "", "x"}}, // an empty cell in the middle
        {"", {""}},                   //
        {R"(key,"a, b ""c"" d",plain)", {"key", R"(a, b "c" d)", "plain"}}, // comma and doubled quotes
        {R"(key,"quoted"tail,next)", {"key", "quoted", "next"}},    // after the closing quote: dropped
        {R"(key,say "hi" now,x)", {"key", R"(say "hi" now)", "x"}}, // unquoted keeps its quotes
        {R"(key,"",x)", {"key", "", "x"}},                          // an empty quoted cell
        {R"(key,"""",x)", {"key", R"(")", "x"}},                    // a lone doubled quote
        {R"(key, "spaced",x)", {"key", R"( "spaced")", "x"}},       // a space before the quote: unquoted
        {"k,  padded  ", {"k", "  padded  "}},                      // spaces stay
        {R"(k,"end")", {"k", "end"}},                               // a quoted cell at the end
    };
    for (const auto& c : cases) {
        auto cells = splitCsvLine(c.line);
        // The assertion leaves the test on a malformed result, so the dereference below cannot
        // touch an empty optional.
        ASSERT_TRUE(cells.has_value()) << c.line;
        EXPECT_EQ(*cells, c.cells) << c.line;
    }
}

// In the second line the two closing quotes count as one doubled quote, a literal character, so
// the cell is still open when the line ends. The result is no value at all, unlike the empty line
// above, which is valid and gives one empty cell.
TEST(CsvLine, AnUnclosedQuoteMakesTheLineMalformed) {
    for (const char* line : {R"(key,"never closed)", R"(key,"doubled only"")", R"(")"})
        EXPECT_FALSE(splitCsvLine(line).has_value()) << line;
}

class TextStoreFixture : public testing::Test {
protected:
    // German is left out on purpose of the tests below: "de" serves as the code that a header may
    // name but the store does not know.
    void SetUp() override {
        store.registerLanguage("English", "en");
        store.registerLanguage("Spanish", "es");
        store.registerLanguage("French", "fr");
        store.registerLanguage("Portuguese", "pt");
    }
    // The marker stands for a missing text, so that an entry which exists but is empty still reads
    // as "".
    std::string get(const std::string& key, const std::string& code) {
        return store.text(key, code).value_or("<absent>");
    }
    TextStore store;
};

// In the "hello" line the first cell after the key goes to pt, the second to the unknown de and is
// dropped, the third to en and the fourth to es; "extra" has no header cell above it. The "q" line
// has three cells for four columns, so es gets nothing.
TEST_F(TextStoreFixture, PairsEachCellWithTheHeaderCodeAtItsPosition) {
    // The columns may come in any order; an unregistered code and cells past the header are ignored.
    ASSERT_EQ(store.loadCsvText("caption,pt,de,en,es\n"
                                "hello,Olá,Hallo,Hello,Hola,extra\n"
                                "\n"
                                R"(q,"a, ""b""",x,plain)"
                                "\n"),
              TextStore::LoadResult::Loaded);
    EXPECT_EQ(get("hello", "pt"), "Olá");
    EXPECT_EQ(get("hello", "en"), "Hello");
    EXPECT_EQ(get("hello", "es"), "Hola");
    EXPECT_EQ(get("hello", "de"), "<absent>");
    EXPECT_EQ(get("hello", "fr"), "<absent>");
    EXPECT_EQ(get("q", "pt"), R"(a, "b")");
    EXPECT_EQ(get("q", "en"), "plain");
    EXPECT_EQ(get("q", "es"), "<absent>"); // a short line gives no text in the missing languages
}

// The line "only," splits into the key and one empty cell. That cell belongs to en, and the line
// ends before es and fr.
TEST_F(TextStoreFixture, KeyAndTrailingCommaGivesAnEmptyFirstLanguageOnly) {
    store.loadCsvText("caption,en,es,fr\nonly,\n");
    EXPECT_EQ(get("only", "en"), "");
    EXPECT_EQ(get("only", "es"), "<absent>");
    EXPECT_EQ(get("only", "fr"), "<absent>");
}

// If the carriage return stayed on the line, the last header cell would read "pt\r" and match no
// registered code, so the last column is the one to watch.
TEST_F(TextStoreFixture, WindowsLineEndingsReadLikePlainOnes) {
    store.loadCsvText("caption,en,pt\r\nhello,Hello,Olá\r\n\r\nbye,Bye,Tchau\r\n");
    EXPECT_EQ(get("hello", "pt"), "Olá");
    EXPECT_EQ(get("bye", "pt"), "Tchau");
    EXPECT_EQ(get("bye", "en"), "Bye");
}

// The second line for k has no Spanish cell, and the Spanish text of the first line must not
// survive beside the new English one.
TEST_F(TextStoreFixture, ALaterLineReplacesTheEarlierEntryWhole) {
    store.loadCsvText("caption,en,es\nk,first,primero\nk,second\n");
    EXPECT_EQ(get("k", "en"), "second");
    EXPECT_EQ(get("k", "es"), "<absent>");
}

// Lines are counted from 1 with the header included, so the broken line for b is number 3. What
// was read before it stays in the store, and c after it is never reached.
TEST_F(TextStoreFixture, AnUnmatchedQuoteStopsLoadingAtThatLine) {
    EXPECT_EQ(store.loadCsvText("caption,en\na,one\nb,\"broken\nc,three\n"),
              TextStore::LoadResult::StoppedAtMalformedLine);
    EXPECT_EQ(store.malformedLine(), 3);
    EXPECT_EQ(get("a", "en"), "one");
    EXPECT_EQ(get("b", "en"), "<absent>");
    EXPECT_EQ(get("c", "en"), "<absent>");
}

// Without a value for it a placeholder stays in the text as written, and a value that no
// placeholder asks for is ignored.
TEST_F(TextStoreFixture, ReplacesEveryNamedPlaceholder) {
    store.loadCsvText("caption,en\nk,##var## points and ##var## again\nplain,no placeholder\n");
    EXPECT_EQ(store.text("k", "en", {{"var", "1234"}}), "1234 points and 1234 again");
    EXPECT_EQ(store.text("k", "en"), "##var## points and ##var## again");
    EXPECT_EQ(store.text("plain", "en", {{"var", "9"}}), "no placeholder");
}

// One store goes through all three loads, which also shows that a missing or empty file does not
// keep it from loading a good one afterwards.
TEST_F(TextStoreFixture, AMissingOrEmptyFileLoadsNothing) {
    hubtest::TempDir dir;
    EXPECT_EQ(store.loadCsv(dir.file("nope.txt")), TextStore::LoadResult::Missing);
    dir.write("empty.txt", "");
    store.loadCsv(dir.file("empty.txt"));
    EXPECT_TRUE(store.empty());
    dir.write("t.txt", "caption,en\nk,v\n");
    EXPECT_EQ(store.loadCsv(dir.file("t.txt")), TextStore::LoadResult::Loaded);
    EXPECT_EQ(get("k", "en"), "v");
}

TEST(DeviceLanguage, TakesTheFirstTwoLettersInLowerCase) {
    EXPECT_EQ(game::deviceLanguageCode("pt_BR"), "pt");
    EXPECT_EQ(game::deviceLanguageCode("FR"), "fr");
    EXPECT_EQ(game::deviceLanguageCode("de-AT"), "de");
    EXPECT_EQ(game::deviceLanguageCode(""), "");
}
