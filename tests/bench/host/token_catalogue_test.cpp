// The token catalogue: every entry found by its number and by its name, names
// fit for column headers and URLs, and ranges a slider can sweep from the
// panel's cruise state.
#include "host/token_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "host/cruise_state.h"
#include "host/gauge_session.h"
#include "module_builds.h"
#include "unit_conversions.h"

namespace bench::testing {
namespace token_catalogue_test {

TEST(TokenCatalogue, EveryEntryIsFoundByItsNumberAndByItsName) {
  const std::regex lowercase_words("[a-z]+(_[a-z]+)*");
  std::set<uint32_t> numbers;
  std::set<std::string_view> names;
  for (const host::TokenInfo& entry : host::token_catalogue()) {
    EXPECT_EQ(host::find_token(entry.token), &entry) << entry.name;
    EXPECT_EQ(host::find_token(entry.name), &entry) << entry.name;
    EXPECT_TRUE(std::regex_match(std::string(entry.name), lowercase_words)) << entry.name;
    EXPECT_TRUE(numbers.insert(entry.token).second) << entry.name;
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_FALSE(host::unit_name(entry.unit).empty()) << entry.name;
    EXPECT_LT(entry.min, entry.max) << entry.name;
    if (entry.kind == host::TokenKind::switch_like) {
      EXPECT_EQ(entry.unit, host::Unit::boolean) << entry.name;
      EXPECT_EQ(entry.min, 0) << entry.name;
      EXPECT_EQ(entry.max, 1) << entry.name;
    }
  }
  EXPECT_EQ(host::find_token(0x40u), nullptr);  // refreshed by the airspeed gauges, read by none
  EXPECT_EQ(host::find_token("Airspeed"), host::find_token(0x3Du));  // names in any case, as panel files take them
  EXPECT_EQ(host::find_token(""), nullptr);
  EXPECT_EQ(host::find_token(host::power_token)->name, "power_available");
}

// The probe sweeps every token from the cruise state, which must lie inside
// each range.
TEST(TokenCatalogue, TheCruiseStateLiesInsideEveryRange) {
  host::GaugeSession session(native_module("Tarvon_Airspeed"));
  host::set_cruise_state(session);
  for (const host::TokenInfo& entry : host::token_catalogue()) {
    const double value = session.services().token(entry.token);
    EXPECT_GE(value, entry.min) << entry.name;
    EXPECT_LE(value, entry.max) << entry.name;
  }
}

// What the bench tells beside a token in the instrument's unit is the number
// the gauge itself computes from it.
TEST(TokenCatalogue, InstrumentUnitsReadAsTheGaugesConvert) {
  struct Case {
    const char* token;
    double value;
    host::Unit unit;
    double reading;
  };
  const Case cases[] = {
      {"oil_pressure", 10656, host::Unit::pounds_per_square_inch, psf_to_psi(10656)},  // 74 psi: OIL PRS lit
      {"oil_temperature", 640, host::Unit::degrees_celsius, rankine_to_celsius(640)},
      {"cylinder_head_temperature", 491.7, host::Unit::degrees_celsius, rankine_to_celsius(491.7)},  // freezing
      {"exhaust_gas_temperature", 1700, host::Unit::degrees_celsius, rankine_to_celsius(1700)},
      {"manifold_pressure", 1700, host::Unit::inches_of_mercury, psf_to_inches_of_mercury(1700)},
      {"vertical_speed", -8.5, host::Unit::feet_per_minute, -510},
  };
  for (const Case& test : cases) {
    const host::TokenInfo* info = host::find_token(test.token);
    ASSERT_NE(info, nullptr) << test.token;
    EXPECT_EQ(info->instrument.unit, test.unit) << test.token;
    EXPECT_NEAR(info->instrument.reading(test.value), test.reading, 1e-9 * std::abs(test.reading) + 1e-12)
        << test.token;
  }
  EXPECT_NEAR(host::find_token("oil_pressure")->instrument.reading(10656), 73.95, 0.005);
  // The fuel gauges read gallons, as the simulator delivers them: nothing to convert.
  for (const char* same : {"front_tank_fuel", "rear_tank_fuel", "airspeed", "power_available"})
    EXPECT_EQ(host::find_token(same)->instrument.unit, std::nullopt) << same;
}

}  // namespace token_catalogue_test
}  // namespace bench::testing
