/*
 * Decodes a .bmp file's bytes into a GaugeImage. The header fields are read through Bytes, which
 * checks lengths; 8-bit files then go to gauge::bmp::decode, while 24- and 32-bit pixels are read
 * here, and both ways end in picture_of. read_bitmap_file puts a size limit in front and the path
 * into format errors.
 */
#include "render/bitmap_file.h"

#include <fmt/format.h>
#include <gauge/bmp.h>

#include <cstdlib>
#include <vector>

#include "model/file_bytes.h"
#include "render/dib_reader.h"

namespace bench::render {
namespace {

using gauge::bmp::FormatError;

// The shortest information header accepted; longer ones pass, and their length counts when the
// pixel offset is checked.
constexpr uint32_t info_header_size = 40;
constexpr uint32_t no_compression = 0;  // BI_RGB
constexpr uint32_t bit_fields = 3;      // BI_BITFIELDS
// The largest file a bitmap the bench draws can need, with room for headers.
constexpr uintmax_t largest_file = uintmax_t{largest_bitmap_side} * largest_bitmap_side * 4 + (1 << 16);

// A view of the file with little-endian reads; the bytes must outlive it. u16 and u32 check the
// length themselves, but operator[] does not, so a call to need must cover its index first.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // `end` is one past the last byte wanted: u16 at 28 needs 30 bytes.
  void need(uint64_t end, std::string_view what) const {
    if (end > bytes_.size())
      throw FormatError(fmt::format("bitmap truncated: {} needs {} bytes, the file has {}", what, end, bytes_.size()));
  }
  uint32_t u16(size_t at, std::string_view what) const {
    need(at + 2, what);
    return bytes_[at] | bytes_[at + 1] << 8;
  }
  // The low half comes first: bytes 28 00 00 00 (hex) read as 40.
  uint32_t u32(size_t at, std::string_view what) const { return u16(at, what) | u16(at + 2, what) << 16; }
  uint8_t operator[](size_t at) const { return bytes_[at]; }

 private:
  std::span<const uint8_t> bytes_;
};

// Every pixel's colour, top row first, into a picture: pure black stays clear.
template <typename ColourAt>
GaugeImage picture_of(int width, int height, ColourAt colour_at) {
  GaugeImage picture(width, height);
  // Direct pixel writes must stand between cairo's flush and mark_dirty.
  cairo_surface_t* surface = picture.surface();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const gauge::bmp::Colour colour = colour_at(x, y);
      if (colour != gauge::bmp::transparent)
        row[x] = 0xFF000000u | uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
    }
  }
  cairo_surface_mark_dirty(surface);
  return picture;
}

// 32-bit bit fields: only the usual layout, blue in the lowest byte.
void check_bit_fields(const Bytes& in) {
  // 14 + 40 = 54, so the red, green and blue masks are read at 54, 58 and 62.
  const size_t masks = bmp_file_header_size + info_header_size;  // after a 40-byte header, inside a longer one
  if (in.u32(masks, "bit fields") != 0x00FF0000 || in.u32(masks + 4, "bit fields") != 0x0000FF00 ||
      in.u32(masks + 8, "bit fields") != 0x000000FF)
    throw FormatError("bitmap's bit fields are not 8 bits each of red, green and blue");
}

}  // namespace

GaugeImage decode_bitmap_file(std::span<const uint8_t> file) {
  const Bytes in(file);
  // Without this an empty or one-byte file would be indexed past its end on the next line.
  in.need(2, "signature");
  if (in[0] != 'B' || in[1] != 'M') throw FormatError("not a bitmap: the file does not start with \"BM\"");
  const uint32_t pixel_offset = in.u32(10, "file header");
  const uint32_t header_size = in.u32(14, "info header");
  if (header_size < info_header_size)
    throw FormatError(fmt::format("info header of {} bytes; at least 40 expected", header_size));
  // Both sides are signed 32-bit numbers in the file. Held in 64 bits, even the lowest height has
  // an absolute value that fits.
  const int64_t width = static_cast<int32_t>(in.u32(18, "info header"));
  const int64_t signed_height = static_cast<int32_t>(in.u32(22, "info header"));
  const uint32_t bit_count = in.u16(28, "info header");
  const uint32_t compression = in.u32(30, "info header");
  const int64_t height = std::abs(signed_height);
  // A negative height is allowed and means rows stored top-down; a negative width is not. The
  // limits hold before any picture is made, and they keep the size sums below small.
  if (width <= 0 || height == 0 || width > largest_bitmap_side || height > largest_bitmap_side)
    throw FormatError(fmt::format("bitmap of {} x {} pixels: the bench draws 1 to {} on a side", width, signed_height,
                                  largest_bitmap_side));

  // The decoder gets the whole file, and the checks further down apply only to 24- and 32-bit
  // files.
  if (bit_count == 8) {
    const gauge::bmp::IndexedBitmap bitmap = gauge::bmp::decode(file);
    return picture_of(bitmap.width, bitmap.height, [&](int x, int y) { return bitmap.colour_at(x, y); });
  }
  if (bit_count != 24 && bit_count != 32)
    throw FormatError(fmt::format("bitmap has {} bits per pixel; 8, 24 or 32 expected", bit_count));
  if (in.u16(26, "info header") != 1) throw FormatError("bitmap has more than one plane");
  // A 24-bit file that states bit fields falls to the next branch and is refused.
  if (bit_count == 32 && compression == bit_fields) {
    check_bit_fields(in);
  } else if (compression != no_compression) {
    throw FormatError(fmt::format("bitmap is compressed (method {}); none expected", compression));
  }
  const uint64_t bytes_per_pixel = bit_count / 8;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes make 15, stored as 16.
  const uint64_t stride = (width * bytes_per_pixel + 3) & ~uint64_t{3};
  if (pixel_offset < bmp_file_header_size + header_size)
    throw FormatError(fmt::format("pixel data at offset {} overlaps the headers", pixel_offset));
  // This covers the end of the last row, so the unchecked reads in the lambda stay inside the
  // file.
  in.need(pixel_offset + stride * height, "pixel data");
  return picture_of(static_cast<int>(width), static_cast<int>(height), [&](int x, int y) {
    // Bottom-up files store the last row first: with a height of 10, y = 0 reads stored row 9.
    const int64_t stored_row = signed_height > 0 ? height - 1 - y : y;
    const size_t at = pixel_offset + stride * stored_row + bytes_per_pixel * x;
    return gauge::bmp::Colour{.red = in[at + 2], .green = in[at + 1], .blue = in[at]};
  });
}

GaugeImage read_bitmap_file(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    throw std::runtime_error(fmt::format("cannot open {}", path.string()));
  // Looked at before reading, so an oversized file is never loaded into memory.
  if (std::filesystem::file_size(path, error) > largest_file)
    throw FormatError(fmt::format("{}: larger than any bitmap the bench draws", path.string()));
  const std::optional<std::vector<uint8_t>> bytes = model::read_file_bytes(path);
  if (!bytes) throw std::runtime_error(fmt::format("cannot read {}", path.string()));
  try {
    return decode_bitmap_file(*bytes);
  } catch (const FormatError& format_error) {
    throw FormatError(fmt::format("{}: {}", path.string(), format_error.what()));
  }
}

}  // namespace bench::render
