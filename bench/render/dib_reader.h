// Reads a module's bitmap resources. A resource holds the bytes of a .bmp file
// without its 14-byte file header: information header, palette, pixel rows.
#pragma once

#include <gauge/bmp.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace bench::render {

// The largest side the bench draws; anything bigger is refused before any
// memory is taken for it (a gauge background is a few hundred pixels).
inline constexpr int largest_bitmap_side = 8192;

// The .bmp file header a resource goes without.
inline constexpr size_t bmp_file_header_size = 14;

// Throws gauge::bmp::FormatError naming what is wrong with the bytes.
gauge::bmp::IndexedBitmap read_dib(std::span<const uint8_t> dib);

}  // namespace bench::render
