/*
 * Turns a bitmap resource into three cairo surfaces on first request and remembers the outcome
 * under its number. BitmapCache::find takes the bytes from the source, has read_dib decode them
 * and make_gauge_bitmap sort the pixels by colour; a failure becomes the text that problem
 * returns.
 */
#include "render/bitmap_cache.h"

#include <fmt/format.h>

#include "render/dib_reader.h"

namespace bench::render {
namespace {

constexpr gauge::bmp::Colour window_colour{1, 1, 1};

// Cairo keeps ARGB32 pixels premultiplied in native-endian 32-bit words.
uint32_t opaque_argb(gauge::bmp::Colour colour) {
  // At full alpha the premultiplied colour equals the plain one: (255, 128, 0) becomes 0xFFFF8000.
  return 0xFF000000u | uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

CairoSurface new_surface(cairo_format_t format, int width, int height) {
  CairoSurface surface(cairo_image_surface_create(format, width, height));
  // Cairo reports a failure through the surface's status, not a null pointer, so this must come
  // before the pixels are touched.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(fmt::format("cannot make a {} x {} picture", width, height));
  return surface;
}

// Fills `surface` with `pixel(colour)` for every pixel whose colour `keep` accepts; the rest stays clear.
template <typename Pixel, typename Keep, typename Value>
void fill(cairo_surface_t* surface, const gauge::bmp::IndexedBitmap& bitmap, Keep keep, Value value) {
  // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride is in bytes and may exceed the row's pixels, as A8 rows are padded.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < bitmap.height; ++y) {
    auto* row = reinterpret_cast<Pixel*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < bitmap.width; ++x) {
      const gauge::bmp::Colour colour = bitmap.colour_at(x, y);
      if (keep(colour)) row[x] = value(colour);
    }
  }
  cairo_surface_mark_dirty(surface);
}

GaugeBitmap make_gauge_bitmap(const gauge::bmp::IndexedBitmap& bitmap) {
  GaugeBitmap result{bitmap.width, bitmap.height, new_surface(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height),
                     new_surface(CAIRO_FORMAT_A8, bitmap.width, bitmap.height),
                     new_surface(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height)};
  auto drawn = [](gauge::bmp::Colour colour) { return colour != gauge::bmp::transparent; };
  auto overlaid = [](gauge::bmp::Colour colour) {
    return colour != gauge::bmp::transparent && colour != window_colour;
  };
  fill<uint32_t>(result.picture.get(), bitmap, drawn, opaque_argb);
  fill<uint8_t>(
      result.window.get(), bitmap, [](gauge::bmp::Colour colour) { return colour == window_colour; },
      [](gauge::bmp::Colour) { return uint8_t{0xFF}; });
  // A (1, 1, 1) pixel is thus in the picture and the window but not in the overlay.
  fill<uint32_t>(result.overlay.get(), bitmap, overlaid, opaque_argb);
  return result;
}

}  // namespace

const GaugeBitmap* BitmapCache::find(int32_t resource) {
  // The entry exists before the read, so a failure is kept too and not tried again. Map entries do
  // not move, so a returned pointer stays good while other bitmaps are added.
  auto [place, inserted] = entries_.try_emplace(resource);
  Entry& entry = place->second;
  if (inserted) {
    try {
      if (auto bytes = source_(resource)) {
        entry.bitmap = make_gauge_bitmap(read_dib(*bytes));
      } else {
        entry.problem = fmt::format("bitmap 0x{:X} is missing", resource);
      }
    } catch (const std::exception& error) {
      entry.problem = fmt::format("bitmap 0x{:X} cannot be read: {}", resource, error.what());
    }
  }
  return entry.bitmap ? &*entry.bitmap : nullptr;
}

// Empty also for a resource find was never asked for, so call find first.
std::string BitmapCache::problem(int32_t resource) const {
  auto found = entries_.find(resource);
  return found == entries_.end() ? std::string() : found->second.problem;
}

}  // namespace bench::render
