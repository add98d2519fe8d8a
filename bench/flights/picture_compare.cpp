/*
 * Compares two pictures pixel by pixel and paints a third that shows the result. Unequal sizes end
 * the comparison at once; otherwise channel_difference reduces each pair of pixels to one number,
 * which feeds the running maximum and is held against the tolerance, and set_pixel writes the
 * outcome straight into the new picture's memory.
 */
#include "flights/picture_compare.h"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "render/cairo_handles.h"

namespace bench::flights {
namespace {

// The worst channel counts, not the sum: red 10 against 14 and blue 7 against 5 give 4, which
// passes a tolerance of 4 and fails 3.
int channel_difference(const render::Rgba& a, const render::Rgba& b) {
  if (a.alpha == 0 && b.alpha == 0) return 0;
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue),
                   std::abs(a.alpha - b.alpha)});
}

void set_pixel(render::GaugeImage& image, int x, int y, render::Rgba colour) {
  cairo_surface_t* surface = image.surface();
  unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  // ARGB32, premultiplied: the colours here are opaque or scaled by their alpha.
  const auto premultiplied = [&](uint8_t channel) { return static_cast<uint32_t>(channel * colour.alpha / 255); };
  reinterpret_cast<uint32_t*>(row)[x] = static_cast<uint32_t>(colour.alpha) << 24 | premultiplied(colour.red) << 16 |
                                        premultiplied(colour.green) << 8 | premultiplied(colour.blue);
}

}  // namespace

PictureComparison compare_pictures(const render::GaugeImage& actual, const render::GaugeImage& golden, int tolerance) {
  PictureComparison comparison;
  if (actual.width() != golden.width() || actual.height() != golden.height()) {
    comparison.same_size = false;
    return comparison;
  }
  render::GaugeImage difference(golden.width(), golden.height());
  cairo_surface_flush(difference.surface());
  for (int y = 0; y < golden.height(); ++y) {
    for (int x = 0; x < golden.width(); ++x) {
      const render::Rgba expected = golden.pixel(x, y);
      const int apart = channel_difference(actual.pixel(x, y), expected);
      comparison.largest_difference = std::max(comparison.largest_difference, apart);
      if (apart > tolerance) {
        ++comparison.differing_pixels;
        set_pixel(difference, x, y, {255, 0, 0, 255});
      } else {
        // Squeezes 0 to 255 into 160 to 255 (0 gives 160, 51 gives 179), so no golden pixel can
        // look like the solid red.
        const auto faded = [](uint8_t channel) { return static_cast<uint8_t>(160 + channel * 95 / 255); };
        set_pixel(difference, x, y, {faded(expected.red), faded(expected.green), faded(expected.blue), 255});
      }
    }
  }
  // Cairo needs to hear of pixels written without it, or later drawing may use stale contents; the
  // flush before the loop is the other half of that rule.
  cairo_surface_mark_dirty(difference.surface());
  comparison.difference = std::move(difference);
  return comparison;
}

}  // namespace bench::flights
