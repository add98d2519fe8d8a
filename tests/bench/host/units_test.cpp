// The bench's units: a value set so that a dial shows a figure reads back as
// that figure through the gauge's own step, the exact relations agree with
// each other, and every unit keeps the name and symbol the reports print.
#include "host/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "unit_conversions.h"

namespace bench::testing {
namespace units_test {

struct Case {
  const char* what;
  double got;
  double expected;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& test : cases)
    EXPECT_NEAR(test.got, test.expected, 1e-12 * std::max(1.0, std::abs(test.expected))) << test.what;
}

TEST(Units, ValuesSetForADialReadBackThroughTheGaugesOwnSteps) {
  expect_cases({
      {"cold oil, -51 °C", rankine_to_celsius(host::gauge_rankine_of_celsius(-51)), -51},
      {"freezing", rankine_to_celsius(host::gauge_rankine_of_celsius(0)), 0},
      {"cruising oil, 80 °C", rankine_to_celsius(host::gauge_rankine_of_celsius(80)), 80},
      {"cruising EGT, 480 °C", rankine_to_celsius(host::gauge_rankine_of_celsius(480)), 480},
      {"cruising oil, 55 psi", psf_to_psi(55 * host::gauge_psf_per_psi), 55},
      {"cruising manifold, 24 inHg", psf_to_inches_of_mercury(24 * host::psf_per_inch_of_mercury), 24},
      {"full boost, 60 inHg", psf_to_inches_of_mercury(60 * host::psf_per_inch_of_mercury), 60},
  });
  // The manifold gauge divides by this very figure.
  EXPECT_EQ(psf_to_inches_of_mercury(host::psf_per_inch_of_mercury), 1.0);
}

TEST(Units, ExactRelationsAgreeWithEachOther) {
  expect_cases({
      {"freezing", host::rankine_of_celsius(0), host::rankine_of_fahrenheit(32)},
      {"boiling", host::rankine_of_celsius(100), host::rankine_of_fahrenheit(212)},
      {"-40 °C is -40 °F", host::rankine_of_celsius(-40), host::rankine_of_fahrenheit(-40)},
      {"absolute zero", host::rankine_of_celsius(-273.15), 0},
  });
  // The gauges' rounded steps stay within a tenth of a degree and a tenth
  // of a percent of the exact ones, so either serves a person's reading.
  for (double celsius : {-51.0, 15.0, 130.0, 480.0})
    EXPECT_NEAR(host::gauge_rankine_of_celsius(celsius), host::rankine_of_celsius(celsius), 0.1) << celsius;
  EXPECT_NEAR(host::gauge_psf_per_psi / host::psf_per_psi, 1, 0.001);
}

TEST(Units, EveryUnitKeepsItsNameAndSymbol) {
  struct Words {
    host::Unit unit;
    const char* name;
    const char* symbol;
  };
  const Words units[] = {
      {host::Unit::knots, "knots", "kt"},
      {host::Unit::feet, "feet", "ft"},
      {host::Unit::feet_per_second, "feet per second", "ft/s"},
      {host::Unit::feet_per_minute, "feet per minute", "ft/min"},
      {host::Unit::degrees, "degrees", "°"},
      {host::Unit::inches_of_mercury, "inches of mercury", "inHg"},
      {host::Unit::pounds_per_square_foot, "pounds per square foot", "lb/ft²"},
      {host::Unit::pounds_per_square_inch, "pounds per square inch", "psi"},
      {host::Unit::degrees_rankine, "degrees Rankine", "°R"},
      {host::Unit::degrees_celsius, "degrees Celsius", "°C"},
      {host::Unit::revolutions_per_minute, "revolutions per minute", "rpm"},
      {host::Unit::foot_pounds, "foot-pounds", "ft·lb"},
      {host::Unit::pounds_per_hour, "pounds per hour", "lb/h"},
      {host::Unit::gallons, "gallons", "gal"},
      {host::Unit::amperes, "amperes", "A"},
      {host::Unit::volts, "volts", "V"},
      {host::Unit::fraction, "fraction", "fraction"},
      {host::Unit::simulator_units, "simulator units", "simulator units"},
      {host::Unit::boolean, "bool", "bool"},
  };
  for (const Words& words : units) {
    EXPECT_EQ(host::unit_name(words.unit), words.name) << words.name;
    EXPECT_EQ(host::unit_symbol(words.unit), words.symbol) << words.name;
  }
}

}  // namespace units_test
}  // namespace bench::testing
