#include "unified_diff.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bench::panels {
namespace {

constexpr size_t context = 3;
// Past this many cells between the first and the last difference, a diff
// shows the whole stretch as removed and added rather than search for the
// lines the two have in common (two unrelated files, not an edit).
constexpr size_t largest_table = size_t{1} << 22;

// Lines with their line ends: "a\r\n" and "a\n" differ, and so do "a\n" and
// a last "a" without one.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

enum class Step : char { same = ' ', removed = '-', added = '+' };

// The steps from `before` to `after` that keep the most lines in common.
std::vector<Step> steps_between(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after) {
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  const size_t n = before.size() - head - tail;
  const size_t m = after.size() - head - tail;
  std::vector<Step> steps(head, Step::same);
  if ((n + 1) * (m + 1) > largest_table) {
    steps.insert(steps.end(), n, Step::removed);
    steps.insert(steps.end(), m, Step::added);
  } else {
    // common[i][j]: the longest common run of lines of before[i..] and after[j..], within the stretch.
    std::vector<uint32_t> common((n + 1) * (m + 1), 0);
    const auto at = [&](size_t i, size_t j) -> uint32_t& { return common[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;) {
      for (size_t j = m; j-- > 0;) {
        at(i, j) = before[head + i] == after[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && before[head + i] == after[head + j]) {
        steps.push_back(Step::same);
        ++i, ++j;
      } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
        steps.push_back(Step::removed);
        ++i;
      } else {
        steps.push_back(Step::added);
        ++j;
      }
    }
  }
  steps.insert(steps.end(), tail, Step::same);
  return steps;
}

// "-3,2" for two lines from line 3; "-3" for one; "-2,0" for none after line 2.
std::string range(size_t first, size_t count) {
  if (count == 1) return fmt::format("{}", first + 1);
  return fmt::format("{},{}", count == 0 ? first : first + 1, count);
}

void append_line(std::string& diff, Step step, std::string_view line) {
  diff += static_cast<char>(step);
  diff += line;
  if (!line.ends_with('\n')) diff += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string unified_diff(std::string_view before_text, std::string_view after_text, std::string_view file_name) {
  if (before_text == after_text) return "";
  const std::vector<std::string_view> before = lines_of(before_text);
  const std::vector<std::string_view> after = lines_of(after_text);
  const std::vector<Step> steps = steps_between(before, after);

  std::string diff = fmt::format("--- a/{}\n+++ b/{}\n", file_name, file_name);
  size_t step = 0;
  size_t line_before = 0, line_after = 0;  // the lines `step` stands at
  while (step < steps.size()) {
    // The next hunk: from `context` lines before a change to `context` lines
    // after the last change that follows within twice that.
    size_t change = step;
    while (change < steps.size() && steps[change] == Step::same) ++change;
    if (change == steps.size()) break;
    const size_t start = change - std::min(context, change - step);
    size_t end = change + 1;  // past the hunk's last change
    for (size_t scan = end; scan < steps.size();) {
      size_t same_end = scan;
      while (same_end < steps.size() && steps[same_end] == Step::same) ++same_end;
      if (same_end == steps.size() || same_end - scan > 2 * context) break;
      while (same_end < steps.size() && steps[same_end] != Step::same) ++same_end;
      end = scan = same_end;
    }
    end = std::min(steps.size(), end + context);

    for (; step < start; ++step) ++line_before, ++line_after;
    size_t count_before = 0, count_after = 0;
    for (size_t index = start; index < end; ++index) {
      count_before += steps[index] != Step::added;
      count_after += steps[index] != Step::removed;
    }
    diff += fmt::format("@@ -{} +{} @@\n", range(line_before, count_before), range(line_after, count_after));
    while (step < end) {
      if (steps[step] == Step::same) {
        append_line(diff, Step::same, before[line_before]);
        ++line_before, ++line_after, ++step;
        continue;
      }
      // A run of changes: what went, then what came, as diff -u shows them.
      size_t run_end = step;
      while (run_end < end && steps[run_end] != Step::same) ++run_end;
      for (size_t index = step; index < run_end; ++index) {
        if (steps[index] == Step::removed) append_line(diff, Step::removed, before[line_before++]);
      }
      for (size_t index = step; index < run_end; ++index) {
        if (steps[index] == Step::added) append_line(diff, Step::added, after[line_after++]);
      }
      step = run_end;
    }
  }
  return diff;
}

}  // namespace bench::panels
