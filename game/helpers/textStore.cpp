/*
 * Parses translation CSV into a table of key, language code and text, and answers look-ups from
 * it. Languages have to be registered before a load, because a column whose code is unknown at
 * that moment is dropped. loadCsv hands the file's bytes to loadCsvText, which cuts them into
 * lines and uses splitCsvLine for the cells. A load adds to the table already there, so earlier
 * texts stay unless their key comes again.
 */
#include "game/helpers/textStore.hpp"

#include <cctype>

#include "engine/BoundedFile.hpp"

namespace game {

std::optional<std::vector<std::string>> splitCsvLine(std::string_view input) {
    // The extra comma closes the last cell, so a line ending in a comma gets one more, empty, cell.
    std::string line(input);
    line.push_back(',');
    std::vector<std::string> cells;
    size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == '"') {
            size_t close = line.find('"', pos + 1);
            // Steps over doubled quotes to the real closing one. In `"a ""b""",c` the quotes at 3
            // and 6 are each followed by another, so the search ends at 8 and the cell reads a
            // "b".
            while (close != std::string::npos && close + 1 < line.size() && line[close + 1] == '"')
                close = line.find('"', close + 2);
            if (close == std::string::npos) return std::nullopt;
            std::string cell;
            for (size_t i = pos + 1; i < close; ++i) {
                cell.push_back(line[i]);
                if (line[i] == '"') ++i; // a doubled quote stands for one
            }
            cells.push_back(std::move(cell));
            // Whatever stands between the closing quote and the next comma is dropped.
            pos = line.find(',', close) + 1;
        } else {
            // The appended comma means this search cannot fail, and that a successful split has at
            // least one cell, so loadCsvText may read cell 0 unchecked.
            size_t comma = line.find(',', pos);
            cells.push_back(line.substr(pos, comma - pos));
            pos = comma + 1;
        }
    }
    return cells;
}

void TextStore::registerLanguage(const std::string& name, const std::string& code) {
    languages_[code] = name;
}

bool TextStore::isRegistered(const std::string& code) const {
    return languages_.count(code) > 0;
}

TextStore::LoadResult TextStore::loadCsv(const std::string& path) {
    engine::BoundedFile file = engine::readBoundedFile(path, kMaxFileBytes);
    problem_ = std::move(file.problem);
    if (file.status == engine::BoundedFile::Status::Missing) return LoadResult::Missing;
    if (file.status == engine::BoundedFile::Status::Unreadable) return LoadResult::Unreadable;
    return loadCsvText(file.bytes);
}

TextStore::LoadResult TextStore::loadCsvText(std::string_view text) {
    malformedLine_.reset();
    std::vector<std::string> codes;
    bool haveHeader = false;
    int lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        // Lines are cut before quotes are looked at, so a quoted cell cannot span two lines: its
        // first part counts as unclosed.
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // A file saved with Windows line endings must not end its last column with a carriage return.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are counted too, so a reported number matches the line in the file.
        ++lineNumber;
        if (!haveHeader) {
            auto header = splitCsvLine(line);
            if (!header) {
                malformedLine_ = lineNumber;
                return LoadResult::StoppedAtMalformedLine;
            }
            codes = std::move(*header);
            haveHeader = true;
            continue;
        }
        if (line.empty()) continue;
        auto cells = splitCsvLine(line);
        if (!cells) {
            malformedLine_ = lineNumber;
            return LoadResult::StoppedAtMalformedLine;
        }
        std::map<std::string, std::string> entry;
        // With en and fr registered, header `key,en,fr` and row `ok,OK` store a text for en only,
        // and text() gives nullopt for fr. An empty cell is stored as an empty text.
        for (size_t i = 1; i < cells->size() && i < codes.size(); ++i) {
            if (isRegistered(codes[i])) entry[codes[i]] = std::move((*cells)[i]);
        }
        texts_[(*cells)[0]] = std::move(entry); // a repeated key replaces the earlier one whole
    }
    return haveHeader ? LoadResult::Loaded : LoadResult::Missing;
}

std::optional<std::string> TextStore::text(const std::string& key, const std::string& code,
                                           const std::map<std::string, std::string>& substitutions) const {
    auto entry = texts_.find(key);
    if (entry == texts_.end()) return std::nullopt;
    auto found = entry->second.find(code);
    if (found == entry->second.end()) return std::nullopt;
    std::string result = found->second;
    // Names are replaced in sorted order, so a value holding a later name's placeholder is filled
    // in too. Within one name the search resumes after the inserted value, so a value holding its
    // own placeholder cannot loop.
    for (const auto& [name, value] : substitutions) {
        const std::string placeholder = "##" + name + "##";
        std::string replaced;
        size_t from = 0;
        for (size_t at = result.find(placeholder); at != std::string::npos;
             at = result.find(placeholder, from)) {
            replaced.append(result, from, at - from).append(value);
            from = at + placeholder.size();
        }
        replaced.append(result, from);
        result = std::move(replaced);
    }
    return result;
}

std::string deviceLanguageCode(const std::string& language) {
    std::string code = language.substr(0, 2);
    // The cast is needed because tolower is undefined for a negative char.
    for (char& c : code)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

} // namespace game
