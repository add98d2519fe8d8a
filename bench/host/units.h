// The units of the bench: those the simulator delivers tokens in, those the
// instruments show them in, and the conversions between them and the units
// people write (a flight log's °F and psi, a preset's °C, a climb in feet per
// minute).
//
// The gauges keep their own conversions (unit_conversions.h). Where the bench
// must land on the number a gauge shows, it takes the gauge's figure from
// there or turns the gauge's step round (the gauge_ conversions below); the
// exact relations are for what people measured.
#pragma once

#include <optional>
#include <string_view>

#include "unit_conversions.h"

namespace bench::host {

enum class Unit {
  knots,
  feet,
  feet_per_second,
  feet_per_minute,
  degrees,
  inches_of_mercury,
  pounds_per_square_foot,
  pounds_per_square_inch,
  degrees_rankine,
  degrees_celsius,
  revolutions_per_minute,
  foot_pounds,
  pounds_per_hour,
  gallons,
  amperes,
  volts,
  fraction,
  simulator_units,
  boolean,
};

// As the catalogue, the reports and the HTTP API write it: "degrees Rankine", "bool".
std::string_view unit_name(Unit unit);

// As an instrument's face writes it ("lb/ft²" for pounds per square foot,
// "°C"); a unit with no shorter form, by its name ("bool").
std::string_view unit_symbol(Unit unit);

// Exact relations.
inline constexpr double seconds_per_minute = 60;
inline constexpr double seconds_per_day = 86400;
inline constexpr double psf_per_psi = 144;  // square inches in a square foot
inline constexpr double rankine_at_zero_fahrenheit = 459.67;
inline constexpr double avgas_pounds_per_gallon = 6;

constexpr double rankine_of_fahrenheit(double fahrenheit) {
  return fahrenheit + rankine_at_zero_fahrenheit;
}
constexpr double rankine_of_celsius(double celsius) {
  return celsius * 1.8 + 491.67;
}

// One inch of mercury in pounds per square foot, the figure the manifold
// gauge divides by: a value set through it reads back exactly.
inline constexpr double psf_per_inch_of_mercury = 70.72619;

// The gauges' steps turned round: the token value a gauge shows as the given
// reading. The gauges round their constants (0.00694 psi to the lb/ft², not
// 1/144; 459.7 °R at 0 °F), so a state meant to show 55 psi or 80 °C on the
// dials is set through these, not through the exact relations.
inline constexpr double gauge_psf_per_psi = 1.0 / psf_to_psi(1.0);
constexpr double gauge_rankine_of_celsius(double celsius) {
  return celsius / 0.5556 + 32.0 + 459.7;
}

// The unit an instrument shows a token in where it is not the simulator's:
// the reading is (value + shift) * factor, the steps the gauges take
// themselves (the oil dial's psi, the CHT's degrees Celsius), so that what
// the bench tells beside a token is the number the pilot reads.
struct InstrumentUnit {
  std::optional<Unit> unit;  // none: the instrument reads the token in its own unit
  double factor = 1;
  double shift = 0;
  double reading(double value) const { return (value + shift) * factor; }
};

// The dials that read a token in a unit of their own, from the simulator's.
inline constexpr InstrumentUnit celsius_dial{Unit::degrees_celsius, 0.5556, -(459.7 + 32.0)};
inline constexpr InstrumentUnit psi_dial{Unit::pounds_per_square_inch, psf_to_psi(1.0)};
inline constexpr InstrumentUnit inches_of_mercury_dial{Unit::inches_of_mercury, psf_to_inches_of_mercury(1.0)};
inline constexpr InstrumentUnit feet_per_minute_dial{Unit::feet_per_minute, seconds_per_minute};

}  // namespace bench::host
