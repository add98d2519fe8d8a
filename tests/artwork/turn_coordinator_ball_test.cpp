// The turn coordinator's ball: round, inside its box (x 269 to 314, y 2 to
// 37), and centred on its pivot's row so that it swings about one line.
#include <gtest/gtest.h>

#include <algorithm>

#include "gauge/bmp.h"

namespace turn_coordinator_ball_test {

TEST(TurnCoordinatorBall, IsARoundBallInItsBoxOnThePivotsRow) {
  const gauge::bmp::IndexedBitmap ball =
      gauge::bmp::read_file(GAUGE_SOURCE_ROOT "/flight/turn_coordinator/ball_1600.bmp");
  int left = ball.width, right = -1, top = ball.height, bottom = -1;
  for (int y = 0; y < ball.height; ++y)
    for (int x = 0; x < ball.width; ++x)
      if (ball.colour_at(x, y) != gauge::bmp::transparent) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no ball painted";
  EXPECT_GE(left, 269);
  EXPECT_LE(right, 314);
  EXPECT_GE(top, 2);
  EXPECT_LE(bottom, 37);
  const int across = right - left + 1, down = bottom - top + 1;
  EXPECT_GE(down, 34) << "as tall as the box allows";
  EXPECT_NEAR(across, down, 1) << "round, not an egg";
  EXPECT_EQ(top + bottom, 2 * 20) << "centred on the pivot's row 20";
}

}  // namespace turn_coordinator_ball_test
