// What a gauge reads and what each token moves, found from the outside, for
// any module and through any backend: the tokens are those the module looks up
// in one frame, and each token's elements are those whose values change while
// that token alone sweeps a spread of values.
//
// The sweep starts from the panel's cruise state (power on, every reading in
// the middle of its dial, every warning off), so a dependence hidden behind
// a gate is found when the cruise state opens the gate (power), and missed
// when it needs another token's unusual value too. Each value is held for
// `frames_per_value` frames, so a change that takes longer to show (a light
// with a longer debounce) is missed, and so is one that shows only at values
// the spread does not try. An element that changes with no token changing is
// never said to move with one.
#pragma once

#include <cstdint>
#include <vector>

#include "module_session.h"

namespace bench {

struct RefreshedToken {
  uint32_t token = 0;
  std::vector<size_t> moves;  // indexes of the elements it moves, from 0, in chain order
  bool operator==(const RefreshedToken&) const = default;
};

struct ProbeOptions {
  int frames_per_value = 30;  // longer than the annunciator's 20-evaluation debounce
};

// The tokens the module looks up in one frame of one instance, in the order it
// looks them up (the refresh list, a token listed twice standing twice), each
// with the elements it moves. Adds an instance when none lives; runs many
// frames; leaves the tokens in the cruise state.
std::vector<RefreshedToken> probe_tokens(ModuleSession& session, const ProbeOptions& options = {});

// The values a token is swept through, its baseline value left out: across
// and beyond its catalogue range, and around 0 and 1, where switches and
// truncation act; a spread of magnitudes for a token the catalogue does not know.
std::vector<double> probe_values(uint32_t token, double baseline);

}  // namespace bench
