#include "token_catalogue.h"

#include <algorithm>

#include "letter_case.h"

namespace bench {
namespace {

constexpr TokenKind continuous = TokenKind::continuous;
constexpr TokenKind switch_like = TokenKind::switch_like;

// The instruments' own units, with the constants the gauges convert by.
constexpr InstrumentUnit celsius{"degrees Celsius", 0.5556, -(459.7 + 32.0)};
constexpr InstrumentUnit psi{"pounds per square inch", 0.00694};
constexpr InstrumentUnit inches_of_mercury{"inches of mercury", 1 / 70.72619};
constexpr InstrumentUnit feet_per_minute{"feet per minute", 60};

// In order of token number. The ranges cover each dial with a margin, so that
// a slider can also take a needle past its stop; temperatures and pressures
// are in the simulator's units, so their ranges are the dials' converted back.
constexpr TokenInfo catalogue[] = {
    {0x3D, "airspeed", "knots", 0, 200, continuous},
    {0x43, "stall_warning", "bool", 0, 1, switch_like},
    {0x44, "overspeed_warning", "bool", 0, 1, switch_like},
    {0x45, "inclinometer_ball", "simulator units", -127, 127, continuous},  // the tube's ends at ±127
    {0x46, "turn_rate", "simulator units", -1200, 1200, continuous},        // the needle's stops at ±1200
    {0x4A, "altitude", "feet", 0, 20000, continuous},
    {0x4C, "pressure_setting", "inches of mercury", 28, 31.6, continuous},  // the drum's strip
    {0x4E, "pitch", "degrees", -30, 30, continuous},                        // nose up positive
    {0x50, "bank", "degrees", -90, 90, continuous},                         // right wing down positive
    {0x12F, "rear_tank_fuel", "gallons", 0, 165, continuous},
    {0x130, "front_tank_fuel", "gallons", 0, 165, continuous},
    {0x142, "brakes", "simulator units", 0, 100, continuous},  // BRAKES lights above 10
    {0x17A, "vacuum_warning", "bool", 0, 1, switch_like},
    {0x17E, "voltage_warning", "bool", 0, 1, switch_like},
    {0x186, "engine_rpm", "revolutions per minute", 0, 2400, continuous},
    {0x187, "manifold_pressure", "pounds per square foot", 0, 4500, continuous, inches_of_mercury},  // 0 to 63.6 inHg
    {0x194, "propeller_torque", "foot-pounds", 0, 4000, continuous},
    {0x19A, "turbo_level", "fraction", 0, 1, continuous},
    {0x19F, "cylinder_head_temperature", "degrees Rankine", 400, 1100, continuous, celsius},  // -51 to 338 °C
    {0x22C, "vertical_speed", "feet per second", -40, 40, continuous, feet_per_minute},       // ±2400 ft/min
    {0x231, "oil_temperature", "degrees Rankine", 400, 800, continuous, celsius},             // -51 to 171 °C
    {0x232, "oil_pressure", "pounds per square foot", 0, 12000, continuous, psi},             // 0 to 83 psi
    {0x237, "exhaust_gas_temperature", "degrees Rankine", 400, 1800, continuous, celsius},    // -51 to 727 °C
    {0x27E, "fuel_flow", "pounds per hour", 0, 700, continuous},
    {0x2BC, "propeller_rpm", "revolutions per minute", 0, 2400, continuous},
    {0x2EF, "electrical_current", "amperes", -30, 30, continuous},  // negative: discharging
    {0x2F0, "electrical_voltage", "volts", 0, 32, continuous},
    {0x301, "power_available", "bool", 0, 1, switch_like},
};

struct UnitSymbol {
  std::string_view unit, symbol;
};
constexpr UnitSymbol unit_symbols[] = {
    {"knots", "kt"},
    {"feet", "ft"},
    {"inches of mercury", "inHg"},
    {"degrees", "°"},
    {"gallons", "gal"},
    {"revolutions per minute", "rpm"},
    {"pounds per square foot", "lb/ft²"},
    {"pounds per square inch", "psi"},
    {"foot-pounds", "ft·lb"},
    {"degrees Rankine", "°R"},
    {"degrees Celsius", "°C"},
    {"feet per second", "ft/s"},
    {"feet per minute", "ft/min"},
    {"pounds per hour", "lb/h"},
    {"amperes", "A"},
    {"volts", "V"},
};

}  // namespace

std::string_view unit_symbol(std::string_view unit) {
  const auto found = std::find_if(std::begin(unit_symbols), std::end(unit_symbols),
                                  [unit](const UnitSymbol& entry) { return entry.unit == unit; });
  return found == std::end(unit_symbols) ? unit : found->symbol;
}

std::span<const TokenInfo> token_catalogue() {
  return catalogue;
}

const TokenInfo* find_token(uint32_t token) {
  const auto found = std::find_if(std::begin(catalogue), std::end(catalogue),
                                  [token](const TokenInfo& info) { return info.token == token; });
  return found == std::end(catalogue) ? nullptr : &*found;
}

const TokenInfo* find_token(std::string_view name) {
  const auto found = std::find_if(std::begin(catalogue), std::end(catalogue),
                                  [name](const TokenInfo& info) { return same_ignoring_case(info.name, name); });
  return found == std::end(catalogue) ? nullptr : &*found;
}

}  // namespace bench
