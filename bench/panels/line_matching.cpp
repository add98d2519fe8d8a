#include "panels/line_matching.h"

#include <algorithm>
#include <cstdint>

namespace bench::panels {
namespace {

// Past this many cells between the first and the last difference, a diff
// shows the whole stretch as removed and added rather than search for the
// lines the two have in common (two unrelated files, not an edit).
constexpr size_t largest_table = size_t{1} << 22;

}  // namespace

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

std::vector<LineStep> steps_between(const std::vector<std::string_view>& before,
                                    const std::vector<std::string_view>& after) {
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  const size_t n = before.size() - head - tail;
  const size_t m = after.size() - head - tail;
  std::vector<LineStep> steps(head, LineStep::same);
  if ((n + 1) * (m + 1) > largest_table) {
    steps.insert(steps.end(), n, LineStep::removed);
    steps.insert(steps.end(), m, LineStep::added);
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
        steps.push_back(LineStep::same);
        ++i, ++j;
      } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
        steps.push_back(LineStep::removed);
        ++i;
      } else {
        steps.push_back(LineStep::added);
        ++j;
      }
    }
  }
  steps.insert(steps.end(), tail, LineStep::same);
  return steps;
}

}  // namespace bench::panels
