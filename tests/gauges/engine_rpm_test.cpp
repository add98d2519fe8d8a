// The engine RPM indicator: token 0x186 in revolutions per minute, held to
// 0..2000, and 0 without power.
#include "dial_gauge_test.h"

namespace bench::testing {
namespace engine_rpm_test {

constexpr uint32_t engine_rpm = 0x186;
constexpr size_t needle = 1;

class EngineRpmTest : public DialGaugeTest {};

// The values are only clamped, never converted, so results are exact. 2000.0000000000002 and
// -1e-300 lie just outside the limits and show that the clamp leaves no margin.
TEST_P(EngineRpmTest, NeedleShowsTheEngineSpeedWithinTheScale) {
  expect_readings(needle, engine_rpm,
                  {{1850, 1850},  // inside the red arc
                   {0, 0},
                   {2000, 2000},
                   {2000.0000000000002, 2000},
                   {2600, 2000},
                   {-50, 0},
                   {-1e-300, 0},
                   {1e308, 2000},
                   {inf, 2000},
                   {-inf, 0}});
}

TEST_P(EngineRpmTest, NanPassesThroughTheClamp) {
  EXPECT_TRUE(std::isnan(reading(needle, engine_rpm, nan)));
}

TEST_P(EngineRpmTest, PowerOffHoldsTheNeedleAtZero) {
  expect_power_gate({engine_rpm});
}

TEST_P(EngineRpmTest, UnreadTokensChangeNothing) {
  // 1200 lies inside the scale, so a change in either direction would show. Token 0 is in the
  // refresh list too and is treated like the others.
  expect_unread_tokens_ignored({{engine_rpm, 1200}}, {0x277, 0x194, 0x2BC, 0});
}

TEST_P(EngineRpmTest, RecordsDescribeTheDial) {
  // This module's native build also supplies the reference needle picture that the shared picture
  // check uses for every dial.
  expect_records(
      {.name = "Tarvik_EngineRPM",
       .background = 0x1800,
       .needles = {{.bitmap = 0x1900, .pivot = {175, 168}, .calibration = {{{58, 237}, 0}, {{292, 237}, 2000}}}},
       .tooltip = "Engine RPM",
       .refresh_list = {0x277, 0x301, 0x194, 0x2BC, 0x186, 0}});
}

TEST_P(EngineRpmTest, NeedleTurnsClockwiseOverTheTopAsTheSpeedRises) {
  // The whole sweep is about 240 degrees, and from 239.7 straight to 120.1 the signed difference
  // would be -119.6, seemingly counter-clockwise. Steps of 500 turn the needle about 60 degrees
  // each and keep the sign right.
  expect_turns(needle, engine_rpm, {0, 500, 1000, 1500, 2000}, Turn::clockwise);
}

TEST_P(EngineRpmTest, NeedleStandsOnItsMarks) {
  // Angles wrap at the top: 1900 gives 239.7 + 0.95 * 240.4 = 468.1, which is 108.1 after a full
  // turn is taken off.
  expect_needle_on_marks(needle, engine_rpm, {{0, 239.7}, {1000, 359.9}, {1900, 108.1}, {2000, 120.1}});
}

INSTANTIATE_TEST_SUITE_P(Builds, EngineRpmTest, ::testing::ValuesIn(builds_of("Tarvik_EngineRPM")), build_name);

}  // namespace engine_rpm_test
}  // namespace bench::testing
