/*
 * Turns a unit into the words it is written with. Both lookups go through one switch that pairs a
 * unit's full name with its symbol, so a new unit needs its words in one place. The views handed
 * out point at string literals, so they stay valid for the whole run.
 */
#include "host/units.h"

namespace bench::host {
namespace {

struct UnitWords {
  std::string_view name, symbol;
};

UnitWords words_of(Unit unit) {
  switch (unit) {
    case Unit::knots:
      return {"knots", "kt"};
    case Unit::feet:
      return {"feet", "ft"};
    case Unit::feet_per_second:
      return {"feet per second", "ft/s"};
    case Unit::feet_per_minute:
      return {"feet per minute", "ft/min"};
    case Unit::degrees:
      return {"degrees", "°"};
    case Unit::inches_of_mercury:
      return {"inches of mercury", "inHg"};
    case Unit::pounds_per_square_foot:
      return {"pounds per square foot", "lb/ft²"};
    case Unit::pounds_per_square_inch:
      return {"pounds per square inch", "psi"};
    case Unit::degrees_rankine:
      return {"degrees Rankine", "°R"};
    case Unit::degrees_celsius:
      return {"degrees Celsius", "°C"};
    case Unit::revolutions_per_minute:
      return {"revolutions per minute", "rpm"};
    case Unit::foot_pounds:
      return {"foot-pounds", "ft·lb"};
    case Unit::pounds_per_hour:
      return {"pounds per hour", "lb/h"};
    case Unit::gallons:
      return {"gallons", "gal"};
    case Unit::amperes:
      return {"amperes", "A"};
    case Unit::volts:
      return {"volts", "V"};
    case Unit::fraction:
      return {"fraction", "fraction"};
    case Unit::simulator_units:
      return {"simulator units", "simulator units"};
    case Unit::boolean:
      return {"bool", "bool"};
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer. The
  // switch has no default case, so compilers can warn when an enumerator is added without its
  // words.
  return {"simulator units", "simulator units"};
}

}  // namespace

std::string_view unit_name(Unit unit) {
  return words_of(unit).name;
}

std::string_view unit_symbol(Unit unit) {
  return words_of(unit).symbol;
}

}  // namespace bench::host
