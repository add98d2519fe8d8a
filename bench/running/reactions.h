// What the bench does with a module's key event, as the simulator would: a
// small table read from JSON (reactions.json beside this file is the
// default, built into the executable; `serve`, `replay` and `check` take
// `--reactions FILE` for another). Each
// entry names an event and what it does to the panel's tokens:
//
//   {"reactions": [
//     {"event": "0x10030", "name": "baro_knob", "description": "...",
//      "step": {"token": "0x4C", "by": 0.01}},
//     {"event": "0x101A6", "name": "fuel_selector_rear", "description": "..."}]}
//
// "step" adds `by` to the token, wrapping within its catalogue range (past
// the top it starts again at the bottom, and the other way; from outside the
// range it starts at the end it steps from); "set" gives it
// {"token": ..., "value": ...}; neither: the event is logged by its name and
// sets nothing. Tokens are written as the HTTP API takes them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/run_steps.h"

namespace bench::running {

class ReactionsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Reaction {
  uint32_t event = 0;
  std::string name;
  std::string description;
  enum class Kind { none, step, set } kind = Kind::none;
  uint32_t token = 0;
  double amount = 0;  // the step, or the value set
  double low = 0;     // a step's range, from the catalogue
  double high = 0;

  // The token's new value, from its current one; nothing for Kind::none.
  std::optional<host::SetToken> apply(double current) const;
};

using ReactionTable = std::map<uint32_t, Reaction>;

// What `event` does to `tokens` (the panel's, as they stand): the token to
// set, or nothing when the table has no reaction for it or it sets nothing.
// An unset token counts as 0.
std::optional<host::SetToken> reaction_to(const ReactionTable& table, const model::KeyEvent& event,
                                    const std::map<uint32_t, double>& tokens);

// Throws ReactionsError naming `source` (a file name), and the line and
// column, or the entry and field, that is wrong.
ReactionTable read_reactions(std::string_view text, const std::string& source);

}  // namespace bench::running
