/*
 * Judges from the whole file's text whether it is UTF-8 or Windows-1252, and converts text to or
 * from that set.
 */
#include "server/panel_encoding.h"

#include <algorithm>

#include "model/windows1252.h"

namespace bench::server {

bool panel_text_is_utf8(std::string_view file_text) {
  if (file_text.starts_with("\xEF\xBB\xBF")) return true;
  // Plain ASCII without a mark counts as Windows-1252, so an é written into it becomes the single
  // byte E9.
  const bool beyond_ascii =
      std::any_of(file_text.begin(), file_text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return beyond_ascii && model::is_utf8(file_text);
}

std::string shown_as_utf8(std::string_view file_text, std::string_view piece) {
  return panel_text_is_utf8(file_text) ? std::string(piece) : model::windows1252_to_utf8(piece);
}

std::optional<std::string> written_as_in(std::string_view file_text, std::string_view utf8) {
  if (panel_text_is_utf8(file_text)) return std::string(utf8);
  return model::utf8_to_windows1252(utf8);
}

}  // namespace bench::server
