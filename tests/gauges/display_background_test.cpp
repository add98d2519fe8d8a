// The display background: one still picture with rounded corners cut to the
// transparent colour, no values, no tooltip and no clicks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "host/gauge_session.h"
#include "module_builds.h"
#include "render/gauge_renderer.h"

namespace bench::testing {
namespace display_background_test {

// The tests use this id both to fetch the bitmap from the backend and to check the resource of the
// gauge's one element.
constexpr int32_t background = 0x1100;
constexpr int width = 800;
constexpr int height = 180;

// The module's bitmap as palette indices and palette, read from its DIB.
struct Picture {
  std::vector<std::array<uint8_t, 3>> palette;  // red, green, blue
  std::vector<uint8_t> rows;                    // top row first
  // Finds the palette index in row-major order, so pixel (3, 2) is rows[2 * 800 + 3], which is
  // rows[1603]. Keep x within 0..799, because a larger x selects a pixel of a later row.
  std::array<uint8_t, 3> colour(int x, int y) const { return palette.at(rows.at(y * width + x)); }
};

// Reads four bytes at an offset that need not be aligned, which is why it copies them instead of
// casting the pointer. The value takes the host's byte order, and the caller must keep at + 4
// within the vector.
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

class DisplayBackgroundTest : public ::testing::TestWithParam<ModuleBuild> {
 protected:
  void SetUp() override { session.add_instance(); }

  // Decodes the DIB into top-down order, so that the tests can use screen coordinates. A missing
  // bitmap throws, which ends the test before a pixel is compared.
  Picture picture() {
    const auto dib = session.backend().bitmap(background);
    if (!dib) throw std::runtime_error("no bitmap 0x1100");
    const auto& bytes = *dib;
    EXPECT_EQ(le32(bytes, 4), uint32_t{width});
    EXPECT_EQ(le32(bytes, 8), uint32_t{height});  // positive: stored bottom row first
    EXPECT_EQ(bytes.at(14), 8) << "bits per pixel";
    Picture picture;
    // The header gives its own length, and the palette starts right behind it. With a 40-byte
    // header and two colours of four bytes, the pixels start at byte 48.
    const size_t header = le32(bytes, 0);
    const uint32_t colours = le32(bytes, 32);
    for (uint32_t entry = 0; entry < colours; ++entry) {
      const size_t at = header + 4 * entry;  // blue, green, red, reserved
      picture.palette.push_back({bytes.at(at + 2), bytes.at(at + 1), bytes.at(at)});
    }
    const size_t pixels = header + 4 * colours;
    for (int y = 0; y < height; ++y) {
      // Turns the stored order round: y = 0 reads stored row 179, which starts 143200 bytes into
      // the pixels. DIB rows are padded to a multiple of four bytes, and 800 already is one, so
      // the width serves as the stride.
      const size_t row = pixels + static_cast<size_t>(height - 1 - y) * width;
      picture.rows.insert(picture.rows.end(), bytes.begin() + row, bytes.begin() + row + width);
    }
    return picture;
  }

  host::GaugeSession session{GetParam().path};
};

TEST_P(DisplayBackgroundTest, NearBlackPanelWithEachCornerCutTheSameWay) {
  const Picture panel = picture();
  EXPECT_EQ(panel.palette.size(), 2u);
  // Entry i is the number of transparent pixels at either end of the row i rows from the top or
  // bottom edge. From the nineteenth row inward nothing is cut.
  constexpr std::array<int, 18> runs = {18, 15, 12, 11, 9, 8, 7, 6, 5, 4, 4, 3, 2, 2, 2, 1, 1, 1};
  constexpr std::array<uint8_t, 3> transparent = {0, 0, 0}, near_black = {5, 5, 5};
  int transparent_pixels = 0;
  for (int y = 0; y < height; ++y) {
    const int from_edge = std::min(y, height - 1 - y);
    const int run = from_edge < static_cast<int>(runs.size()) ? runs[from_edge] : 0;
    for (int x = 0; x < width; ++x) {
      // In row 0 the run is 18, so x = 0..17 and x = 782..799 are transparent. Measuring from the
      // nearer side checks both corners of a row with one table.
      const bool cut = std::min(x, width - 1 - x) < run;
      ASSERT_EQ(panel.colour(x, y), cut ? transparent : near_black) << "pixel " << x << "," << y;
      transparent_pixels += cut;
    }
  }
  // The 18 runs add up to 111 pixels for one corner.
  EXPECT_EQ(transparent_pixels, 4 * 111);
}

TEST_P(DisplayBackgroundTest, DrawsTheSamePictureBeforeAndAfterItsFirstDraw) {
  render::GaugeRenderer renderer(session.backend());
  // This image is drawn from an empty frame before the session has run one, so it shows the
  // records alone.
  const render::GaugeImage before = renderer.draw_frame({});
  EXPECT_EQ(before.pixel(0, 0).alpha, 0) << "the corners show what lies behind";
  EXPECT_EQ(before.pixel(799, 179).alpha, 0);
  EXPECT_EQ(before.pixel(400, 90), (render::Rgba{5, 5, 5, 255}));
  for (double power : {1.0, 0.0}) {
    session.set_token(0x301, power);
    // Two frames take the gauge past its first draw, so a change made by that draw would show in
    // the comparison.
    session.run_frames(2);
    const render::GaugeImage after = renderer.draw_frame(session.last_frame());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << "pixel " << x << "," << y << ", power " << power;
      }
    }
  }
}

TEST_P(DisplayBackgroundTest, RecordsHoldOneStillPictureWithoutTooltip) {
  const auto& gauge = session.description();
  EXPECT_EQ(gauge.gauge_name, "Pelmora_MDbckgrnd");
  ASSERT_EQ(gauge.elements.size(), 1u);
  EXPECT_EQ(gauge.elements[0].kind, model::ElementKind::static_image);
  EXPECT_EQ(gauge.elements[0].resource, background);
  EXPECT_EQ(gauge.elements[0].position, (model::Point{0, 0}));
  EXPECT_EQ(gauge.elements[0].image_flags, 0x83u);
  EXPECT_FALSE(gauge.tooltip.has_value());
  EXPECT_TRUE(gauge.click_areas.empty());
  std::vector<model::MouseRectType> order;
  for (const auto& rect : gauge.mouse_rects) order.push_back(rect.type);
  using enum model::MouseRectType;
  // The parent record is closed directly, with no tooltip or child record between.
  EXPECT_EQ(order, (std::vector{parent, end_parent, end_list}));
}

TEST_P(DisplayBackgroundTest, ReadsNothingSendsNothingAndTakesNoClicks) {
  session.set_token(0x301, 1);
  session.run_frames(3);
  EXPECT_FALSE(session.click({400, 90}));
  EXPECT_TRUE(session.services().lookups().empty());
  EXPECT_TRUE(session.services().key_events().empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, DisplayBackgroundTest, ::testing::ValuesIn(builds_of("Pelmora_MDbckgrnd")),
                         build_name);

}  // namespace display_background_test
}  // namespace bench::testing
