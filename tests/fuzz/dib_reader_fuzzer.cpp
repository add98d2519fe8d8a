// Bytes as a module's bitmap resource, read as the renderer reads it. The
// reader may refuse them with a FormatError; a bitmap it accepts must hold
// what its drawing relies on: a size within the bench's bounds, one pixel per
// position, and every pixel's index inside the palette.
#include <cstddef>
#include <cstdint>

#include "render/dib_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gauge::bmp::IndexedBitmap bitmap;
  try {
    bitmap = bench::render::read_dib({data, size});
  } catch (const gauge::bmp::FormatError&) {
    return 0;
  }
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > bench::render::largest_bitmap_side ||
      bitmap.height > bench::render::largest_bitmap_side || bitmap.palette.empty() || bitmap.palette.size() > 256 ||
      bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * bitmap.height) {
    __builtin_trap();
  }
  for (uint8_t index : bitmap.pixels) {
    if (index >= bitmap.palette.size()) __builtin_trap();
  }
  return 0;
}
