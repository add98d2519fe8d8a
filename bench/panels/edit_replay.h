// Edits made on a panel file's text, made again on the file as it reads now
// that another program changed it. An edit is a rewrite of its own lines
// (panel_edits.h), so it can be made again wherever those lines are still as
// the edit found them; where they changed, the edit is left out and the
// reason names the line, and the edits after it are still made.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bench::panels {

// One edit, from `before` to `after`, made on `onto`. Throws PanelEditError
// when a line it rewrites is not in `onto` as the edit found it, or `onto`
// has lines added or changed where the edit adds its own, or when the result would not read as the edit did (its
// gauges numbered otherwise, or the reader refusing it).
std::string replay_edit(std::string_view before, std::string_view after, std::string_view onto);

struct ReplayedEdits {
  // `onto`, then the text after each edit that was made again, in turn.
  std::vector<std::string> texts;
  // Why each edit left out was, in their order.
  std::vector<std::string> left_out;
};

// `steps`: a text, then the text after each edit made on it in turn.
ReplayedEdits replay_edits(std::span<const std::string> steps, std::string_view onto);

}  // namespace bench::panels
