/*
 * Checks the boxes of laid-out gauges against their window and against each other, and gathers the
 * findings as warnings tied to lines of the panel file. The work is done on plain LaidOutWindow
 * values; the overload for a LivePanel only copies the panel's present state into them and passes
 * them on. Warnings are collected window by window and sorted by line within each.
 */
#include "running/panel_warnings.h"

#include <fmt/format.h>

#include <algorithm>

#include "panels/panel_reader.h"

namespace bench::running {
namespace {

// How far two boxes overlap along both axes, in pixels; 0 or less when they do not.
int overlap(const model::Box& a, const model::Box& b) {
  // Boxes at x 0 and x 90, each 100 wide, give min(100, 190) - max(0, 90) = 10. A gap between them
  // comes out negative.
  const int across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const int down = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  // The smaller of the two, so a result above 0 means the boxes meet along both axes.
  return std::min(across, down);
}

// Touching edges count as inside, so two equal boxes are each inside the other.
bool inside(const model::Box& inner, const model::Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

std::string gauge_name(const panels::GaugePlace& place) {
  return fmt::format("gauge{:02} {}!{}", place.number, panels::printable(place.module), panels::printable(place.gauge));
}

std::string box_text(const model::Box& box) {
  return fmt::format("at {},{} size {}x{}", box.x, box.y, box.width, box.height);
}

void window_warnings(const LaidOutWindow& laid_out, std::vector<PanelWarning>& warnings) {
  const int window = laid_out.window->number;
  const auto warn = [&](const panels::GaugePlace& place, std::string message) {
    warnings.push_back({window, place.number, place.line, std::move(message)});
  };
  for (const panels::RepeatedGauge& repeated : laid_out.window->repeated_gauges) {
    warnings.push_back({window, repeated.number, repeated.line,
                        fmt::format("a second gauge{:02} in Window{:02} (the first at line {}); this line is not "
                                    "drawn",
                                    repeated.number, window, repeated.first_line)});
  }
  const model::Box whole_window{0, 0, laid_out.design.width, laid_out.design.height};
  for (size_t i = 0; i < laid_out.gauges.size(); ++i) {
    const LaidOutGauge& gauge = laid_out.gauges[i];
    // No skip after this: a gauge that was not found but has a known size is still checked for its
    // position.
    if (!gauge.problem.empty()) warn(*gauge.place, fmt::format("{}: {}", gauge_name(*gauge.place), gauge.problem));
    if (!gauge.box) continue;
    const model::Box& box = *gauge.box;
    // The tests use the visible part, while the messages give the whole box, so the numbers in a
    // message can look further out than the part that was judged.
    const model::Box shown = gauge.visible.value_or(box);
    // In a window 640 wide, a gauge starting at x 640 overlaps it by 0 and is wholly outside; one
    // starting at 639 is partly outside.
    if (overlap(shown, whole_window) <= 0) {
      warn(*gauge.place, fmt::format("{} {} lies wholly outside its window ({}x{}): it is never seen",
                                     gauge_name(*gauge.place), box_text(box), laid_out.design.width,
                                     laid_out.design.height));
    } else if (!inside(shown, whole_window)) {
      warn(*gauge.place, fmt::format("{} {} lies partly outside its window ({}x{})", gauge_name(*gauge.place),
                                     box_text(box), laid_out.design.width, laid_out.design.height));
    }
    // Looking only at earlier gauges reports each pair once, on the gauge that comes later in the
    // list.
    for (size_t k = 0; k < i; ++k) {
      const LaidOutGauge& earlier = laid_out.gauges[k];
      if (!earlier.box) continue;
      const model::Box earlier_shown = earlier.visible.value_or(*earlier.box);
      if (overlap(shown, earlier_shown) <= 1 || inside(shown, earlier_shown) || inside(earlier_shown, shown)) continue;
      warn(*gauge.place, fmt::format("{} {} overlaps {} (line {}) {}", gauge_name(*gauge.place), box_text(box),
                                     gauge_name(*earlier.place), earlier.place->line, box_text(*earlier.box)));
    }
  }
}

}  // namespace

std::vector<PanelWarning> panel_warnings(std::span<const LaidOutWindow> windows) {
  std::vector<PanelWarning> warnings;
  for (const LaidOutWindow& window : windows) {
    // Marks where this window's warnings begin, so the sort leaves those of earlier windows in
    // place. It is stable: several warnings on one line keep the order in which they were found.
    const size_t first = warnings.size();
    window_warnings(window, warnings);
    std::stable_sort(warnings.begin() + static_cast<std::ptrdiff_t>(first), warnings.end(),
                     [](const PanelWarning& a, const PanelWarning& b) { return a.line < b.line; });
  }
  return warnings;
}

std::vector<PanelWarning> panel_warnings(const LivePanel& panel) {
  std::vector<LaidOutWindow> windows;
  // One entry per live window in the same order, because place.window is used below as an index
  // into this vector.
  for (const LiveWindow& window : panel.windows()) windows.push_back({window.window, window.design, {}});
  for (const LivePlace& place : panel.places()) {
    const panels::GaugePlace& line = *place.place;
    // A place that is not shown still has a usable box when its line gives both sizes; otherwise
    // it gets none and its position is not checked.
    const bool sized = place.shown() || (line.width && line.height);
    // The problem is passed on only when the place has no module; with one, its text is dropped
    // here.
    windows[place.window].gauges.push_back({&line, sized ? std::optional(place.box()) : std::nullopt,
                                            sized ? std::optional(place.visible_box()) : std::nullopt,
                                            place.module ? std::string() : place.problem});
  }
  return panel_warnings(windows);
}

std::string warning_line(std::string_view file_name, const PanelWarning& warning) {
  return fmt::format("{}:{}: warning: {}", file_name, warning.line, warning.message);
}

}  // namespace bench::running
