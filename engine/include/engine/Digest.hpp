// SHA-256 of a text, as 64 lower-case hex digits.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string sha256Hex(std::string_view text);

} // namespace engine
