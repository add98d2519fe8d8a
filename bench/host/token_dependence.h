// What a gauge reads and what each token moves, found from the outside, for
// any module and through any backend: the tokens are those the module looks up
// in one frame, and each token's elements are those whose values change while
// that token alone sweeps a spread of values.
//
// The sweep starts from the panel's cruise state (power on, every reading in
// the middle of its dial, every warning off), so a dependence hidden behind
// a gate is found when the cruise state opens the gate (power), and missed
// when it needs another token's unusual value too. A token's values are tried
// one after the other in rising order, each for `frames_per_value` frames,
// before it goes back to its cruise value: a change that needs the token held
// beyond a threshold for longer (a debounced light) is found only when the
// values tried beyond it last that long together, and a change that shows
// only at values the spread does not try is missed. An element that changes
// while no token does is never said to move with one.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "host/module_session.h"

namespace bench::host {

struct RefreshedToken {
  uint32_t token = 0;
  std::vector<size_t> moves;  // indexes of the elements it moves, from 0, in chain order
  bool operator==(const RefreshedToken&) const = default;
};

struct ProbeOptions {
  int frames_per_value = 30;  // longer alone than the annunciator's 20-frame debounce
  // Asked before each value's frames: true ends the probe with ProbeGivenUp
  // (a server that stops does not wait for thousands of frames).
  std::function<bool()> given_up;
};

class ProbeGivenUp : public std::runtime_error {
 public:
  ProbeGivenUp() : std::runtime_error("the probe was given up before it was done") {}
};

// What one element follows around the state probed.
struct ElementCause {
  std::vector<uint32_t> tokens;  // in the order the module first looks them up
  bool changes_alone = false;    // it changes while every token stays as it is (time, its own count)
  bool operator==(const ElementCause&) const = default;
};

// The tokens the module looks up in one frame of one instance, in the order it
// looks them up (the refresh list, a token listed twice standing twice), each
// with the elements it moves. Adds an instance when none lives; runs many
// frames; leaves the tokens in the cruise state.
std::vector<RefreshedToken> probe_tokens(ModuleSession& session, const ProbeOptions& options = {});

// What each element follows, in chain order, around the tokens the session
// holds now. Adds an instance when none lives; runs many frames; leaves the
// tokens as they were.
std::vector<ElementCause> probe_causes(ModuleSession& session, const ProbeOptions& options = {});

}  // namespace bench::host
