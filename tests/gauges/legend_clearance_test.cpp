// The legends of the two-needle dials and of the vertical speed indicator
// stay clear of the needles at the readings a pilot meets: no needle changes
// a pixel of a legend's box at any of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/gauge_session.h"
#include "module_builds.h"
#include "render/gauge_renderer.h"

namespace bench::testing {
namespace legend_clearance_test {

constexpr uint32_t power_token = 0x301;

struct Box {
  const char* legend;
  int x, y, width, height;  // the legend's ink, a pixel to spare all round
};

// One reading: the tokens that show it.
using Reading = std::vector<std::pair<uint32_t, double>>;

struct DialLegends {
  const char* module;
  std::vector<Box> boxes;
  std::vector<Reading> readings;
};

// Every pair of the two needles' values, each stepped over its range: the
// token values from `first` to `last` in `steps` equal steps.
std::vector<Reading> both_needles(uint32_t a, double a_first, double a_last, uint32_t b, double b_first, double b_last,
                                  int steps) {
  std::vector<Reading> readings;
  for (int i = 0; i <= steps; ++i)
    for (int j = 0; j <= steps; ++j)
      readings.push_back(
          {{a, a_first + (a_last - a_first) * i / steps}, {b, b_first + (b_last - b_first) * j / steps}});
  return readings;
}

// Temperatures are tokens in degrees Rankine, pressures in pounds per square
// foot, vertical speed in feet per second.
const std::vector<DialLegends> dials = {
    // Both needles over their whole scales: the legends lie where no needle goes.
    {"Tarvik_CHT_EGT",
     {{"EGT", 153, 32, 36, 15},
      {"°C x100", 137, 51, 70, 14},
      {"CHT's °C", 161, 222, 20, 14},
      {"x10", 155, 242, 34, 14},
      {"CHT", 152, 262, 38, 15}},
     both_needles(0x19F, 491.7, 1031.7, 0x237, 491.7, 1661.7, 12)},
    {"Tarvik_Oil",
     {{"PSI", 122, 228, 30, 14}, {"x10", 120, 248, 34, 14}, {"°C", 186, 242, 20, 14}, {"OIL", 156, 267, 38, 18}},
     both_needles(0x231, 491.7, 707.7, 0x232, 0, 11528, 12)},
    {"Tarvik_ManPRturbo",
     {{"MAN PR", 143, 43, 72, 14}, {"INHG", 157, 62, 45, 14}, {"% x10", 156, 222, 56, 14}, {"TURBO", 152, 244, 63, 15}},
     both_needles(0x187, 0, 4243.57, 0x19A, 0, 1, 12)},
    // Level flight, ordinary climbs and descents, and the needle pinned at
    // 2000 feet per minute either way, where it lies between the two lines.
    {"Tarvik_VSI",
     {{"VERTICAL SPEED", 183, 140, 102, 11}, {"100 FEET PER MIN", 182, 193, 103, 10}},
     {{{0x22C, 0}},
      {{0x22C, 8.333}},
      {{0x22C, 16.667}},
      {{0x22C, -8.333}},
      {{0x22C, -16.667}},
      {{0x22C, 33.334}},
      {{0x22C, -33.334}},
      {{0x22C, 50}},
      {{0x22C, -50}}}},
};

class LegendClearanceTest : public ::testing::TestWithParam<std::pair<DialLegends, ModuleBuild>> {};

void PrintTo(const std::pair<DialLegends, ModuleBuild>& dial_build, std::ostream* out) {
  *out << dial_build.first.module << " (" << dial_build.second.backend << ")";
}

TEST_P(LegendClearanceTest, NoNeedleTouchesALegend) {
  const auto& [dial, build] = GetParam();
  host::GaugeSession session(build.path);
  session.add_instance();
  render::GaugeRenderer renderer(session.backend());
  const render::GaugeImage background = renderer.draw_background();

  for (const Box& box : dial.boxes) {
    int ink = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
      for (int x = box.x; x < box.x + box.width; ++x) {
        const render::Rgba pixel = background.pixel(x, y);
        ink += pixel.red + pixel.green + pixel.blue > 3 * 100;
      }
    EXPECT_GT(ink, 20) << "no legend drawn in the box of " << box.legend;
  }

  for (const Reading& reading : dial.readings) {
    session.set_token(power_token, 1);
    for (const auto& [token, value] : reading) session.set_token(token, value);
    session.run_frames(2);
    const render::GaugeImage drawn = renderer.draw_frame(session.last_frame());
    for (const Box& box : dial.boxes) {
      int touched = 0;
      for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) touched += !(drawn.pixel(x, y) == background.pixel(x, y));
      std::string tokens;
      for (const auto& [token, value] : reading) tokens += " " + std::to_string(token) + "=" + std::to_string(value);
      EXPECT_EQ(touched, 0) << box.legend << " touched by a needle at tokens" << tokens;
    }
  }
}

std::vector<std::pair<DialLegends, ModuleBuild>> cases() {
  std::vector<std::pair<DialLegends, ModuleBuild>> all;
  for (const DialLegends& dial : dials)
    for (const ModuleBuild& build : builds_of(dial.module)) all.emplace_back(dial, build);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Dials, LegendClearanceTest, ::testing::ValuesIn(cases()), [](const auto& info) {
  return info.param.first.module + std::string("_") + info.param.second.backend;
});

}  // namespace legend_clearance_test
}  // namespace bench::testing
