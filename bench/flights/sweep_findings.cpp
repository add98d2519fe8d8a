/*
 * Looks through the angles a needle took over a sweep and reports where it jumps, turns back, has
 * no angle or stays pinned at an end. The angles are first reduced to turns between neighbours, on
 * which jumps and turns back are judged; missing angles and pinned ends are judged on the angles
 * themselves. Each search appends to one list for a single element, which is then sorted by where
 * the findings start. Findings refer to values by index, and first and last are both included.
 */
#include "flights/sweep_findings.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace bench::flights {
namespace {

// Takes a copy because it sorts. The list must not be empty. An even count averages the middle
// two: 1, 2, 3, 10 gives 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Adds a finding over the values first to last, or widens the last one when
// it is of the same kind and ends where this one starts.
void add(std::vector<SweepFinding>& findings, size_t element, FindingKind kind, size_t first, size_t last,
         double degrees) {
  // Jumps over values 2 to 3 and 3 to 4 become one finding from 2 to 4. Only the latest finding is
  // looked at, so one kind must be added in rising order before the next begins. The element is
  // not compared: a list holds one element's findings.
  if (!findings.empty() && findings.back().kind == kind && findings.back().last == first) {
    findings.back().last = last;
    // Keeps the largest single turn with its sign, not the sum of the turns.
    if (std::abs(degrees) > std::abs(findings.back().degrees)) findings.back().degrees = degrees;
    return;
  }
  findings.push_back({element, kind, first, last, degrees});
}

// Turns between consecutive values; nothing where either gives no angle.
std::vector<std::optional<double>> turns_of(const std::vector<std::optional<double>>& angles) {
  std::vector<std::optional<double>> turns;
  for (size_t i = 1; i < angles.size(); ++i) {
    // Entry i is the turn from value i to value i + 1, so n angles give n - 1 turns, and findings
    // on turn i cover i to i + 1.
    turns.push_back(angles[i - 1] && angles[i] ? std::optional(short_turn(*angles[i - 1], *angles[i])) : std::nullopt);
  }
  return turns;
}

void find_jumps(std::vector<SweepFinding>& findings, size_t element, const std::vector<std::optional<double>>& turns,
                const FindingLimits& limits) {
  for (size_t i = 0; i < turns.size(); ++i) {
    if (!turns[i] || std::abs(*turns[i]) <= limits.jump_floor) continue;
    std::vector<double> around;
    const size_t reach = static_cast<size_t>(limits.jump_neighbours);
    // The window is cut off at both ends; the test before subtracting keeps the unsigned index
    // from wrapping below 0.
    for (size_t j = i >= reach ? i - reach : 0; j <= i + reach && j < turns.size(); ++j) {
      // Neighbours that hardly move are left out, since they would pull the median towards 0 and
      // make ordinary turns look like jumps.
      if (j != i && turns[j] && std::abs(*turns[j]) > limits.still) around.push_back(std::abs(*turns[j]));
    }
    // With neighbours of 2, 2, 3 and 2 degrees the median is 2, so at a factor of 5 a turn of 30
    // is a jump and one of 9 is not. A turn with no moving neighbours has nothing to be measured
    // against and is not reported.
    if (!around.empty() && std::abs(*turns[i]) > limits.jump_factor * median(around))
      add(findings, element, FindingKind::jump, i, i + 1, *turns[i]);
  }
}

void find_turns_back(std::vector<SweepFinding>& findings, size_t element,
                     const std::vector<std::optional<double>>& turns, const FindingLimits& limits) {
  double net = 0;
  for (const auto& step : turns) net += step.value_or(0);
  if (std::abs(net) <= limits.still) return;  // no overall direction to turn back from
  for (size_t i = 0; i < turns.size(); ++i) {
    // A negative product means the turn goes against the net direction: turns of 5, 5, -3 and 5
    // add up to 12, and the -3 is reported.
    if (turns[i] && *turns[i] * net < 0 && std::abs(*turns[i]) > limits.still)
      add(findings, element, FindingKind::turns_back, i, i + 1, *turns[i]);
  }
}

void find_no_angle(std::vector<SweepFinding>& findings, size_t element,
                   const std::vector<std::optional<double>>& angles) {
  for (size_t i = 0; i < angles.size(); ++i) {
    if (angles[i]) continue;
    // Here a run grows when the next index follows on, whereas add() joins findings that share a
    // value; a single missing angle has first equal to last.
    if (!findings.empty() && findings.back().kind == FindingKind::no_angle && findings.back().last + 1 == i) {
      findings.back().last = i;
    } else {
      findings.push_back({element, FindingKind::no_angle, i, i, 0});
    }
  }
}

// How many values from `start` on, stepping by `direction`, stay within
// `still` of the angle at `start`.
size_t held_from(const std::vector<std::optional<double>>& angles, size_t start, int direction, double still) {
  size_t held = 0;
  // Stepping down past 0 wraps to beyond the end, which ends the loop.
  for (size_t i = start; i < angles.size(); i += static_cast<size_t>(direction)) {
    // Compared with the angle at `start`, not with the previous one, so a slow drift ends the hold
    // once it adds up to more than `still`.
    if (!angles[i] || std::abs(short_turn(*angles[start], *angles[i])) > still) break;
    ++held;
  }
  return held;
}

void find_pinned(std::vector<SweepFinding>& findings, size_t element, const std::vector<std::optional<double>>& angles,
                 bool value_changes, const FindingLimits& limits) {
  // A needle is expected to move only if its value does, and a hold at an end can be measured only
  // if that end has an angle.
  if (!value_changes || angles.empty() || !angles.front() || !angles.back()) return;
  const size_t count = angles.size();
  const size_t minimum = static_cast<size_t>(limits.pinned_points);
  const size_t low = held_from(angles, 0, 1, limits.still);
  // Held over the whole sweep: one finding covers it, whatever the minimum, and returning here
  // avoids reporting it again from the high end.
  if (low == count) {
    findings.push_back({element, FindingKind::pinned, 0, count - 1, *angles.front()});
    return;
  }
  if (low >= minimum) findings.push_back({element, FindingKind::pinned, 0, low - 1, *angles.front()});
  const size_t high = held_from(angles, count - 1, -1, limits.still);
  // With 20 values and the last 5 held, this covers 15 to 19.
  if (high >= minimum) findings.push_back({element, FindingKind::pinned, count - high, count - 1, *angles.back()});
}

}  // namespace

std::string_view finding_name(FindingKind kind) {
  switch (kind) {
    case FindingKind::jump: return "jump";
    case FindingKind::turns_back: return "turns_back";
    case FindingKind::no_angle: return "no_angle";
    case FindingKind::pinned: return "pinned";
  }
  return "?";
}

std::vector<SweepFinding> find_needle_faults(size_t element, const std::vector<std::optional<double>>& angles,
                                             bool value_changes, const FindingLimits& limits) {
  std::vector<SweepFinding> findings;
  const auto turns = turns_of(angles);
  find_jumps(findings, element, turns, limits);
  find_turns_back(findings, element, turns, limits);
  find_no_angle(findings, element, angles);
  find_pinned(findings, element, angles, value_changes, limits);
  // The sort is stable, so findings starting at the same value keep the order of the searches
  // above: jump, turn back, no angle, pinned.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const SweepFinding& a, const SweepFinding& b) { return a.first < b.first; });
  return findings;
}

std::vector<SweepFinding> find_needle_faults(const Sweep& sweep, const FindingLimits& limits) {
  std::vector<SweepFinding> findings;
  for (const SweptElement& element : sweep.elements) {
    if (element.kind != model::ElementKind::needle || element.samples.empty()) continue;
    std::vector<std::optional<double>> angles;
    for (const SweepSample& sample : element.samples) angles.push_back(sample.placement.angle);
    // Too coarse a step shows turns the needle never made: its jumps and turns
    // back are not judged (Sweep::coarse_steps says so instead).
    const bool coarse = std::ranges::any_of(sweep.coarse_steps,
                                            [&](const CoarseStep& coarse) { return coarse.element == element.index; });
    // Coarse elements are still searched in full and filtered afterwards, so their missing angles
    // and pinned ends are reported.
    for (SweepFinding& finding : find_needle_faults(element.index, angles, values_change(element), limits)) {
      if (coarse && (finding.kind == FindingKind::jump || finding.kind == FindingKind::turns_back)) continue;
      findings.push_back(finding);
    }
  }
  return findings;
}

}  // namespace bench::flights
