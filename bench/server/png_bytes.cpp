/*
 * Encodes cairo surfaces as PNG bytes in a string, without a file. Each path ends in surface_png,
 * where cairo hands the encoded data to append piece by piece. A mask's window goes through
 * alpha_png first, which paints it onto a colour image; a bitmap's picture and overlay are encoded
 * as they are.
 */
#include "server/png_bytes.h"

#include <stdexcept>

namespace bench::server {
namespace {

// `closure` must be a std::string pointer, as surface_png passes it.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string surface_png(cairo_surface_t* surface) {
  std::string bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, append, &bytes);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot make a PNG: ") + cairo_status_to_string(status));
  return bytes;
}

// An alpha-only surface as opaque white where it is opaque: a PNG viewer and
// the page's canvas both read colour pictures.
std::string alpha_png(cairo_surface_t* alpha, int width, int height) {
  render::GaugeImage white(width, height);
  const render::CairoContext context(cairo_create(white.surface()));
  cairo_set_source_rgb(context.get(), 1, 1, 1);
  // The alpha decides how much white goes in: 255 gives opaque white, 0 leaves the new image's
  // pixel as it was.
  cairo_mask_surface(context.get(), alpha, 0, 0);
  cairo_surface_flush(white.surface());
  return png_bytes(white);
}

}  // namespace

std::string png_bytes(const render::GaugeImage& picture) {
  return surface_png(picture.surface());
}

std::optional<std::string> bitmap_png(render::BitmapCache& bitmaps, int32_t resource, BitmapReading reading) {
  const render::GaugeBitmap* bitmap = bitmaps.find(resource);
  if (!bitmap) return std::nullopt;
  switch (reading) {
    case BitmapReading::picture:
      return surface_png(bitmap->picture.get());
    case BitmapReading::mask_window:
      return alpha_png(bitmap->window.get(), bitmap->width, bitmap->height);
    case BitmapReading::mask_overlay:
      return surface_png(bitmap->overlay.get());
  }
  // Reached only by a value outside the enum, since each named reading returns above.
  return std::nullopt;
}

}  // namespace bench::server
