// Panel files are written on Windows, most in its Western character set,
// Windows-1252: Latin-1 but for 0x80 to 0x9F, which hold the euro sign, typographic
// quotes and dashes and a few letters. The bench keeps such a file's bytes
// as they are and converts only what it shows (a title, a diff) or takes in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bench {

// One character per byte, as UTF-8. The five bytes Windows-1252 leaves
// undefined become the control characters of their value, as Windows does.
std::string windows1252_to_utf8(std::string_view text);

// Whether `text` is well-formed UTF-8 (ASCII is).
bool is_utf8(std::string_view text);

// Back from UTF-8; nothing when `text` is not UTF-8 or holds a character
// Windows-1252 has no byte for.
std::optional<std::string> utf8_to_windows1252(std::string_view text);

}  // namespace bench
