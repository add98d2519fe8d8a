// One plausible moment of flight for the whole panel: a powered aircraft
// cruising and gently turning right while it climbs. The panel picture and the
// render benchmark show every gauge in this state.
#pragma once

#include <span>

#include "host/module_session.h"
#include "host/run_steps.h"

namespace bench::host {

// The cruise state's tokens, each set once.
std::span<const SetToken> cruise_state();

void set_cruise_state(ModuleSession& session);

}  // namespace bench::host
