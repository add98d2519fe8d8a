// A PNG the bench wrote, read back for its pixels.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <stdexcept>

#include "cairo_handles.h"
#include "gauge_image.h"
#include "gauge_model.h"

namespace bench::testing {

inline GaugeImage read_png(const std::filesystem::path& path) {
  CairoSurface png(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot read " + path.string());
  GaugeImage image(cairo_image_surface_get_width(png.get()), cairo_image_surface_get_height(png.get()));
  CairoContext context(cairo_create(image.surface()));
  cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(context.get(), png.get(), 0, 0);
  cairo_paint(context.get());
  return image;
}

// The smallest box holding every pixel of `within` that `counts`; width 0 when none does.
template <typename Counts>
Box bounds(const GaugeImage& image, const Box& within, Counts counts) {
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
