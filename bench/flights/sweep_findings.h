// What a sweep shows wrong with a needle, found from its angles alone:
//
// - jump: one step of the token turns the needle far more than the steps
//   around it: more than `jump_floor` degrees and more than `jump_factor`
//   times the median turn of those of the `jump_neighbours` steps on either
//   side that move it at all (so leaving a stop is measured against how the
//   needle moves, not against its rest; a needle that moves in one step
//   only has nothing to be measured against).
// - turns back: the needle turns against its overall direction (the sign of
//   its net turn over the sweep) by more than `still` degrees in a step,
//   though the token only ever moves one way.
// - no angle: the needle has a value but its calibration gives no angle for
//   it (a value that is not a number, a table that cannot place it), so it
//   is not drawn.
// - pinned: the token reaches the needle (its value changes somewhere in the
//   sweep) yet the angle stays within `still` degrees of where it is at an
//   end of the sweep for at least `pinned_points` values from that end: the
//   needle rests on a stop while the token moves on. When the angle never
//   moves at all over the sweep, the whole range is pinned.
// Consecutive steps with the same fault make one finding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "flights/token_sweep.h"

namespace bench::flights {

enum class FindingKind { jump, turns_back, no_angle, pinned };

std::string_view finding_name(FindingKind kind);  // "jump", "turns_back", "no_angle", "pinned"

struct SweepFinding {
  size_t element = 0;  // in chain order, from 0
  FindingKind kind = FindingKind::jump;
  size_t first = 0;  // the first and last token value (index into Sweep::token_values) it covers
  size_t last = 0;
  double degrees = 0;  // jump, turns back: the largest turn; pinned: the angle held
};

struct FindingLimits {
  double jump_factor = 4;
  double jump_floor = 5;  // degrees
  int jump_neighbours = 3;
  double still = 0.01;    // degrees
  int pinned_points = 3;  // two steps of the token
};

// The findings of every needle of the sweep, by element, then by position in
// the sweep; no jump or turn back for a needle whose steps are too coarse to
// follow (Sweep::coarse_steps).
std::vector<SweepFinding> find_needle_faults(const Sweep& sweep, const FindingLimits& limits = {});

// The findings of one needle, from its angles per token value (nothing where
// it gives none) and whether its value changes over the sweep.
std::vector<SweepFinding> find_needle_faults(size_t element, const std::vector<std::optional<double>>& angles,
                                             bool value_changes, const FindingLimits& limits = {});

}  // namespace bench::flights
