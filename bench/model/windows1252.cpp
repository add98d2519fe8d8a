/*
 * Converts between Windows-1252 bytes and UTF-8, tests whether a text is UTF-8, and escapes
 * control characters for display. One table of 32 code points serves both directions: going to
 * UTF-8 it is indexed by byte, coming back it is searched for the character. A single strict
 * decoder stands behind both the test and the way back, so the two agree on what counts as UTF-8.
 * The functions hold no state; each walks its input once from front to back.
 */
#include "model/windows1252.h"

#include <array>
#include <cstdint>

namespace bench::model {
namespace {

// The characters of bytes 0x80 to 0x9F; the undefined ones keep their value.
constexpr std::array<char32_t, 32> upper_controls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one to three bytes, which covers code points up to U+FFFF; the largest value the callers
// here pass is 0x2122. For 0x20AC the three bytes are E2 (0xE0 | 0x2), 82 (0x80 | 0x02) and AC
// (0x80 | 0x2C).
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The next character of `text` from `at`, moving `at` past it; nothing when
// the bytes there are not well-formed UTF-8 (overlong forms, surrogates and
// values above U+10FFFF included).
std::optional<char32_t> next_character(std::string_view text, size_t& at) {
  // Plain char may be signed; without the cast a byte from 0x80 up could turn negative and miss
  // the range tests below.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start overlong forms, and
  // 0xF5 up would pass U+10FFFF, so they all get length 0.
  const int length = lead < 0x80                   ? 1
                     : lead >= 0xC2 && lead < 0xE0 ? 2
                     : lead >= 0xE0 && lead < 0xF0 ? 3
                     : lead >= 0xF0 && lead < 0xF5 ? 4
                                                   : 0;
  // Also catches a character cut off by the end of the text. The caller must pass `at` below the
  // text's size, since the lead byte is read before this test.
  if (length == 0 || at + length > text.size()) return std::nullopt;
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (byte(at + i) & 0x3F);
  }
  // Indexed by length. E0 80 80 passes the tests above but decodes to 0, below 0x800, and is
  // refused as overlong.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
  // Reached only on success, so after a failure `at` still points to the bad lead byte.
  at += length;
  return c;
}

}  // namespace

std::string windows1252_to_utf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (const unsigned char byte : text) {
    append_utf8(utf8, byte >= 0x80 && byte < 0xA0 ? upper_controls[byte - 0x80] : char32_t{byte});
  }
  return utf8;
}

bool is_utf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (!next_character(text, at)) return false;
  }
  return true;
}

std::optional<std::string> utf8_to_windows1252(std::string_view text) {
  std::string bytes;
  for (size_t at = 0; at < text.size();) {
    const auto c = next_character(text, at);
    if (!c) return std::nullopt;
    if (*c < 0x80 || (*c >= 0xA0 && *c < 0x100)) {
      bytes.push_back(static_cast<char>(*c));
      continue;
    }
    // The index found gives the byte: U+20AC is entry 0 and becomes 0x80, U+0178 is entry 31 and
    // becomes 0x9F. U+0080 is not in the table, so a text holding it gives nothing.
    size_t index = 0;
    while (index < upper_controls.size() && upper_controls[index] != *c) ++index;
    if (index == upper_controls.size()) return std::nullopt;
    bytes.push_back(static_cast<char>(0x80 + index));
  }
  return bytes;
}

std::string windows_text_to_utf8(std::string_view text) {
  return is_utf8(text) ? std::string(text) : windows1252_to_utf8(text);
}

std::string printable_utf8(std::string_view text) {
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
    // At the last byte 0 stands in, which is outside the range tested below.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      result += escaped(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
      // U+0085 is stored as C2 85 and shown as \x85: its second byte equals the code point, so the
      // lead byte is dropped and both are skipped.
      result += escaped(next);
      ++i;
    } else {
      result.push_back(static_cast<char>(byte));
    }
  }
  return result;
}

}  // namespace bench::model
