// How the HTTP API names tokens and writes their values: a token is "0x3D"
// (hex, upper-case digits) in what the server sends, and may be given as
// "0x3D", "61" or a catalogue name ("airspeed") in what it is sent; values are
// JSON numbers, or "nan", "inf", "-inf" for what JSON cannot hold.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bench::server {

std::string token_key(uint32_t token);  // "0x3D"

// The token a key names, or nothing when it names none.
std::optional<uint32_t> parse_token_key(std::string_view key);

// The value a JSON value gives, or nothing when it is neither a number nor one of the three words.
std::optional<double> parse_token_value(const nlohmann::json& value);

}  // namespace bench::server
