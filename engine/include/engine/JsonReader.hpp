// The one way the game, the simulator and the backend read JSON that comes from outside: saved
// values, settings files, the ad-behaviour file, network frames. It refuses invalid JSON (invalid
// UTF-8, lone surrogates, NaN, numbers too large for a double, a NUL byte or anything else after
// the document) and documents nested deeper than a bound, so nothing that later copies, compares
// or writes the value ever recurses without bound. A reader may also refuse an object that names
// a key twice, where taking one of the two would be a guess.
// Text parsing is header-only, so the backend service can use it without linking the engine; the
// file reader lives in the engine. Results are plain values owned by the caller.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

inline constexpr int kMaxJsonDepth = 64;
// Larger files are refused rather than read whole into memory.
inline constexpr std::size_t kMaxJsonFileBytes = std::size_t(16) << 20;

struct JsonText {
    std::optional<nlohmann::json> value; // absent when the text was refused
    std::string problem;                 // why it was refused, for the user
};

namespace detail {

// The deepest nesting of brackets outside strings, cut short past `limit`. A linear scan, so a
// hostile nesting is refused before anything recursive meets it. It follows the string rules of
// valid JSON; invalid text is refused by the parser whatever this finds.
inline bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace detail

// What to do with an object that names the same key twice.
enum class DuplicateKeys {
    LastWins, // the later member replaces the earlier one
    Refused,  // the whole text is refused
};

inline JsonText readJson(std::string_view text, int maxDepth = kMaxJsonDepth,
                         DuplicateKeys duplicates = DuplicateKeys::LastWins) {
    // The parser takes a NUL byte for the end of the input, so "{}\0anything" would read as "{}"
    // and the rest would be dropped unseen. No valid JSON holds one (inside a text it must be
    // escaped), so any NUL refuses the whole text.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return {std::nullopt, "not valid JSON: a NUL byte at offset " + std::to_string(nul)};
    if (detail::nestsDeeperThan(text, maxDepth))
        return {std::nullopt, "nested deeper than " + std::to_string(maxDepth) + " levels"};
    try {
        if (duplicates == DuplicateKeys::LastWins) return {nlohmann::json::parse(text), {}};
        // The keys of every object still open, innermost last; the depth bound above bounds it.
        std::vector<std::unordered_set<std::string>> open;
        bool twice = false;
        auto watch = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            using Event = nlohmann::json::parse_event_t;
            if (event == Event::object_start)
                open.emplace_back();
            else if (event == Event::object_end)
                open.pop_back();
            else if (event == Event::key && !twice)
                twice = !open.back().insert(parsed.get<std::string>()).second;
            return true;
        };
        nlohmann::json value = nlohmann::json::parse(text, watch);
        if (twice) return {std::nullopt, "not valid JSON: an object names the same key twice"};
        return {std::move(value), {}};
    } catch (const nlohmann::json::exception& e) {
        return {std::nullopt, std::string("not valid JSON: ") + e.what()};
    }
}

struct JsonFile {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    nlohmann::json value; // the document when Read
    std::string problem;  // why it is Missing or Unreadable, naming the path
};

struct JsonFileOptions {
    std::size_t maxBytes = kMaxJsonFileBytes;
    int maxDepth = kMaxJsonDepth;
};

// Reads (through readBoundedFile) and decodes the file at `path`. Missing means there is no such
// file; anything else that keeps it from decoding (no access, not a regular file, too large,
// refused JSON) is Unreadable.
JsonFile readJsonFile(const std::string& path, const JsonFileOptions& options = {});

} // namespace engine
