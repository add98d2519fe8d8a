// Texts of the simulator's own files (a panel's window titles) are in the
// Windows code page 1252, where 0x80 to 0x9F hold the euro sign, dashes and
// curly quotes. A text that is valid UTF-8 is taken as UTF-8, as a file saved
// by an editor of today may be; a 1252 text with a letter beyond ASCII is
// hardly ever valid UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

inline void append_utf8(std::string& utf8, uint32_t code) {
  if (code < 0x80) {
    utf8.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    utf8.push_back(static_cast<char>(0xC0 | code >> 6));
    utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    utf8.push_back(static_cast<char>(0xE0 | code >> 12));
    utf8.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

inline std::string windows1252_to_utf8(std::string_view text) {
  // 0x80 to 0x9F; the five bytes 1252 leaves unassigned stay the control
  // characters of the same number, as Windows converts them.
  static constexpr uint16_t high_controls[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string utf8;
  utf8.reserve(text.size());
  for (unsigned char byte : text) append_utf8(utf8, byte >= 0x80 && byte < 0xA0 ? high_controls[byte - 0x80] : byte);
  return utf8;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing past U+10FFFF.
inline bool is_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const size_t length = byte < 0x80 ? 1 : byte >= 0xC2 && byte < 0xE0 ? 2 : byte >= 0xE0 && byte < 0xF0 ? 3
                                        : byte >= 0xF0 && byte < 0xF5   ? 4
                                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

// A title as UTF-8: as it is when it is UTF-8 already, else read as 1252.
inline std::string windows_text_to_utf8(std::string_view text) {
  return is_utf8(text) ? std::string(text) : windows1252_to_utf8(text);
}

// UTF-8 text for a terminal or a log: every character as it is but the
// control characters (below 0x20, 0x7F, U+0080 to U+009F), written \xNN, and
// every byte of text that is not UTF-8 likewise.
inline std::string printable_utf8(std::string_view text) {
  const auto escaped = [](unsigned char byte) {
    constexpr char hex_digits[] = "0123456789abcdef";
    return std::string{'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
  };
  if (!is_utf8(text)) {
    std::string result;
    for (unsigned char byte : text) result += byte >= 0x20 && byte < 0x7F ? std::string(1, byte) : escaped(byte);
    return result;
  }
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      result += escaped(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
      result += escaped(next);
      ++i;
    } else {
      result.push_back(static_cast<char>(byte));
    }
  }
  return result;
}

}  // namespace bench
