// A PNG the bench wrote, read back for its pixels.
#pragma once

#include <filesystem>
#include <stdexcept>

#include "model/gauge_model.h"
#include "render/gauge_image.h"

namespace bench::testing {

inline render::GaugeImage read_png(const std::filesystem::path& path) {
  return render::GaugeImage::read_png(path);
}

// The smallest box holding every pixel of `within` that `counts`; width 0 when none does.
template <typename Counts>
model::Box bounds(const render::GaugeImage& image, const model::Box& within, Counts counts) {
  int left = within.x + within.width, top = within.y + within.height, right = within.x - 1, bottom = within.y - 1;
  for (int y = within.y; y < within.y + within.height; ++y)
    for (int x = within.x; x < within.x + within.width; ++x) {
      if (!counts(image.pixel(x, y))) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (right < left) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace bench::testing
