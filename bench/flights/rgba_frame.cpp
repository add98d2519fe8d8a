#include "flights/rgba_frame.h"

#include <cairo.h>

namespace bench::flights {

void rgba_frame(const render::GaugeImage& picture, std::vector<uint8_t>& frame) {
  cairo_surface_t* surface = picture.surface();
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int width = picture.width();
  const int height = picture.height();
  frame.resize(static_cast<size_t>(width) * height * 4);
  uint8_t* out = frame.data();
  for (int y = 0; y < height; ++y) {
    // Cairo's pixels are native-endian 32-bit words, alpha premultiplied: over
    // black, the colour channels are the opaque colour as they stand.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
      *out++ = static_cast<uint8_t>(pixel >> 16);
      *out++ = static_cast<uint8_t>(pixel >> 8);
      *out++ = static_cast<uint8_t>(pixel);
      *out++ = 255;
    }
  }
}

}  // namespace bench::flights
