// The localisation text store: languages registered by name and code, texts loaded from the
// game's CSV translation file, and the text of a key in a language with named placeholders
// filled in. The hub owns one for the run; it is filled once at start-up and then only read.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The cells of one line of the translation file, or nullopt when a quoted cell is never closed.
std::optional<std::vector<std::string>> splitCsvLine(std::string_view line);

class TextStore {
public:
    void registerLanguage(const std::string& name, const std::string& code);
    bool isRegistered(const std::string& code) const;

    // The translation file ships with the game and is a few kilobytes; anything near this is not it.
    static constexpr std::size_t kMaxFileBytes = std::size_t(4) << 20;

    enum class LoadResult { Loaded, Missing, Unreadable, StoppedAtMalformedLine };
    // Loads the texts of the file: line 1 names the language columns, every later non-empty line
    // is a key and its texts. A key met again replaces its earlier entry whole. A line with an
    // unclosed quote stops the loading there; the lines before it stay loaded. A file that is not a
    // regular file of at most kMaxFileBytes is Unreadable and loads nothing; problem() says why.
    LoadResult loadCsv(const std::string& path);
    LoadResult loadCsvText(std::string_view text);

    // The text of the key in the language with every "##name##" of the substitutions replaced;
    // nullopt when the key or its text in that language is absent.
    std::optional<std::string> text(const std::string& key, const std::string& code,
                                    const std::map<std::string, std::string>& substitutions = {}) const;

    bool empty() const { return texts_.empty(); }
    // The line at which the last load stopped (1-based), when it did.
    std::optional<int> malformedLine() const { return malformedLine_; }
    // Why the last file could not be read, naming it; empty when it was.
    const std::string& problem() const { return problem_; }

private:
    std::map<std::string, std::string> languages_; // code -> name
    std::map<std::string, std::map<std::string, std::string>> texts_;
    std::optional<int> malformedLine_;
    std::string problem_;
};

// The device's language as the text store uses it: its first two letters, in lower case.
std::string deviceLanguageCode(const std::string& language);

} // namespace game
