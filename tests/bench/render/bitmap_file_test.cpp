// Window backgrounds: BMP files of 8, 24 and 32 bits per pixel, stored
// bottom-up or top-down, read into pictures whose pure black is transparent;
// what the bench does not read is refused by name.
#include "render/bitmap_file.h"

#include <gauge/bmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {
namespace bitmap_file_test {

using gauge::bmp::Colour;

// A 3 x 2 picture: top row red, pure black, white; bottom row green, blue, grey.
const Colour picture[2][3] = {{{200, 0, 0}, {0, 0, 0}, {255, 255, 255}}, {{0, 180, 0}, {0, 0, 190}, {90, 90, 90}}};

struct FileShape {
  int bits = 24;
  bool top_down = false;
  uint32_t compression = 0;
  std::vector<uint32_t> bit_fields = {};  // written after the 40-byte header
};

// Appends the low `size` bytes of `value`, lowest first, as BMP fields are stored: 54 in four
// bytes gives 36 00 00 00.
void put(std::vector<uint8_t>& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The picture as a 24- or 32-bit file.
std::vector<uint8_t> true_colour_file(const FileShape& shape) {
  const int bytes_per_pixel = shape.bits / 8;
  // Rows are padded to a multiple of four bytes: three pixels take 9 bytes at 24 bits, rounded up
  // to 12, and exactly 12 at 32 bits.
  const int stride = (3 * bytes_per_pixel + 3) & ~3;
  // The pixels follow the 14-byte file header, the 40-byte header and the masks, so they begin at
  // 54, or at 66 with three masks.
  const uint32_t pixel_offset = 14 + 40 + 4 * static_cast<uint32_t>(shape.bit_fields.size());
  std::vector<uint8_t> bytes{'B', 'M'};
  put(bytes, pixel_offset + 2 * stride, 4);
  put(bytes, 0, 4);
  put(bytes, pixel_offset, 4);
  put(bytes, 40, 4);
  put(bytes, 3, 4);
  // A negative height, here -2 wrapped to 0xFFFFFFFE, is how a BMP says that its first stored row
  // is the top one.
  put(bytes, shape.top_down ? uint32_t(-2) : 2u, 4);
  put(bytes, 1, 2);
  put(bytes, shape.bits, 2);
  put(bytes, shape.compression, 4);
  // Five zero fields fill the header up to the 40 bytes it declares; the masks must start right
  // after them.
  for (int i = 0; i < 5; ++i) put(bytes, 0, 4);
  for (uint32_t mask : shape.bit_fields) put(bytes, mask, 4);
  for (int stored = 0; stored < 2; ++stored) {
    const int row = shape.top_down ? stored : 1 - stored;
    for (const Colour& colour : picture[row]) {
      bytes.insert(bytes.end(), {colour.blue, colour.green, colour.red});
      if (bytes_per_pixel == 4) bytes.push_back(0x00);  // the fourth byte is not alpha
    }
    bytes.insert(bytes.end(), stride - 3 * bytes_per_pixel, 0);
  }
  return bytes;
}

std::vector<uint8_t> indexed_file() {
  gauge::bmp::IndexedBitmap bitmap{3, 2, {}, {}};
  for (const auto& row : picture)
    for (const Colour& colour : row) {
      // The index is taken before the colour is added, so the six pixels get entries 0 to 5. Pure
      // black lands on entry 1, which shows that transparency goes by colour and not by entry 0.
      bitmap.pixels.push_back(static_cast<uint8_t>(bitmap.palette.size()));
      bitmap.palette.push_back(colour);
    }
  return gauge::bmp::encode(bitmap);
}

void expect_picture(const render::GaugeImage& image, const std::string& which) {
  // A failed ASSERT leaves only this helper: a wrong size skips the pixel loop, and the caller
  // goes on to its next file.
  ASSERT_EQ(image.width(), 3) << which;
  ASSERT_EQ(image.height(), 2) << which;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const Colour colour = picture[y][x];
      const render::Rgba expected =
          colour == gauge::bmp::transparent ? render::Rgba{} : render::Rgba{colour.red, colour.green, colour.blue, 255};
      EXPECT_EQ(image.pixel(x, y), expected) << which << " at " << x << ", " << y;
    }
}

TEST(BitmapFile, ReadsEveryDepthAndRowOrderWithPureBlackTransparent) {
  expect_picture(render::decode_bitmap_file(indexed_file()), "8 bits");
  for (int bits : {24, 32})
    for (bool top_down : {false, true}) {
      expect_picture(render::decode_bitmap_file(true_colour_file({.bits = bits, .top_down = top_down})),
                     std::to_string(bits) + (top_down ? " bits top-down" : " bits bottom-up"));
    }
  // Read as a little-endian number, the stored bytes blue, green, red, 0 have red at 0xFF0000 and
  // blue at 0xFF, so these masks describe the layout true_colour_file writes.
  expect_picture(
      render::decode_bitmap_file(true_colour_file({.bits = 32, .compression = 3, .bit_fields = {0xFF0000, 0xFF00, 0xFF}})),
      "32 bits with bit fields");
}

TEST(BitmapFile, RefusesWhatItDoesNotReadByName) {
  struct Case {
    std::vector<uint8_t> file;
    std::string words;
  };
  std::vector<uint8_t> truncated = true_colour_file({});
  // At 24 bits the last row ends in three padding bytes, and just those go: 78 bytes become 75
  // with every colour still present, and the file must still be refused.
  truncated.resize(truncated.size() - 3);
  std::vector<uint8_t> huge = true_colour_file({});
  // The width is the four-byte field at offset 18, lowest byte first, so these two bytes make
  // 0x2001.
  huge[18] = 0x01;  // 8193 pixels wide
  huge[19] = 0x20;
  const Case cases[] = {
      {true_colour_file({.bits = 16}), "16 bits per pixel; 8, 24 or 32 expected"},
      {true_colour_file({.compression = 1}), "compressed (method 1)"},
      {true_colour_file({.bits = 32, .compression = 3, .bit_fields = {0xFF, 0xFF00, 0xFF0000}}),
       "bit fields are not 8 bits each of red, green and blue"},
      {truncated, "truncated: pixel data"},
      {huge, "8193 x 2 pixels"},
      {{'P', 'K', 3, 4}, "does not start with \"BM\""},
      {{}, "truncated"},
  };
  for (const auto& [file, words] : cases) {
    try {
      render::decode_bitmap_file(file);
      ADD_FAILURE() << "read: " << words;
    } catch (const gauge::bmp::FormatError& error) {
      EXPECT_NE(std::string(error.what()).find(words), std::string::npos) << error.what();
    }
  }
}

}  // namespace bitmap_file_test
}  // namespace bench
