// A gauge's picture held against a golden PNG: per pixel and per channel,
// within a tolerance, and where they differ, a picture that shows where.
#pragma once

#include <filesystem>
#include <optional>

#include "render/gauge_image.h"

namespace bench::flights {

struct PictureComparison {
  bool same_size = true;
  long long differing_pixels = 0;  // a channel further apart than the tolerance
  int largest_difference = 0;      // over every channel of every pixel, 0 to 255
  // The golden, faded, with each differing pixel in solid red; none when the
  // sizes differ.
  std::optional<render::GaugeImage> difference;
  bool matches() const { return same_size && differing_pixels == 0; }
};

// Two pixels that are both fully transparent match whatever their colour.
PictureComparison compare_pictures(const render::GaugeImage& actual, const render::GaugeImage& golden, int tolerance);

}  // namespace bench::flights
