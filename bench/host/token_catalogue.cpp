#include "host/token_catalogue.h"

#include <algorithm>

#include "model/letter_case.h"

namespace bench::host {
namespace {

constexpr TokenKind continuous = TokenKind::continuous;
constexpr TokenKind switch_like = TokenKind::switch_like;
using enum Unit;

// In order of token number. The ranges cover each dial with a margin, so that
// a slider can also take a needle past its stop; temperatures and pressures
// are in the simulator's units, so their ranges are the dials' converted back.
constexpr TokenInfo catalogue[] = {
    {0x3D, "airspeed", knots, 0, 200, continuous},
    {0x43, "stall_warning", boolean, 0, 1, switch_like},
    {0x44, "overspeed_warning", boolean, 0, 1, switch_like},
    {0x45, "inclinometer_ball", simulator_units, -127, 127, continuous},  // the tube's ends at ±127
    {0x46, "turn_rate", simulator_units, -1200, 1200, continuous},        // the needle's stops at ±1200
    {0x4A, "altitude", feet, 0, 20000, continuous},
    {0x4C, "pressure_setting", inches_of_mercury, 28, 31.6, continuous},  // the drum's strip
    {0x4E, "pitch", degrees, -30, 30, continuous},                        // nose up positive
    {0x50, "bank", degrees, -90, 90, continuous},                         // right wing down positive
    {0x12F, "rear_tank_fuel", gallons, 0, 165, continuous},
    {0x130, "front_tank_fuel", gallons, 0, 165, continuous},
    {0x142, "brakes", simulator_units, 0, 100, continuous},  // BRAKES lights above 10
    {0x17A, "vacuum_warning", boolean, 0, 1, switch_like},
    {0x17E, "voltage_warning", boolean, 0, 1, switch_like},
    {0x186, "engine_rpm", revolutions_per_minute, 0, 2400, continuous},
    {0x187, "manifold_pressure", pounds_per_square_foot, 0, 4500, continuous, inches_of_mercury_dial},  // to 63.6 inHg
    {0x194, "propeller_torque", foot_pounds, 0, 4000, continuous},
    {0x19A, "turbo_level", fraction, 0, 1, continuous},
    {0x19F, "cylinder_head_temperature", degrees_rankine, 400, 1100, continuous, celsius_dial},  // -51 to 338 °C
    {0x22C, "vertical_speed", feet_per_second, -40, 40, continuous, feet_per_minute_dial},       // ±2400 ft/min
    {0x231, "oil_temperature", degrees_rankine, 400, 800, continuous, celsius_dial},             // -51 to 171 °C
    {0x232, "oil_pressure", pounds_per_square_foot, 0, 12000, continuous, psi_dial},             // 0 to 83 psi
    {0x237, "exhaust_gas_temperature", degrees_rankine, 400, 1800, continuous, celsius_dial},    // -51 to 727 °C
    {0x27E, "fuel_flow", pounds_per_hour, 0, 700, continuous},
    {0x2BC, "propeller_rpm", revolutions_per_minute, 0, 2400, continuous},
    {0x2EF, "electrical_current", amperes, -30, 30, continuous},  // negative: discharging
    {0x2F0, "electrical_voltage", volts, 0, 32, continuous},
    {0x301, "power_available", boolean, 0, 1, switch_like},
};

}  // namespace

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
                                  [name](const TokenInfo& info) { return model::same_ignoring_case(info.name, name); });
  return found == std::end(catalogue) ? nullptr : &*found;
}

}  // namespace bench::host
