// Whole states of the panel's tokens, chosen by name from the page:
// - cold_and_dark: every catalogued token 0, temperatures at an ambient 15 °C
//   (in degrees Rankine, as the gauges read them): an aircraft parked unpowered;
// - cruise: the bench's cruise state (cruise_state.h) over cold_and_dark;
// - every_warning: cruise with every annunciator light's condition met.
// Each preset sets every catalogued token, so that choosing one undoes the last.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/run_steps.h"

namespace bench::server {

std::span<const std::string_view> preset_names();

// The tokens the preset sets, in order (a later setting wins); nothing for an unknown name.
std::optional<std::vector<host::SetToken>> preset_tokens(std::string_view name);

}  // namespace bench::server
