/*
 * Tests the encoding and decoding of indexed bitmaps entirely in memory. A tiny three-colour
 * picture is encoded, and the resulting bytes are checked at fixed offsets or altered and handed
 * to the decoder. Larger generated pictures make the round trip through both. The malformed-input
 * cases each start from a fresh valid encoding and spoil one thing in it, so the offsets used
 * throughout depend on the size and palette of that small picture.
 */
#include "gauge/bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bmp_test {

using gauge::bmp::Colour;
using gauge::bmp::decode;
using gauge::bmp::encode;
using gauge::bmp::FormatError;
using gauge::bmp::IndexedBitmap;

// Reads little-endian. The top byte is widened to unsigned before the shift, because as a promoted
// int a value of 0x80 or more would reach the sign bit.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | std::uint32_t{bytes[offset + 3]} << 24;
}
std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// 3 x 2 pixels (rows padded by one byte), three colours; top row 0 1 2, bottom row 2 1 0.
IndexedBitmap small_bitmap() {
  // Encodes to 74 bytes: file header 0-13, info header 14-53, palette 54-65, rows 66-73. Changing
  // the size or palette shifts the literal offsets in the tests below.
  return {.width = 3, .height = 2, .palette = {{0, 0, 0}, {10, 20, 30}, {200, 100, 50}}, .pixels = {0, 1, 2, 2, 1, 0}};
}

TEST(BmpWriter, WritesTheHeadersOfTheResourceFormat) {
  const std::vector<std::uint8_t> file = encode(small_bitmap());
  const std::size_t pixel_offset = 14 + 40 + 3 * 4;
  ASSERT_EQ(file.size(), pixel_offset + 2 * 4);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(u32_at(file, 2), file.size());    // bfSize
  EXPECT_EQ(u32_at(file, 10), pixel_offset);  // bfOffBits
  EXPECT_EQ(u32_at(file, 14), 40u);           // biSize
  EXPECT_EQ(u32_at(file, 18), 3u);            // biWidth
  EXPECT_EQ(u32_at(file, 22), 2u);            // biHeight, positive: bottom-up
  EXPECT_EQ(u16_at(file, 26), 1);             // biPlanes
  EXPECT_EQ(u16_at(file, 28), 8);             // biBitCount
  EXPECT_EQ(u32_at(file, 30), 0u);            // biCompression BI_RGB
  EXPECT_EQ(u32_at(file, 34), 2u * 4);        // biSizeImage
  EXPECT_EQ(u32_at(file, 46), 3u);            // biClrUsed: the palette's size
}

TEST(BmpWriter, WritesThePaletteAsBlueGreenRedReserved) {
  const std::vector<std::uint8_t> file = encode(small_bitmap());
  // Palette entries take four bytes each from offset 54, so entry 1 fills bytes 58 to 61.
  const std::vector<std::uint8_t> second_entry(file.begin() + 54 + 4, file.begin() + 54 + 8);
  EXPECT_EQ(second_entry, (std::vector<std::uint8_t>{30, 20, 10, 0}));
}

TEST(BmpWriter, StoresRowsBottomUpPaddedToFourBytes) {
  const std::vector<std::uint8_t> file = encode(small_bitmap());
  const std::vector<std::uint8_t> rows(file.begin() + 66, file.end());
  EXPECT_EQ(rows, (std::vector<std::uint8_t>{2, 1, 0, 0, /* top row: */ 0, 1, 2, 0}));
}

TEST(BmpWriter, RefusesIndexOutsideThePalette) {
  IndexedBitmap bitmap = small_bitmap();
  // With three colours the valid indices are 0 to 2, so 3 is the first one out of range.
  bitmap.pixels[4] = 3;
  EXPECT_THROW(encode(bitmap), FormatError);
}

TEST(BmpReader, ReadsBackWhatTheWriterWrote) {
  // The widths cover each possible row padding: 4 needs none, 3 one byte, 2 two bytes, and 1, 5
  // and 137 three.
  for (const int width : {1, 2, 3, 4, 5, 137}) {
    IndexedBitmap bitmap{.width = width, .height = 3, .palette = std::vector<Colour>(256), .pixels = {}};
    for (int entry = 0; entry < 256; ++entry)
      bitmap.palette[entry] = {static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(255 - entry), 7};
    // The product wraps modulo 256, which stays valid because the palette has 256 entries. As 37
    // is odd, the 411 pixels at width 137 use every index.
    for (int i = 0; i < width * 3; ++i) bitmap.pixels.push_back(static_cast<std::uint8_t>(i * 37));
    EXPECT_EQ(decode(encode(bitmap)), bitmap) << "width " << width;
  }
}

TEST(BmpReader, ReadsTopDownRowsAndAFullPaletteWhenNoneIsStated) {
  std::vector<std::uint8_t> file = encode(small_bitmap());
  const std::int32_t top_down = -2;
  // Overwrites biHeight with -2, little-endian. The stored rows stay put, so the row 2 1 0,
  // written first as the bottom one, is now read as the top.
  for (int i = 0; i < 4; ++i) file[22 + i] = static_cast<std::uint8_t>(top_down >> (8 * i));
  const IndexedBitmap read = decode(file);
  EXPECT_EQ(read.pixels, (std::vector<std::uint8_t>{2, 1, 0, 0, 1, 2}));

  IndexedBitmap full = small_bitmap();
  full.palette.resize(256);
  file = encode(full);
  // The count 256 is stored as bytes 0, 1, 0, 0, so clearing the low two makes the whole field
  // zero.
  file[46] = file[47] = 0;  // biClrUsed 0 means 256 entries
  EXPECT_EQ(decode(file).palette.size(), 256u);
}

struct Malformed {
  const char* fault;
  std::size_t offset;  // byte changed, or the length the file is cut to
  int value;           // new byte value; -1: cut the file at offset
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Malformed.
void PrintTo(const Malformed& fault, std::ostream* out) {
  *out << fault.fault;
}

class BmpReaderRefuses : public testing::TestWithParam<Malformed> {};

TEST_P(BmpReaderRefuses, WithAClearError) {
  std::vector<std::uint8_t> file = encode(small_bitmap());
  const Malformed& fault = GetParam();
  if (fault.value < 0)
    file.resize(fault.offset);
  else
    file[fault.offset] = static_cast<std::uint8_t>(fault.value);
  // Caught by hand rather than with EXPECT_THROW so that the message can be checked too; an
  // exception of another type still fails the test.
  try {
    decode(file);
    FAIL() << "decoded a bitmap with " << fault.fault;
  } catch (const FormatError& error) {
    EXPECT_STRNE(error.what(), "");
  }
}

// Offsets refer to the 74-byte file: a cut at 60 ends inside the second palette entry, a cut at 70
// leaves one row of two, and 0x7F at 21 makes the width 0x7F000003.
INSTANTIATE_TEST_SUITE_P(MalformedFiles, BmpReaderRefuses,
                         testing::Values(Malformed{"an empty file", 0, -1}, Malformed{"a cut file header", 9, -1},
                                         Malformed{"a cut info header", 30, -1}, Malformed{"a cut palette", 60, -1},
                                         Malformed{"cut pixel rows", 70, -1}, Malformed{"a wrong signature", 0, 'X'},
                                         Malformed{"a small info header", 14, 12},
                                         Malformed{"24 bits per pixel", 28, 24}, Malformed{"compression", 30, 1},
                                         Malformed{"a zero width", 18, 0}, Malformed{"a huge width", 21, 0x7F},
                                         Malformed{"300 palette entries", 47, 1},
                                         Malformed{"pixels inside the palette", 10, 20},
                                         Malformed{"an index beyond the palette", 66, 9}),
                         [](const testing::TestParamInfo<Malformed>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so two faults may not differ in punctuation alone.
                           std::string name = info.param.fault;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace bmp_test
