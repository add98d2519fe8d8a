/*
 * Runs a gauge through a range of one token and records what its elements show at each value.
 * sweep_token works out the values, readies the session and takes one sample per value; only then
 * does find_coarse_steps move the token again, so the samples come from a single pass in order.
 * values_change and element_changes need no session, just the finished samples. An element's index
 * is also its position in Sweep::elements, which find_coarse_steps relies on for its own vectors.
 */
#include "flights/token_sweep.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "host/token_catalogue.h"
#include "model/same_value.h"

namespace bench::flights {

// From 350 to 10 the difference is -340, which gains 360 and gives 20; from 10 to 350 it gives
// -20. A half turn comes out as 180 either way, since -180 is shifted too.
double short_turn(double from, double to) {
  double difference = std::fmod(to - from, 360.0);
  if (difference > 180) difference -= 360;
  if (difference <= -180) difference += 360;
  return difference;
}

std::vector<double> sweep_values(double from, double to, int steps) {
  if (steps < 1) throw std::invalid_argument("a sweep needs at least 1 step");
  if (!std::isfinite(from) || !std::isfinite(to)) throw std::invalid_argument("a sweep's ends must be finite numbers");
  std::vector<double> values;
  values.reserve(static_cast<size_t>(steps) + 1);
  // Each value from the ends, not by adding up steps, so the last is exactly `to`.
  for (int step = 0; step <= steps; ++step) values.push_back(from + (to - from) * step / steps);
  return values;
}

namespace {

// Finer steps through one interval of the sweep: each turns a needle a
// sixteenth of what the interval does, far less than half a revolution for
// any needle a sweep of a few hundred steps can follow at all.
constexpr int fine_steps = 16;

// Adds up the short turns between fine steps to get the real turn over an interval: 270 degrees
// becomes sixteen turns of about 17, where the two ends alone would show -90.
std::vector<CoarseStep> find_coarse_steps(host::ModuleSession& session, render::GaugeRenderer& renderer, const Sweep& sweep) {
  const SweepOptions& options = sweep.options;
  const size_t intervals = sweep.token_values.size() - 1;
  // In rising order, so unique drops all repeats: one interval gives 0, 0, 0 and leaves 0; two
  // give 0, 1, 1 and leave 0, 1.
  std::vector<size_t> probed{0, intervals / 2, intervals - 1};
  probed.erase(std::unique(probed.begin(), probed.end()), probed.end());
  std::vector<double> largest(sweep.elements.size(), 0.0);
  for (size_t interval : probed) {
    const double from = sweep.token_values[interval], to = sweep.token_values[interval + 1];
    // Empty again for each interval, so that the jump from the interval probed before is not
    // counted as a turn.
    std::vector<std::optional<double>> last(sweep.elements.size());
    std::vector<double> turned(sweep.elements.size(), 0.0);
    for (int step = 0; step <= fine_steps; ++step) {
      session.set_token(options.token, from + (to - from) * step / fine_steps);
      session.run_frames(options.frames_per_step);
      const std::vector<render::Placement> placements = renderer.place(session.last_frame());
      for (const SweptElement& element : sweep.elements) {
        if (element.kind != model::ElementKind::needle) continue;
        const std::optional<double> angle = placements.at(element.index).angle;
        // The sum is signed: a needle that swings out and back counts with its net turn. A frame
        // without an angle empties `last`, so no turn is counted across the gap.
        if (angle && last[element.index]) turned[element.index] += short_turn(*last[element.index], *angle);
        last[element.index] = angle;
      }
    }
    for (size_t element = 0; element < turned.size(); ++element)
      largest[element] = std::max(largest[element], std::abs(turned[element]));
  }
  std::vector<CoarseStep> coarse;
  for (size_t element = 0; element < largest.size(); ++element) {
    if (largest[element] <= 180) continue;
    // With 100 steps and a turn of 270 degrees, 100 * 270 / 90 asks for 300 steps: three in place
    // of each one, 90 degrees apiece.
    coarse.push_back({.element = element,
                      .degrees = largest[element],
                      .steps_needed = static_cast<int>(std::ceil(options.steps * largest[element] / 90))});
  }
  return coarse;
}

}  // namespace

Sweep sweep_token(host::ModuleSession& session, render::GaugeRenderer& renderer, const SweepOptions& options) {
  // A bad range throws here, before the session is touched.
  Sweep sweep{.options = options, .token_values = sweep_values(options.from, options.to, options.steps)};
  const auto& elements = session.description().elements;
  for (size_t index = 0; index < elements.size(); ++index) {
    sweep.elements.push_back({.index = index, .kind = elements[index].kind});
    sweep.elements.back().samples.reserve(sweep.token_values.size());
  }
  if (options.powered) session.set_token(host::power_token, 1.0);
  for (const host::SetToken& setting : options.settings) session.set_token(setting.token, setting.value);
  session.add_instance();
  session.run_frames(1);

  const int total = static_cast<int>(sweep.token_values.size());
  for (int done = 0; done < total; ++done) {
    session.set_token(options.token, sweep.token_values[done]);
    session.run_frames(options.frames_per_step);
    const auto& frame = session.last_frame();
    const std::vector<render::Placement> placements = renderer.place(frame);
    for (SweptElement& element : sweep.elements) {
      // A frame with fewer entries than the gauge has elements gives an empty list of values; a
      // missing placement throws std::out_of_range instead.
      element.samples.push_back({.values = element.index < frame.size() ? frame[element.index].values
                                                                         : std::vector<double>{},
                                 .placement = placements.at(element.index)});
    }
    // The last call reports total of total, yet up to 51 finer steps (three intervals of 17) still
    // follow.
    options.progress(done + 1, total);
  }
  sweep.coarse_steps = find_coarse_steps(session, renderer, sweep);
  return sweep;
}

namespace {

// Lists of different lengths are unequal.
bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), model::same_value);
}

bool same_placement(const render::Placement& a, const render::Placement& b) {
  return a.drawn == b.drawn && a.angle == b.angle && a.picture == b.picture && a.shift_x == b.shift_x &&
         a.shift_y == b.shift_y && a.rotation == b.rotation && a.image_flags == b.image_flags && a.text == b.text;
}

}  // namespace

// Comparing with the first sample is enough: if none differs from it, the values never changed.
// Without samples the lambda never runs, so front() is not reached.
bool values_change(const SweptElement& element) {
  return std::any_of(element.samples.begin(), element.samples.end(), [&](const SweepSample& sample) {
    return !same_values(sample.values, element.samples.front().values);
  });
}

bool element_changes(const SweptElement& element) {
  return values_change(element) ||
         std::any_of(element.samples.begin(), element.samples.end(), [&](const SweepSample& sample) {
           return !same_placement(sample.placement, element.samples.front().placement);
         });
}

}  // namespace bench::flights
