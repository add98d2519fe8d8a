// Bytes as a scenario file. The reader may refuse them with a ScenarioError
// that names the file first; a scenario it accepts has a panel, something to
// check, moments and tolerances in range and elements counted from 1. The
// same bytes also go to the finder of places in JSON text, which must give a
// line and column inside the text whatever it is given.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flights/json_place.h"
#include "flights/scenario.h"

namespace {

void check_accepted(const bench::flights::Scenario& scenario) {
  if (scenario.panel.empty()) __builtin_trap();
  if (scenario.expectations.empty() && scenario.snapshots.empty()) __builtin_trap();
  if (!(scenario.rate >= 1 && scenario.rate <= 1000)) __builtin_trap();
  for (const auto& step : scenario.steps) {
    if (!(step.at >= 0) || (step.set.empty() && !step.click)) __builtin_trap();
  }
  for (const auto& expectation : scenario.expectations) {
    if (!(expectation.at >= 0) || !(expectation.tolerance >= 0) || expectation.gauge.place < 1) __builtin_trap();
    const bool key_events = expectation.kind == bench::flights::ExpectedKind::key_events;
    if (key_events == (expectation.element != 0)) __builtin_trap();
    if (key_events && expectation.key_events.empty()) __builtin_trap();
  }
  for (const auto& snapshot : scenario.snapshots) {
    if (snapshot.tolerance < 0 || snapshot.tolerance > 255 || snapshot.golden.extension() != ".png") __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    check_accepted(bench::flights::read_scenario(text, "fuzz.json"));
  } catch (const bench::flights::ScenarioError& error) {
    if (std::string_view(error.what()).substr(0, 10) != "fuzz.json:") __builtin_trap();
  }
  const std::vector<std::vector<std::string>> paths{{}, {"expect", "0", "at"}, {"steps", "1", "set", "0x3D"}, {"a"}};
  for (const auto& path : paths) {
    for (bool key : {false, true}) {
      const bench::flights::TextPlace place = bench::flights::place_in_json(text, path, key);
      if (place.line < 1 || place.column < 1 || static_cast<size_t>(place.line + place.column) > size + 2)
        __builtin_trap();
    }
  }
  return 0;
}
