#include "panels/unified_diff.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "panels/line_matching.h"

namespace bench::panels {
namespace {

constexpr size_t context = 3;

// "-3,2" for two lines from line 3; "-3" for one; "-2,0" for none after line 2.
std::string range(size_t first, size_t count) {
  if (count == 1) return fmt::format("{}", first + 1);
  return fmt::format("{},{}", count == 0 ? first : first + 1, count);
}

void append_line(std::string& diff, LineStep step, std::string_view line) {
  diff += static_cast<char>(step);
  diff += line;
  if (!line.ends_with('\n')) diff += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string unified_diff(std::string_view before_text, std::string_view after_text, std::string_view file_name) {
  if (before_text == after_text) return "";
  const std::vector<std::string_view> before = lines_of(before_text);
  const std::vector<std::string_view> after = lines_of(after_text);
  const std::vector<LineStep> steps = steps_between(before, after);

  std::string diff = fmt::format("--- a/{}\n+++ b/{}\n", file_name, file_name);
  size_t step = 0;
  size_t line_before = 0, line_after = 0;  // the lines `step` stands at
  while (step < steps.size()) {
    // The next hunk: from `context` lines before a change to `context` lines
    // after the last change that follows within twice that.
    size_t change = step;
    while (change < steps.size() && steps[change] == LineStep::same) ++change;
    if (change == steps.size()) break;
    const size_t start = change - std::min(context, change - step);
    size_t end = change + 1;  // past the hunk's last change
    for (size_t scan = end; scan < steps.size();) {
      size_t same_end = scan;
      while (same_end < steps.size() && steps[same_end] == LineStep::same) ++same_end;
      if (same_end == steps.size() || same_end - scan > 2 * context) break;
      while (same_end < steps.size() && steps[same_end] != LineStep::same) ++same_end;
      end = scan = same_end;
    }
    end = std::min(steps.size(), end + context);

    for (; step < start; ++step) ++line_before, ++line_after;
    size_t count_before = 0, count_after = 0;
    for (size_t index = start; index < end; ++index) {
      count_before += steps[index] != LineStep::added;
      count_after += steps[index] != LineStep::removed;
    }
    diff += fmt::format("@@ -{} +{} @@\n", range(line_before, count_before), range(line_after, count_after));
    while (step < end) {
      if (steps[step] == LineStep::same) {
        append_line(diff, LineStep::same, before[line_before]);
        ++line_before, ++line_after, ++step;
        continue;
      }
      // A run of changes: what went, then what came, as diff -u shows them.
      size_t run_end = step;
      while (run_end < end && steps[run_end] != LineStep::same) ++run_end;
      for (size_t index = step; index < run_end; ++index) {
        if (steps[index] == LineStep::removed) append_line(diff, LineStep::removed, before[line_before++]);
      }
      for (size_t index = step; index < run_end; ++index) {
        if (steps[index] == LineStep::added) append_line(diff, LineStep::added, after[line_after++]);
      }
      step = run_end;
    }
  }
  return diff;
}

}  // namespace bench::panels
