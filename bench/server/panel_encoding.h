// A panel file's character set, for what the API shows of its text (a
// window's keys as written, the diff) and what it writes into it. Files
// written on Windows are in Windows-1252; one that starts with a UTF-8
// byte-order mark, or whose bytes beyond ASCII are all UTF-8, is UTF-8. The
// file's bytes are kept as they are: only what is shown or taken in is
// converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bench::server {

bool panel_text_is_utf8(std::string_view file_text);

// `piece`, a part of `file_text` (or of a text made from it), as UTF-8.
std::string shown_as_utf8(std::string_view file_text, std::string_view piece);

// `utf8`, from a request, in the character set of `file_text`; nothing when
// that set has no byte for one of its characters.
std::optional<std::string> written_as_in(std::string_view file_text, std::string_view utf8);

}  // namespace bench::server
