// Panel files are written on Windows, most in its Western character set,
// Windows-1252: Latin-1 but for 0x80 to 0x9F, which hold the euro sign, typographic
// quotes and dashes and a few letters. The bench keeps such a file's bytes
// as they are and converts only what it shows (a title, a diff) or takes in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bench::model {

// One character per byte, as UTF-8. The five bytes Windows-1252 leaves
// undefined become the control characters of their value, as Windows does.
std::string windows1252_to_utf8(std::string_view text);

// Whether `text` is well-formed UTF-8 (ASCII is).
bool is_utf8(std::string_view text);

// Back from UTF-8; nothing when `text` is not UTF-8 or holds a character
// Windows-1252 has no byte for.
std::optional<std::string> utf8_to_windows1252(std::string_view text);

// A text of the simulator's own files (a window's title) as UTF-8: as it is
// when it is valid UTF-8 already, as a file saved by an editor of today may
// be, else read as Windows-1252 (whose letters beyond ASCII hardly ever make
// valid UTF-8).
std::string windows_text_to_utf8(std::string_view text);

// UTF-8 text for a terminal or a log: every character as it is but the
// control characters (below 0x20, 0x7F, U+0080 to U+009F), written \xNN, and
// every byte of text that is not UTF-8 likewise.
std::string printable_utf8(std::string_view text);

}  // namespace bench::model
