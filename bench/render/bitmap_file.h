// A panel window's background bitmap: a BMP file of 8, 24 or 32 bits per
// pixel, uncompressed (32-bit files may also state the usual bit fields of
// 8 bits of red, green and blue), rows bottom-up or top-down. Pure black is
// transparent, as in gauges; every other colour is opaque (a 32-bit pixel's
// fourth byte is not read).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "render/gauge_image.h"

namespace bench::render {

// Throws gauge::bmp::FormatError naming what is wrong with the bytes.
GaugeImage decode_bitmap_file(std::span<const uint8_t> file);

// Throws gauge::bmp::FormatError (with the path in its message) for a
// malformed file, std::runtime_error for one that cannot be read.
GaugeImage read_bitmap_file(const std::filesystem::path& path);

}  // namespace bench::render
