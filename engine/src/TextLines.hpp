// Splitting a text into its pieces between separators (lines at line feeds, words at spaces), for
// the text layout and the backends that draw its lines. Plain functions; the pieces are the caller's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Every piece, empty ones included: n separators give n + 1 pieces.
inline std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

} // namespace engine
