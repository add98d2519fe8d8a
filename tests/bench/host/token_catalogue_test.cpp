// The token catalogue: every entry found by its number and by its name, names
// fit for column headers and URLs, and ranges a slider can sweep from the
// panel's cruise state.
#include "token_catalogue.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "cruise_state.h"
#include "gauge_session.h"
#include "module_builds.h"

namespace bench::testing {
namespace token_catalogue_test {

TEST(TokenCatalogue, EveryEntryIsFoundByItsNumberAndByItsName) {
  const std::regex lowercase_words("[a-z]+(_[a-z]+)*");
  std::set<uint32_t> numbers;
  std::set<std::string_view> names;
  for (const TokenInfo& entry : token_catalogue()) {
    EXPECT_EQ(find_token(entry.token), &entry) << entry.name;
    EXPECT_EQ(find_token(entry.name), &entry) << entry.name;
    EXPECT_TRUE(std::regex_match(std::string(entry.name), lowercase_words)) << entry.name;
    EXPECT_TRUE(numbers.insert(entry.token).second) << entry.name;
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_FALSE(entry.unit.empty()) << entry.name;
    EXPECT_LT(entry.min, entry.max) << entry.name;
    if (entry.kind == TokenKind::switch_like) {
      EXPECT_EQ(entry.unit, "bool") << entry.name;
      EXPECT_EQ(entry.min, 0) << entry.name;
      EXPECT_EQ(entry.max, 1) << entry.name;
    }
  }
  EXPECT_EQ(find_token(0x40u), nullptr);  // refreshed by the airspeed gauges, read by none
  EXPECT_EQ(find_token("Airspeed"), find_token(0x3Du));  // names in any case, as panel files take them
  EXPECT_EQ(find_token(""), nullptr);
  EXPECT_EQ(find_token(power_token)->name, "power_available");
}

// The probe sweeps every token from the cruise state, which must lie inside
// each range.
TEST(TokenCatalogue, TheCruiseStateLiesInsideEveryRange) {
  GaugeSession session(native_module("Tarvon_Airspeed"));
  set_cruise_state(session);
  for (const TokenInfo& entry : token_catalogue()) {
    const double value = session.services().token(entry.token);
    EXPECT_GE(value, entry.min) << entry.name;
    EXPECT_LE(value, entry.max) << entry.name;
  }
}

}  // namespace token_catalogue_test
}  // namespace bench::testing
