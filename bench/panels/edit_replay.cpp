#include "panels/edit_replay.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "model/printable.h"
#include "panels/line_matching.h"
#include "panels/panel_edits.h"
#include "panels/panel_reader.h"

namespace bench::panels {
namespace {

// Lines [first, end) of the text an edit was made on, and what now stands
// there: the lines an edit wrote, or the lines the other text holds.
struct Stretch {
  size_t first = 0;
  size_t end = 0;
  std::vector<std::string_view> lines;
  size_t other_first = 0;  // where the other text's lines start, from 0
};

// The stretches where `to` differs from `from`, and for each line of `from`
// that `to` keeps, its index in `to` (npos for a line `to` does not keep;
// one more entry for the end of the text).
struct LineChanges {
  std::vector<Stretch> stretches;
  std::vector<size_t> kept_at;
};

LineChanges changes_between(const std::vector<std::string_view>& from, const std::vector<std::string_view>& to) {
  LineChanges changes;
  changes.kept_at.assign(from.size() + 1, std::string_view::npos);
  size_t i = 0, j = 0;
  std::optional<Stretch> open;
  const auto close = [&] {
    if (!open) return;
    open->end = i;
    changes.stretches.push_back(std::move(*open));
    open.reset();
  };
  for (const LineStep step : steps_between(from, to)) {
    if (step == LineStep::same) {
      close();
      changes.kept_at[i++] = j++;
      continue;
    }
    if (!open) open = Stretch{.first = i, .other_first = j};
    if (step == LineStep::removed) ++i;
    else open->lines.push_back(to[j++]);
  }
  close();
  changes.kept_at[from.size()] = to.size();
  return changes;
}

// Stretches the edit cannot both keep without deciding between them: lines
// both rewrite, lines both add at one place, or lines one adds inside, or at
// the edge of, a run the other replaces with more or fewer lines. Lines added
// beside a line rewritten one for one are kept with it; the reading checks
// below catch a renumbering that would then leave a gap.
bool adds_into(const Stretch& adding, const Stretch& other) {
  const size_t at = adding.first;
  if (other.first == other.end) return other.first == at;
  const bool one_for_one = other.lines.size() == other.end - other.first;
  return (other.first < at && at < other.end) || (!one_for_one && other.first <= at && at <= other.end);
}

bool meet(const Stretch& a, const Stretch& b) {
  if (a.first == a.end) return adds_into(a, b);
  if (b.first == b.end) return adds_into(b, a);
  return a.first < b.end && b.first < a.end;
}

// A line quoted in a message: without its line end, every byte outside
// printable ASCII as \xNN, a long one cut short.
std::string quoted(std::string_view line) {
  constexpr size_t longest_quoted = 100;
  while (line.ends_with('\n') || line.ends_with('\r')) line.remove_suffix(1);
  const bool cut = line.size() > longest_quoted;
  return fmt::format("\"{}{}\"", bench::model::printable(line.substr(0, longest_quoted)), cut ? "..." : "");
}

// "the edit that writes "gauge03=…"", or that removes a line: what the designer did.
std::string edit_named(const std::vector<Stretch>& rewrites, const std::vector<std::string_view>& before) {
  for (const Stretch& rewrite : rewrites) {
    if (!rewrite.lines.empty())
      return fmt::format("the edit that writes {}", quoted(rewrite.lines.front()));
  }
  return fmt::format("the edit that removes {}", quoted(before[rewrites.front().first]));
}

// Gauges per window, as the reader reads `text`.
std::vector<long> gauge_counts(std::string_view text) {
  std::vector<long> counts;
  for (const PanelWindow& window : read_panel(text, "panel.cfg").windows)
    counts.push_back(static_cast<long>(window.gauges.size()));
  return counts;
}

// Throws when `result` does not read as the edit read: as many windows and
// gauges more or fewer than `onto` as `after` has than `before`. A renumbering
// made again beside a gauge added on disk would otherwise leave a gap, and the
// reader stops at a gap.
void check_reads_alike(std::string_view before, std::string_view after, std::string_view onto,
                       std::string_view result, const std::string& edit) {
  std::vector<long> got;
  try {
    got = gauge_counts(result);
  } catch (const PanelFileError& error) {
    throw PanelEditError(fmt::format("{} is left out: on the file as it is now it reads as {}", edit, error.what()));
  }
  const std::vector<long> was = gauge_counts(before), made = gauge_counts(after), base = gauge_counts(onto);
  std::vector<long> wanted = base;
  if (made.size() == was.size() && base.size() == got.size()) {
    for (size_t window = 0; window < std::min(was.size(), wanted.size()); ++window)
      wanted[window] += made[window] - was[window];
  } else if (base.size() + made.size() != got.size() + was.size()) {
    throw PanelEditError(fmt::format("{} is left out: on the file as it is now it would read {} windows, not {}", edit,
                                     got.size(),
                                     static_cast<long>(base.size() + made.size()) - static_cast<long>(was.size())));
  } else {
    return;  // a window added or removed: the windows' own lines were checked
  }
  for (size_t window = 0; window < wanted.size(); ++window) {
    if (got[window] != wanted[window])
      throw PanelEditError(fmt::format(
          "{} is left out: on the file as it is now window {:02} would read {} gauges, not {} (a gap or a "
          "repeat in their numbers)",
          edit, window, got[window], wanted[window]));
  }
}

// Where `rewrite` starts in the text replayed on: at the line it found
// there, or, for lines added before a line rewritten one for one on disk,
// before what now stands in its place.
size_t place_in_onto(const Stretch& rewrite, const LineChanges& on_disk, const std::string& edit) {
  if (const size_t kept = on_disk.kept_at[rewrite.first]; kept != std::string_view::npos) return kept;
  const auto rewritten = std::ranges::find_if(on_disk.stretches, [&](const Stretch& other) {
    return rewrite.first == rewrite.end && other.first == rewrite.first;
  });
  // meet() leaves out every other edit whose place changed on disk.
  if (rewritten == on_disk.stretches.end())
    throw PanelEditError(fmt::format("{} is left out: the lines where it stood changed on disk", edit));
  return rewritten->other_first;
}

}  // namespace

std::string replay_edit(std::string_view before_text, std::string_view after_text, std::string_view onto_text) {
  if (before_text == after_text) return std::string(onto_text);
  const std::vector<std::string_view> before = lines_of(before_text);
  const std::vector<std::string_view> onto = lines_of(onto_text);
  const std::vector<Stretch> rewrites = changes_between(before, lines_of(after_text)).stretches;
  const LineChanges on_disk = changes_between(before, onto);
  const std::string edit = edit_named(rewrites, before);

  for (const Stretch& rewrite : rewrites) {
    const auto changed = std::ranges::find_if(on_disk.stretches, [&](const Stretch& other) { return meet(rewrite, other); });
    if (changed == on_disk.stretches.end()) continue;
    const size_t line = changed->other_first + 1;
    if (rewrite.first < rewrite.end)
      throw PanelEditError(
          fmt::format("the edit of {} is left out: line {} changed on disk", quoted(before[rewrite.first]), line));
    throw PanelEditError(
        fmt::format("{} is left out: lines were added or changed on disk where it adds its own, at line {}", edit, line));
  }

  // Each rewrite stands where the lines it found stand in `onto`; none of
  // them changed there, so they follow one another as they did.
  std::string result;
  size_t next = 0;  // the next line of `onto` to copy
  for (const Stretch& rewrite : rewrites) {
    const size_t at = place_in_onto(rewrite, on_disk, edit);
    for (; next < at; ++next) result += onto[next];
    for (const std::string_view line : rewrite.lines) result += line;
    next += rewrite.end - rewrite.first;
  }
  for (; next < onto.size(); ++next) result += onto[next];
  check_reads_alike(before_text, after_text, onto_text, result, edit);
  return result;
}

ReplayedEdits replay_edits(std::span<const std::string> steps, std::string_view onto) {
  ReplayedEdits replayed{.texts = {std::string(onto)}};
  for (size_t step = 1; step < steps.size(); ++step) {
    try {
      std::string text = replay_edit(steps[step - 1], steps[step], replayed.texts.back());
      if (text != replayed.texts.back()) replayed.texts.push_back(std::move(text));
    } catch (const PanelEditError& left_out) {
      replayed.left_out.push_back(left_out.what());
    }
  }
  return replayed;
}

}  // namespace bench::panels
