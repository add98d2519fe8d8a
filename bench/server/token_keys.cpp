#include "token_keys.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "token_catalogue.h"

namespace bench::server {

std::string token_key(uint32_t token) {
  return fmt::format("0x{:X}", token);
}

std::optional<uint32_t> parse_token_key(std::string_view key) {
  const bool hex = key.size() > 2 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X');
  const std::string_view digits = hex ? key.substr(2) : key;
  uint32_t token = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), token, hex ? 16 : 10);
  if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) return token;
  if (const TokenInfo* info = find_token(key)) return info->token;
  return std::nullopt;
}

std::optional<double> parse_token_value(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const auto& word = value.get_ref<const std::string&>();
  if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (word == "inf") return std::numeric_limits<double>::infinity();
  if (word == "-inf") return -std::numeric_limits<double>::infinity();
  return std::nullopt;
}

}  // namespace bench::server
