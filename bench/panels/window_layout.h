// Where things go: a window's design space, a gauge's box in it, and the
// window's place on a screen, as the simulator lays a panel out.
#pragma once

#include <optional>
#include <string>

#include "model/gauge_model.h"
#include "panels/panel_model.h"

namespace bench::panels {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Screens narrower than this show a window's file= bitmap rather than its file_1024= one.
inline constexpr int wide_screen = 1024;

// The background a window shows: file_1024= unless file= is given and the
// screen is narrower than 1024 pixels; a window drawn at its design size (no
// screen) counts as wide. Empty when the window names none.
std::string background_file(const PanelWindow& window, std::optional<int> screen_width);

// The window's design space, in which one unit is one pixel of its picture:
// size_mm, a missing height following the background's aspect; without
// size_mm, the background's size. Nothing when neither gives a size.
std::optional<PixelSize> design_size(const PanelWindow& window, std::optional<PixelSize> background);

// The gauge's box in its window: at (x, y), its width and height as the line
// gives them; a missing one follows the aspect of `own` (the gauge's
// background), both missing are `own`'s.
model::Box gauge_box(const GaugePlace& place, PixelSize own);

// The window's place on `screen`. The main window's design space spans the
// screen; another window's share of the screen along each axis is its design
// size over the main window's, times window_size_ratio. window_size (fractions
// of the screen; a missing height keeps the design's aspect) overrides that
// size. window_pos (fractions; a missing y is 0) places the top-left corner;
// without it, `position` anchors the window: 0 top left, 1 top centre, 2 top
// right, 3 to 5 the middle row, 6 to 8 the bottom row.
model::Box screen_box(const PanelWindow& window, PixelSize design, PixelSize main_design, PixelSize screen);

}  // namespace bench::panels
