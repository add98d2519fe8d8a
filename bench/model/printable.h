// Text taken from a module (import, export and section names, whatever a
// reader found in its bytes) goes into messages that end on a terminal or in
// a log. A broken or hostile module must not put control characters there,
// so every byte outside printable ASCII is written as \xNN.
#pragma once

#include <string>
#include <string_view>

namespace bench::model {

inline std::string printable(std::string_view text) {
  constexpr char hex_digits[] = "0123456789abcdef";
  std::string result;
  result.reserve(text.size());
  for (unsigned char byte : text) {
    if (byte >= 0x20 && byte < 0x7F) {
      result.push_back(static_cast<char>(byte));
    } else {
      result += "\\x";
      result.push_back(hex_digits[byte >> 4]);
      result.push_back(hex_digits[byte & 0xF]);
    }
  }
  return result;
}

}  // namespace bench::model
