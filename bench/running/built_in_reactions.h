// The default reaction table (reactions.json beside this file), built into
// the executable: what `serve`, `replay` and `check` do with key events
// unless `--reactions FILE` gives another.
#pragma once

#include <string_view>

namespace bench::running {

std::string_view built_in_reactions();

}  // namespace bench::running
