// What an edit changed in a text file, as `diff -u` shows it.
#pragma once

#include <string>
#include <string_view>

namespace bench::panels {

// A unified diff of two texts taken as lines of bytes ("--- a/NAME",
// "+++ b/NAME", hunks with three lines of context); "" when they are equal.
// Each line is shown with its own line end, so a line whose CR LF became LF is
// a changed line; a last line without a newline is followed by
// "\ No newline at end of file". Bytes are shown as they are: a caller that
// shows the diff as UTF-8 converts it (windows1252.h).
std::string unified_diff(std::string_view before, std::string_view after, std::string_view file_name);

}  // namespace bench::panels
