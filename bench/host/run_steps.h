// The steps of a scripted run, as `gauge-bench run` takes them on its command
// line, and the reading of each step's argument.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "host/module_session.h"
#include "model/gauge_model.h"

namespace bench::host {

// An argument the bench cannot read; the message says which and why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SetToken {  // --set TOKEN=VALUE
  uint32_t token = 0;
  double value = 0;
};
struct RunFrames {  // --frames N
  int count = 0;
};
struct Click {  // --click X,Y
  model::Point point;
};
struct AddInstance {};   // --add-instance
struct KillInstance {};  // --kill-instance

using RunStep = std::variant<SetToken, RunFrames, Click, AddInstance, KillInstance>;

// A token as the user names it: hexadecimal with "0x" (0x3D), decimal (61),
// or its catalogue name (airspeed); nothing when it is none of these.
std::optional<uint32_t> token_number(std::string_view text);

// TOKEN as token_number reads it; VALUE is a decimal number or "nan", "inf", "-inf".
SetToken parse_setting(std::string_view text);
RunFrames parse_frame_count(std::string_view text);  // 0 or more
Click parse_click(std::string_view text);            // "X,Y", whole numbers

// Performs `step`. A step that finds no live instance to act on (frames, a
// click, a kill) does nothing, and the returned note says so.
std::optional<std::string> perform(ModuleSession& session, const RunStep& step);

}  // namespace bench::host
