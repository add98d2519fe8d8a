// Two texts taken as lines of bytes, and the lines they have in common: the
// ground of a diff and of an edit replayed on a text that changed.
#pragma once

#include <string_view>
#include <vector>

namespace bench::panels {

// Lines with their line ends: "a\r\n" and "a\n" differ, and so do "a\n" and
// a last "a" without one.
std::vector<std::string_view> lines_of(std::string_view text);

enum class LineStep : char { same = ' ', removed = '-', added = '+' };

// The steps from `before` to `after` that keep the most lines in common.
std::vector<LineStep> steps_between(const std::vector<std::string_view>& before,
                                    const std::vector<std::string_view>& after);

}  // namespace bench::panels
