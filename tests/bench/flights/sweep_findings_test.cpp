// Sweep findings: each fault a needle can show, from angle series made to
// show it, and the findings of real sweeps of the airspeed indicator on
// every build: clean over its dial, pinned at both stops beyond it.
#include "flights/sweep_findings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/token_catalogue.h"
#include "module_builds.h"
#include "worker/open_module.h"

namespace bench::flights {
namespace sweep_findings_test {

using Angles = std::vector<std::optional<double>>;

// The part of a finding that the tests compare: its kind and the samples it spans, both ends
// included, so {pinned, 0, 3} covers four samples. The element and the degrees are left out and
// checked in a test of their own.
struct Found {
  FindingKind kind;
  size_t first;
  size_t last;
  bool operator==(const Found&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Found;
// without it a failed comparison would print raw bytes.
void PrintTo(const Found& found, std::ostream* out) {
  *out << finding_name(found.kind) << " " << found.first << ".." << found.last;
}

// Keeps the findings in order, so a comparison checks their order and number too.
std::vector<Found> found(const std::vector<SweepFinding>& findings) {
  std::vector<Found> kinds;
  for (const SweepFinding& finding : findings) kinds.push_back({finding.kind, finding.first, finding.last});
  return kinds;
}

struct Series {
  std::string_view what;
  Angles angles;
  // The last two cases have the same still angles: only this flag tells a pinned needle from one
  // the token does not reach.
  bool value_changes;
  std::vector<Found> expected;
};

TEST(SweepFindings, FlagsEachFaultOfANeedle) {
  using enum FindingKind;
  const std::nullopt_t none = std::nullopt;
  // A step is the short way round between neighbouring angles: 359 to 2 is 3 degrees forward. A
  // faulty step is named by the samples on both sides, so 9 to 60 is 3..4, and 30, 28, 26 joins
  // two steps into 3..5. Three equal angles make a pin, two do not.
  const Series cases[] = {
      {"an even turn is clean", {0, 3, 6, 9, 12, 15, 18, 21}, true, {}},
      {"a steeper stretch of the dial is no jump", {0, 1, 2, 3, 6, 9, 12, 15}, true, {}},
      {"a needle that crosses straight up turns the short way", {350, 353, 356, 359, 2, 5, 8, 11}, true, {}},
      {"one step far larger than its neighbours", {0, 3, 6, 9, 60, 63, 66, 69}, true, {{jump, 3, 4}}},
      {"a small step among still ones is no jump", {0, 0, 0, 0, 4, 4, 4, 4}, true, {{pinned, 0, 3}, {pinned, 4, 7}}},
      {"a step back against the net direction", {0, 3, 6, 9, 7, 10, 13, 16}, true, {{turns_back, 3, 4}}},
      {"steps back in a row make one finding", {0, 10, 20, 30, 28, 26, 36, 46, 56, 66}, true, {{turns_back, 3, 5}}},
      {"leaving a stop at the needle's pace is no jump", {5, 5, 5, 35, 65, 95, 125}, true, {{pinned, 0, 2}}},
      {"a value the table cannot place", {0, 3, none, none, 12, 15, 18, 21}, true, {{no_angle, 2, 3}}},
      {"resting on both stops", {5, 5, 5, 10, 20, 30, 40, 40, 40, 40}, true, {{pinned, 0, 2}, {pinned, 6, 9}}},
      {"two values on a stop are not yet pinned", {5, 5, 10, 20, 30, 40, 50, 50}, true, {}},
      {"a still needle whose value moves is pinned all along", {7, 7, 7, 7}, true, {{pinned, 0, 3}}},
      {"a still needle the token does not reach is not pinned", {7, 7, 7, 7}, false, {}},
  };
  for (const Series& series : cases) {
    EXPECT_EQ(found(find_needle_faults(0, series.angles, series.value_changes)), series.expected) << series.what;
  }
}

TEST(SweepFindings, AJumpReportsItsSizeAndAPinReportsItsAngle) {
  const auto jump = find_needle_faults(4, {0, 3, 6, 9, 60, 63, 66, 69}, true);
  // Stops the test here when the count is wrong, since indexing an empty vector is undefined. The
  // size expected below is 60 - 9 = 51.
  ASSERT_EQ(jump.size(), 1u);
  EXPECT_EQ(jump[0].element, 4u);
  EXPECT_DOUBLE_EQ(jump[0].degrees, 51);
  const auto pinned = find_needle_faults(0, {12.5, 12.5, 12.5, 15, 17.5}, true);
  ASSERT_EQ(pinned.size(), 1u);
  EXPECT_DOUBLE_EQ(pinned[0].degrees, 12.5);
}

class AirspeedSweep : public ::testing::TestWithParam<testing::ModuleBuild> {
 protected:
  Sweep sweep(double from, double to) {
    session_ = worker::open_module(GetParam().path, {.isolation = worker::Isolation::in_process});
    renderer_.emplace(*session_);
    return sweep_token(*session_, *renderer_, {.token = 0x3D, .from = from, .to = to, .steps = 80});
  }
  // Declared before the renderer made from it, so it is destroyed after it.
  std::unique_ptr<host::ModuleSession> session_;
  std::optional<render::GaugeRenderer> renderer_;
};

TEST_P(AirspeedSweep, IsCleanOverItsDial) {
  const Sweep swept = sweep(0, 160);
  EXPECT_TRUE(find_needle_faults(swept).empty());
  // Element 0 stays the same through the sweep; element 1 is the needle. 80 steps give 81 samples,
  // 2 knots apart.
  const SweptElement& needle = swept.elements.at(1);
  ASSERT_EQ(needle.kind, model::ElementKind::needle);
  EXPECT_TRUE(element_changes(needle));
  EXPECT_FALSE(element_changes(swept.elements.at(0)));
  EXPECT_EQ(needle.samples.size(), 81u);
  EXPECT_DOUBLE_EQ(needle.samples.back().values.at(0), 160);
}

TEST_P(AirspeedSweep, RestsOnBothStopsBeyondItsDial) {
  const Sweep swept = sweep(-40, 280);  // 4 knots a step: 10 steps below 0, 30 above 160
  // Sample 10 is -40 + 10 * 4 = 0 and sample 50 is -40 + 50 * 4 = 160: the ends of the dial
  // already count as resting on the stop.
  EXPECT_EQ(found(find_needle_faults(swept)),
            (std::vector<Found>{{FindingKind::pinned, 0, 10}, {FindingKind::pinned, 50, 80}}));
}

// With the power token at 0 the needle's value does not change, so its stillness is no pin. The
// sweep is made here because the fixture's helper takes no settings.
TEST_P(AirspeedSweep, UnpoweredItStaysOnZeroAndIsNotFlagged) {
  session_ = worker::open_module(GetParam().path, {.isolation = worker::Isolation::in_process});
  renderer_.emplace(*session_);
  const Sweep swept = sweep_token(*session_, *renderer_,
                                  {.token = 0x3D, .from = 0, .to = 160, .steps = 8, .settings = {{host::power_token, 0}}});
  EXPECT_FALSE(values_change(swept.elements.at(1)));
  EXPECT_TRUE(find_needle_faults(swept).empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, AirspeedSweep, ::testing::ValuesIn(testing::builds_of("Tarvon_Airspeed")),
                         testing::build_name);

TEST(SweepValues, IncludeBothEndsExactly) {
  // The count is of steps, so 4 steps give 5 values. Quarters are exact in binary, which lets the
  // vectors be compared with ==.
  EXPECT_EQ(sweep_values(0, 1, 4), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(sweep_values(10, -10, 2), (std::vector<double>{10, 0, -10}));
  EXPECT_THROW(sweep_values(0, 1, 0), std::invalid_argument);
  EXPECT_THROW(sweep_values(0, INFINITY, 10), std::invalid_argument);
}

}  // namespace sweep_findings_test
}  // namespace bench::flights
