/*
 * Checks how token keys and values are read: keys go from text to 32-bit ids and back to hex, and
 * values come from JSON numbers or a few words. Input that does not fit yields an empty optional.
 */
#include "server/token_keys.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bench::server {
namespace token_keys_test {

TEST(TokenKeys, ReadHexDecimalAndCatalogueNamesAndRefuseTheRest) {
  // 0x100000000 is one past the largest uint32_t, so it must be refused, not wrapped to 0.
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"0x3D", 0x3D}, {"0x3d", 0x3D}, {"0X3D", 0x3D}, {"61", 0x3D}, {"airspeed", 0x3D}, {"pressure_setting", 0x4C},
      {"0x", std::nullopt}, {"", std::nullopt}, {"3D", std::nullopt}, {"0x3G", std::nullopt}, {"-1", std::nullopt},
      {"0x100000000", std::nullopt}, {"Airspeed", 0x3D}, {"airspeed_", std::nullopt}, {"61 ", std::nullopt}};
  for (const auto& [key, token] : cases) EXPECT_EQ(parse_token_key(key), token) << key;
  EXPECT_EQ(token_key(0x3D), "0x3D");
  EXPECT_EQ(token_key(0x12F), "0x12F");
}

TEST(TokenKeys, ValuesAreNumbersOrTheWordsForWhatJsonCannotHold) {
  EXPECT_EQ(parse_token_value(95.5), 95.5);
  EXPECT_EQ(parse_token_value(-3), -3.0);
  // NaN never equals itself, so this case needs isnan where the others compare directly.
  EXPECT_TRUE(std::isnan(*parse_token_value("nan")));
  EXPECT_EQ(parse_token_value("inf"), INFINITY);
  EXPECT_EQ(parse_token_value("-inf"), -INFINITY);
  for (const nlohmann::json& bad : {nlohmann::json("95.5"), nlohmann::json("NaN"), nlohmann::json(true),
                                    nlohmann::json(nullptr), nlohmann::json::array({1})}) {
    EXPECT_FALSE(parse_token_value(bad).has_value()) << bad.dump();
  }
}

}  // namespace token_keys_test
}  // namespace bench::server
