// The attitude indicator as a pilot reads it: wherever sky or ground shows in
// the window, from the card or from the ring behind it, it lies on its side
// of the card's horizon; and the card's window leaves out exactly the fixed
// aircraft and index, so that no rim of the ring shows round them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "host/gauge_session.h"
#include "module_builds.h"
#include "render/dib_reader.h"
#include "render/gauge_renderer.h"

namespace bench::testing {
namespace attitude_artwork_test {

constexpr uint32_t bank_token = 0x50;
constexpr uint32_t pitch_token = 0x4E;
constexpr double card_pixels_per_pitch_unit = 2.98333333333333;
// Where the bench stands both layers' texture centre, and how far below it
// the middle of the card's white horizon line lies on the card.
constexpr double turn_centre_x = 171.5, turn_centre_y = 169.5;
constexpr double card_horizon_below_centre = 7.0;

bool is_sky(render::Rgba pixel) {
  return pixel.alpha != 0 && pixel.blue > pixel.red + 60;
}
bool is_ground(render::Rgba pixel) {
  return pixel.alpha != 0 && pixel.red > pixel.blue + 40;
}

class AttitudeArtworkTest : public ::testing::TestWithParam<ModuleBuild> {
 protected:
  void SetUp() override { session.add_instance(); }

  render::GaugeImage drawn(double bank, double pitch) {
    session.set_token(bank_token, bank);
    session.set_token(pitch_token, pitch);
    session.run_frames(1);
    return renderer.draw_frame(session.last_frame());
  }

  gauge::bmp::IndexedBitmap bitmap(int32_t resource) { return render::read_dib(session.backend().bitmap(resource).value()); }

  host::GaugeSession session{GetParam().path};
  render::GaugeRenderer renderer{session.backend()};
};

// Pixels below the card's horizon (positive) or above it (negative), across
// the horizon as the card stands at this bank and pitch: turned by -bank about
// the texture centre, then moved straight down the window by pitch.
double below_card_horizon(double x, double y, double bank, double pitch) {
  const double turn = -bank * std::numbers::pi / 180;
  const double down_x = -std::sin(turn), down_y = std::cos(turn);
  const double from_x = x - turn_centre_x, from_y = y - (turn_centre_y + pitch * card_pixels_per_pitch_unit);
  return from_x * down_x + from_y * down_y - card_horizon_below_centre;
}

// Bank both ways up to 90 degrees, pitch up to 20 degrees nose up and down:
// no sky below the card's horizon, no ground above it, anywhere in the window.
TEST_P(AttitudeArtworkTest, SkyAndGroundTellOneHorizonUpTo20DegreesOfPitch) {
  constexpr double margin = 2;  // the white horizon line and the filtered edges
  for (double bank : {-90.0, -60.0, -45.0, -30.0, -20.0, -10.0, 0.0, 10.0, 30.0, 45.0, 60.0, 90.0}) {
    for (double pitch : {-20.0, -12.0, -5.0, 0.0, 5.0, 12.0, 20.0}) {
      const render::GaugeImage image = drawn(bank, pitch);
      int wrong = 0;
      std::string first;
      for (int y = 30; y <= 252; ++y) {
        for (int x = 30; x <= 312; ++x) {
          if (std::hypot(x + 0.5 - turn_centre_x, y + 0.5 - turn_centre_y) > 108) continue;
          const double below = below_card_horizon(x + 0.5, y + 0.5, bank, pitch);
          const render::Rgba pixel = image.pixel(x, y);
          if ((is_sky(pixel) && below > margin) || (is_ground(pixel) && below < -margin)) {
            if (wrong++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
          }
        }
      }
      EXPECT_EQ(wrong, 0) << "bank " << bank << ", pitch " << pitch << ": sky or ground on the wrong side of the "
                          << "card's horizon, first at " << first;
    }
  }
}

// Inside the card's window, the card is left out exactly where the ring's mask
// paints the fixed aircraft and index (soft edges included), and nowhere else.
TEST_P(AttitudeArtworkTest, TheCardsWindowLeavesOutExactlyTheFixedFace) {
  const gauge::bmp::IndexedBitmap ring_mask = bitmap(0x1401);
  const gauge::bmp::IndexedBitmap card_mask = bitmap(0x1201);
  const gauge::bmp::Colour window{1, 1, 1}, transparent{0, 0, 0};
  int fixture_pixels = 0;
  for (int y = 66; y <= 252; ++y) {
    for (int x = 0; x < card_mask.width; ++x) {
      if (std::hypot(x + 0.5 - 172, y + 0.5 - 174) > 106) continue;  // well inside the card's window
      const bool fixed_face = ring_mask.colour_at(x, y) != window;
      fixture_pixels += fixed_face;
      EXPECT_EQ(card_mask.colour_at(x, y), fixed_face ? transparent : window)
          << "(" << x << ", " << y << ")" << (fixed_face ? ": card over the fixed face" : ": ring seen through");
    }
  }
  EXPECT_GT(fixture_pixels, 1000);  // wings, dot, pedestal and index
}

INSTANTIATE_TEST_SUITE_P(Builds, AttitudeArtworkTest, ::testing::ValuesIn(builds_of("Tarvik_Attitude")), build_name);

}  // namespace attitude_artwork_test
}  // namespace bench::testing
