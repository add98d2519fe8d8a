/*
 * Turns tokens into JSON keys and reads keys and values back, giving nothing, not an exception,
 * for a value it cannot take.
 */
#include "server/token_keys.h"

#include <fmt/format.h>

#include <limits>

#include "host/run_steps.h"

namespace bench::server {

std::string token_key(uint32_t token) {
  return fmt::format("0x{:X}", token);
}

std::optional<uint32_t> parse_token_key(std::string_view key) {
  return host::token_number(key);
}

std::optional<double> parse_token_value(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  // The words match exactly, so "NaN", "+inf" and a number in quotes such as "95" give nothing.
  const auto& word = value.get_ref<const std::string&>();
  if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (word == "inf") return std::numeric_limits<double>::infinity();
  if (word == "-inf") return -std::numeric_limits<double>::infinity();
  return std::nullopt;
}

}  // namespace bench::server
