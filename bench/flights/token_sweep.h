// A token swept across a range on one instance of a gauge: at each of its
// values, a frame run and every element's values and placement recorded, so
// that a designer sees how each element follows the token and where it
// misbehaves (sweep_findings.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/module_session.h"
#include "host/run_steps.h"
#include "render/element_placement.h"
#include "render/gauge_renderer.h"

namespace bench::flights {

struct SweepOptions {
  uint32_t token = 0;
  double from = 0;
  double to = 0;
  int steps = 100;                   // intervals: steps + 1 values, both ends included
  int frames_per_step = 1;           // more for elements that follow a token slowly (debounced lights)
  bool powered = true;               // power_available set to 1 before the settings
  std::vector<host::SetToken> settings;    // set after power, before the first frame
  std::function<void(int done, int total)> progress = [](int, int) {};  // after each value
};

// One element at one value of the token.
struct SweepSample {
  std::vector<double> values;  // its callbacks' values in that frame
  render::Placement placement;
};

struct SweptElement {
  size_t index = 0;  // in chain order, from 0
  model::ElementKind kind = model::ElementKind::static_image;
  std::vector<SweepSample> samples;  // one per token value
};

// A needle that turns more than half a revolution over one step of the
// sweep: the sweep sees only where it stands, and the short way round from
// one step to the next is then the wrong way, or too short (a multi-turn
// needle stepped coarsely looks like a sawtooth or stands still). Found by
// stepping finely through a few of the sweep's intervals after the sweep.
struct CoarseStep {
  size_t element = 0;    // in chain order, from 0
  double degrees = 0;    // the largest turn over one step the finer stepping found
  int steps_needed = 0;  // steps that give at most a quarter revolution each at that rate
};

struct Sweep {
  SweepOptions options;
  std::vector<double> token_values;  // from `from` to `to` in equal steps
  std::vector<SweptElement> elements;
  std::vector<CoarseStep> coarse_steps;  // by element
};

// The turn from one needle angle to the next, the short way round, in
// degrees: (-180, 180].
double short_turn(double from, double to);

// The token values a sweep visits. Throws std::invalid_argument when steps < 1
// or an end is not finite.
std::vector<double> sweep_values(double from, double to, int steps);

// Whether the element's callbacks' values differ anywhere over the sweep (a
// value that is not a number equals another that is not).
bool values_change(const SweptElement& element);
// Whether its values or where it is drawn differ anywhere over the sweep.
bool element_changes(const SweptElement& element);

// Adds an instance to `session`, sets power and the settings, runs the first
// frame (whose draw resets power_on, as every gauge's first draw does), then
// for each value: sets the token, runs the frames, records the last; then
// steps finely through the first, middle and last intervals for the needles
// that turn too far in a step (Sweep::coarse_steps). Kills nothing; the
// caller owns the session.
Sweep sweep_token(host::ModuleSession& session, render::GaugeRenderer& renderer, const SweepOptions& options);

}  // namespace bench::flights
