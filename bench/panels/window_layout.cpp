/*
 * Turns a panel window's settings into pixel sizes and positions, from the choice of background
 * file to the window's box on a screen. The functions keep no state; design_size yields the kind
 * of size that screen_box takes as `design`, and every proportional size goes through scaled.
 */
#include "panels/window_layout.h"

#include <algorithm>
#include <cmath>

namespace bench::panels {
namespace {

// `length` times `numerator` over `denominator`, rounded, at least 1.
int scaled(double length, double numerator, double denominator) {
  // Multiplying in double loses no fraction before the rounding: 100 x 3 / 8 is 37.5 and gives 38.
  // The denominator must not be 0.
  return std::max(1, static_cast<int>(std::lround(length * numerator / denominator)));
}

}  // namespace

std::string background_file(const PanelWindow& window, std::optional<int> screen_width) {
  const bool narrow = screen_width && *screen_width < wide_screen;
  // A narrow screen still gets file_1024 when `file` is empty.
  if (window.file_1024.empty() || (narrow && !window.file.empty())) return window.file;
  return window.file_1024;
}

std::optional<PixelSize> design_size(const PanelWindow& window, std::optional<PixelSize> background) {
  if (!window.size_mm) return background;
  const DesignSize& size = *window.size_mm;
  if (size.height) return PixelSize{size.width, *size.height};
  if (!background) return std::nullopt;
  // A width of 200 over a 400 x 300 background gives a height of 150.
  return PixelSize{size.width, scaled(size.width, background->height, background->width)};
}

model::Box gauge_box(const GaugePlace& place, PixelSize own) {
  const int width = place.width    ? *place.width
                    : place.height ? scaled(*place.height, own.width, own.height)
                                   : own.width;
  const int height = place.height  ? *place.height
                     : place.width ? scaled(*place.width, own.height, own.width)
                                   : own.height;
  return {place.x, place.y, width, height};
}

model::Box screen_box(const PanelWindow& window, PixelSize design, PixelSize main_design, PixelSize screen) {
  int width = 0;
  int height = 0;
  if (window.window_size) {
    width = scaled(screen.width, window.window_size->x, 1);
    height = window.window_size->y ? scaled(screen.height, *window.window_size->y, 1)
                                   : scaled(width, design.height, design.width);
  } else {
    // Each axis has its own quotient, so a screen of another aspect than the main window stretches
    // the picture.
    width = scaled(screen.width, design.width * window.window_size_ratio, main_design.width);
    height = scaled(screen.height, design.height * window.window_size_ratio, main_design.height);
  }
  if (window.window_pos) {
    return {static_cast<int32_t>(std::lround(window.window_pos->x * screen.width)),
            static_cast<int32_t>(std::lround(window.window_pos->y.value_or(0) * screen.height)), width, height};
  }
  // Position 5 is column 2, row 1: all the spare width lies to the left, half the spare height
  // above.
  const int column = window.position % 3;
  const int row = window.position / 3;
  return {column * (screen.width - width) / 2, row * (screen.height - height) / 2, width, height};
}

}  // namespace bench::panels
