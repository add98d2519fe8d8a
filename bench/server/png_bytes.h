// Pictures as PNG files in memory, for the page: a window's background and a
// module's bitmaps as the renderer reads them (bitmap_cache.h), pure black
// transparent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "render/bitmap_cache.h"
#include "render/gauge_image.h"

namespace bench::server {

std::string png_bytes(const render::GaugeImage& picture);

// Which of a bitmap's three readings (GaugeBitmap): as a picture, or as a
// mask's window (opaque white where the moving bitmap shows) or its overlay.
enum class BitmapReading { picture, mask_window, mask_overlay };

// Nothing when the module has no such bitmap or it cannot be read.
std::optional<std::string> bitmap_png(render::BitmapCache& bitmaps, int32_t resource, BitmapReading reading);

}  // namespace bench::server
