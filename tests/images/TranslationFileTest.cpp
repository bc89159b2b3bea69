// The shipped translation file: well-formed in the game's CSV format, and a text in every language for
// every key that a screen asks for.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "engine/ResourceDir.hpp"

namespace {

// Splits one line into cells the way the game's text store does: a cell that starts with a double
// quote runs to the next undoubled quote (doubled quotes stand for one, anything up to the next comma
// is dropped); any other cell runs to the next comma. nullopt for an unmatched quote.
std::optional<std::vector<std::string>> splitCells(std::string line) {
    // The added comma ends the last cell like the others, so "a,b" gives two cells and "a," gives
    // "a" and an empty one. An empty line becomes "," and gives one empty cell, so a result holds
    // at least one cell.
    line += ',';
    std::vector<std::string> cells;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == '"') {
            std::size_t close = line.find('"', pos + 1);
            // A quote followed by another is text, so the search resumes behind the pair. In
            // "a""b" the quotes at 2 and 3 are skipped and the one at 5 closes the cell.
            while (close != std::string::npos && close + 1 < line.size() && line[close + 1] == '"')
                close = line.find('"', close + 2);
            if (close == std::string::npos) return std::nullopt;
            std::string text;
            for (std::size_t i = pos + 1; i < close; ++i) {
                text += line[i];
                if (line[i] == '"') ++i; // the second of a doubled pair
            }
            cells.push_back(text);
            // The added comma lies behind the closing quote, so this search finds one; npos + 1
            // would be 0 and start the line over.
            pos = line.find(',', close) + 1;
        } else {
            std::size_t comma = line.find(',', pos);
            cells.push_back(line.substr(pos, comma - pos));
            pos = comma + 1;
        }
    }
    return cells;
}

bool isUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The lead byte tells how many bytes follow: 0xC3 >> 5 is 6, so one more. A stray
        // continuation byte such as 0x80 fits no pattern and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        // The negative case is tested first, before extra enters the unsigned sum; the second half
        // refuses a sequence cut off by the end of the line.
        if (extra < 0 || i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += extra + 1;
    }
    return true;
}

struct TranslationFile {
    std::vector<std::string> codes;                                  // header cells after the caption
    std::map<std::string, std::map<std::string, std::string>> texts; // key -> code -> text
    // Faults are gathered here rather than asserted while reading, so one run can report them all.
    std::vector<std::string> problems;
};

TranslationFile readTranslationFile() {
    TranslationFile file;
    // Binary mode keeps carriage returns where text mode would translate them, so the check below
    // can see them.
    std::ifstream in(std::string(PLINKORA_RESOURCE_DIR) + "/helpers/translation.txt", std::ios::binary);
    if (!in) {
        file.problems.push_back("the file cannot be opened");
        return file;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string where = "line " + std::to_string(number);
        if (!line.empty() && line.back() == '\r')
            file.problems.push_back(where + " ends in a carriage return");
        if (!isUtf8(line)) file.problems.push_back(where + " is not UTF-8");
        // Blank lines are skipped below the header only; a blank first line is still taken as the
        // header and leaves no codes.
        if (number > 1 && line.empty()) continue;
        auto cells = splitCells(line);
        if (!cells) {
            file.problems.push_back(where + " has an unmatched quote");
            continue;
        }
        if (number == 1) {
            // Stepping past the caption is valid even for a blank header, because splitCells
            // returns at least one cell.
            file.codes.assign(cells->begin() + 1, cells->end());
            continue;
        }
        if (cells->size() != file.codes.size() + 1)
            file.problems.push_back(where + " has " + std::to_string(cells->size()) + " cells");
        const std::string& key = cells->front();
        if (file.texts.count(key)) file.problems.push_back(where + " repeats the key " + key);
        auto& entry = file.texts[key];
        // A repeated key takes its texts from the later row alone; without this, a short second
        // row would keep leftovers of the first.
        entry.clear();
        // Cell i belongs to code i - 1, because cell 0 is the key. Both bounds are needed, as a
        // row with the wrong number of cells is reported above but still read.
        for (std::size_t i = 1; i < cells->size() && i <= file.codes.size(); ++i)
            entry[file.codes[i - 1]] = (*cells)[i];
    }
    return file;
}

const char* const kLanguages[] = {"en", "es", "fr", "pt"};

const std::set<std::string> kScoreKeys = {"wonScore", "yourScore", "yourScore2"};

const char* const kKeys[] = {
    // the screens' own texts
    "1player", "original", "info", "nointernetText", "nointernetText2", "help_header", "help", "score",
    "best", "time", "movesleft", "wonScore", "yourScore", "yourScore2", "tryAgain", "levels", "settings",
    "privacy", "leaderboard", "timedLeaderboard", "profile", "score2", "wins", "displayName", "topScore",
    "rank", "wins2", "gamePack",
    // the rows of the settings and privacy pages
    "sound_head", "sound", "targetedAds_head", "targetedAds", "gdprcoppa_head", "gdprcoppa", "doNotSell_head",
    "doNotSell", "game_privacy_button", "game_privacy", "APPODEAL_CONSENT_button", "APPODEAL_CONSENT",
    "MOPUB_CONSENT_button", "MOPUB_CONSENT"};

} // namespace

TEST(TranslationFile, IsWellFormedWithOneColumnPerLanguage) {
    TranslationFile file = readTranslationFile();
    for (const std::string& problem : file.problems)
        ADD_FAILURE() << problem;
    for (const char* code : kLanguages) {
        // Zero means the language is missing, two that the later column would overwrite the
        // earlier one in each row. Further languages in the header are allowed.
        EXPECT_EQ(std::count(file.codes.begin(), file.codes.end(), code), 1) << code;
    }
}

TEST(TranslationFile, EveryKeyHasATextInEveryLanguage) {
    TranslationFile file = readTranslationFile();
    for (const char* key : kKeys) {
        // Stops at the first missing key, since the lookups below with [] would insert an empty
        // entry for it.
        ASSERT_TRUE(file.texts.count(key)) << key << " is missing";
        for (const char* code : kLanguages) {
            auto text = file.texts[key].find(code);
            EXPECT_TRUE(text != file.texts[key].end() && !text->second.empty()) << key << " has no " << code;
        }
    }
}

// Goes through the keys in the file, not just those in kKeys, and checks both ways: a score text
// without the placeholder fails, and so does another text that has it. A missing text is skipped
// here, as the test before this one reports it for the keys the screens use.
TEST(TranslationFile, OnlyTheScoreTextsCarryThePlaceholder) {
    TranslationFile file = readTranslationFile();
    for (const auto& [key, byCode] : file.texts) {
        for (const char* code : kLanguages) {
            auto text = byCode.find(code);
            if (text == byCode.end()) continue;
            bool hasPlaceholder = text->second.find("##var##") != std::string::npos;
            EXPECT_EQ(hasPlaceholder, kScoreKeys.count(key) == 1)
                << key << " in " << code << ": " << text->second;
        }
    }
}
