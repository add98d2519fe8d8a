#include "server/presets.h"

#include "host/cruise_state.h"
#include "host/token_catalogue.h"
#include "host/units.h"

namespace bench::server {
namespace {

constexpr std::string_view names[] = {"cold_and_dark", "cruise", "every_warning"};

constexpr double ambient_rankine = host::rankine_of_celsius(15.0);

// What lights each annunciator light (annunciator/annunciator.cpp), with a margin.
constexpr host::SetToken warnings[] = {
    {0x43, 1.0},                         // STALL
    {0x44, 1.0},                         // OVERSPD
    {0x142, 50.0},                       // BRAKES: above 10
    {0x231, host::rankine_of_celsius(130.0)},  // OIL TEMP: above 110 °C
    {0x130, 10.0},                       // FUEL LOW: a tank below 25 gallons
    {0x12F, 10.0},                       //
    {0x17E, 1.0},                        // VOLTS
    {0x2F0, 20.0},                       //   and below 22 volts
    {0x232, 10.0 * host::psf_per_psi},         // OIL PRS: below 20 psi
    {0x17A, 1.0},                        // VACUUM
    {0x2EF, -10.0},                      // AMPS: discharging, lit after 20 frames
};

std::vector<host::SetToken> cold_and_dark() {
  std::vector<host::SetToken> tokens;
  for (const host::TokenInfo& info : host::token_catalogue()) {
    tokens.push_back({info.token, info.unit == host::Unit::degrees_rankine ? ambient_rankine : 0.0});
  }
  return tokens;
}

}  // namespace

std::span<const std::string_view> preset_names() {
  return names;
}

std::optional<std::vector<host::SetToken>> preset_tokens(std::string_view name) {
  if (name == "cold_and_dark") return cold_and_dark();
  if (name != "cruise" && name != "every_warning") return std::nullopt;
  std::vector<host::SetToken> tokens = cold_and_dark();
  tokens.insert(tokens.end(), host::cruise_state().begin(), host::cruise_state().end());
  if (name == "every_warning") tokens.insert(tokens.end(), std::begin(warnings), std::end(warnings));
  return tokens;
}

}  // namespace bench::server
