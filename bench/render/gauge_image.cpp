/*
 * Keeps a picture in a cairo ARGB32 surface, where each pixel is one 32-bit word with alpha in the
 * top byte and the colours premultiplied by it. Drawing code paints through surface(), and the
 * functions that read pixels flush it first so that pending drawing has reached memory. A loaded
 * PNG is repainted into a new surface of this format, so the pixel readers have one layout to
 * handle.
 */
#include "render/gauge_image.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "render/output_extension.h"
#include "render/png_file.h"

namespace bench::render {

GaugeImage::GaugeImage(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
  if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(fmt::format("cannot make a {} x {} picture", width, height));
}

Rgba GaugeImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  cairo_surface_flush(surface_.get());
  const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                             static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_.get());
  const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
  const uint8_t alpha = argb >> 24;
  // A wholly transparent pixel carries no colour, and the division by alpha below would be by
  // zero.
  if (alpha == 0) return {};
  // Undoes the premultiplication; adding alpha / 2 rounds to nearest. A stored 64 at alpha 128
  // gives (64 * 255 + 64) / 128 = 128.
  auto channel = [alpha](uint32_t premultiplied) {
    return static_cast<uint8_t>(((premultiplied & 0xFF) * 255 + alpha / 2) / alpha);
  };
  return {channel(argb >> 16), channel(argb >> 8), channel(argb), alpha};
}

std::optional<model::Box> GaugeImage::visible_bounds() const {
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  // The edges start inside out, so the first visible pixel sets all four, and right stays -1 if
  // there is none.
  int left = width_, top = height_, right = -1, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      if ((row[x] >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  // The edges are inclusive: columns 3 to 7 make a width of 5.
  return model::Box{left, top, right - left + 1, bottom - top + 1};
}

GaugeImage GaugeImage::read_png(const std::filesystem::path& path) {
  if (!std::filesystem::is_regular_file(path)) throw std::runtime_error(fmt::format("{}: no such file", path.string()));
  CairoSurface png(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(fmt::format("{}: not a PNG picture cairo can read ({})", path.string(),
                                         cairo_status_to_string(cairo_surface_status(png.get()))));
  GaugeImage image(cairo_image_surface_get_width(png.get()), cairo_image_surface_get_height(png.get()));
  CairoContext context(cairo_create(image.surface()));
  // SOURCE copies the pixels, alpha included, instead of blending them.
  cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(context.get(), png.get(), 0, 0);
  cairo_paint(context.get());
  return image;
}

void GaugeImage::save_png(const std::filesystem::path& path) const {
  expect_extension(path, "a PNG picture", {".png"});
  write_png_file(surface_.get(), path);
}

}  // namespace bench::render
