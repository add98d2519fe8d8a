// The simulator tokens the panel's gauges read, as the bench knows them: what
// each one is, in the unit the simulator delivers it, and the range a slider
// or a timeline sweeps. Names are lowercase words joined by underscores and
// never carry the unit (that is its own field), so that they serve as column
// headers and in URLs as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/units.h"

namespace bench::host {

// How a token changes between two moments that give it values: a continuous
// quantity is interpolated, a switch holds its earlier value until the later one.
enum class TokenKind { continuous, switch_like };

struct TokenInfo {
  uint32_t token = 0;
  std::string_view name;
  Unit unit = Unit::simulator_units;  // as the simulator delivers the value: knots, degrees Rankine, bool
  double min = 0;                     // a sensible range for a slider; the simulator may deliver values beyond it
  double max = 0;
  TokenKind kind = TokenKind::continuous;
  InstrumentUnit instrument;
};

// Power available: the gauges with a power gate show 0 while it truncates to 0.
inline constexpr uint32_t power_token = 0x301;

// Every catalogued token, in order of token number.
std::span<const TokenInfo> token_catalogue();

// The token's entry, or nullptr when the catalogue does not know it. A name
// is found in any letter case (`Airspeed`, as a spreadsheet's header may
// write it), as the simulator's own files match their names.
const TokenInfo* find_token(uint32_t token);
const TokenInfo* find_token(std::string_view name);

}  // namespace bench::host
