// Running a scenario: the panel loaded, then frame by frame at the
// scenario's rate from the timeline's start (or 0): the timeline's values
// set and its clicks due made, the steps due run in the order the file gives
// them, one frame of every module run, the key events reacted to as `serve`
// does (running::FrameStep), and the expectations and snapshots due checked. A
// moment falls on the first frame at or after it.
//
// Before frame 0 the panel runs one settling frame at the start with the
// timeline's values and nothing checked: a module's first draw ends its
// power-on state, as the simulator's first frame does, so frame 0 already
// shows the gauges running, as a replay's first picture does.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flights/scenario.h"
#include "host/module_session.h"
#include "running/reactions.h"
#include "worker/open_module.h"

namespace bench::flights {

struct CheckResult {
  std::string name;   // "Tarvon_Airspeed element 2 angle at 2.5 s"
  std::string where;  // "file:line:column" of its entry
  bool passed = false;
  std::string expected;
  std::string actual;
};

struct ScenarioRunOptions {
  bool update_goldens = false;  // each snapshot's golden rewritten from the picture, and the snapshot passed
  std::optional<std::filesystem::path> mapping;  // the timeline read through this mapping file, not the scenario's
  std::function<std::unique_ptr<host::ModuleSession>(const std::filesystem::path&)> open =
      [](const std::filesystem::path& module) { return worker::open_module(module); };
  running::ReactionTable reactions;  // what the key events the modules send do to tokens
  std::function<void(const std::string&)> note = [](const std::string&) {};
  std::function<void(long long done, long long total)> progress = [](long long, long long) {};
};

// One result per expectation and snapshot, in the order they are checked
// (by moment, then as the file gives them: expectations before snapshots).
// Throws ScenarioError when the scenario cannot be run: a file missing or
// unreadable, a gauge, place or element the panel does not have, a moment
// before the timeline's start.
std::vector<CheckResult> run_scenario(const Scenario& scenario, const ScenarioRunOptions& options = {});

}  // namespace bench::flights
