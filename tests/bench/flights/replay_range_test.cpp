// The frames of a replay: round((to - from) x rate / speed), and none (never
// an overflow) for a range that is empty, backwards or not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "flights/replay.h"

namespace bench::flights {
namespace replay_range_test {

TEST(ReplayRange, CountsFramesAndTheirMoments) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    ReplayRange range;
    long long frames;
  } cases[] = {
      {{0, 1, 30}, 30},    {{-1, 2, 4}, 12}, {{0, 1, 7.5}, 8},  {{0, 0.4, 1}, 0},
      {{5, 5, 30}, 0},     {{5, 4, 30}, 0},  {{0, inf, 30}, 0}, {{0, std::nan(""), 30}, 0},
      {{0, 1e300, 30}, 0}, {{0, 1, 0}, 0},   {{0, 1, -30}, 0},  {{-inf, 0, 30}, 0},
      // A time-lapse: an hour at ten seconds of flight per second of video is six minutes of it.
      {{0, 3600, 30, 10}, 10800}, {{0, 1, 30, 0}, 0}, {{0, 1, 30, -1}, 0}, {{0, 1, 30, std::nan("")}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range.from << " to " << c.range.to << " at " << c.range.rate);
    EXPECT_EQ(c.range.frames(), c.frames);
  }
  const ReplayRange range{.from = 2, .to = 3, .rate = 4};
  EXPECT_EQ(range.time_of(0), 2);
  EXPECT_EQ(range.time_of(3), 2.75);
  const ReplayRange lapse{.from = 2, .to = 42, .rate = 4, .speed = 10};
  EXPECT_EQ(lapse.time_of(3), 9.5);
}

}  // namespace replay_range_test
}  // namespace bench::flights
