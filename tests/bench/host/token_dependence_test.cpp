// Finding what a gauge reads and what each token moves, from the outside: the
// same in the bench's process and through a worker, whatever the number of
// instances, and within the hold the probe gives each value.
#include "host/token_dependence.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/cruise_state.h"
#include "module_builds.h"
#include "worker/open_module.h"

namespace bench::testing {
namespace token_dependence_test {

std::unique_ptr<host::ModuleSession> open(const ModuleBuild& build, worker::Isolation isolation) {
  return worker::open_module(build.path, {.isolation = isolation, .executable = GAUGE_BENCH_EXECUTABLE});
}

const char* isolation_name(worker::Isolation isolation) {
  return isolation == worker::Isolation::worker ? "worker" : "in process";
}

class AltimeterProbeTest : public ::testing::TestWithParam<ModuleBuild> {};

TEST_P(AltimeterProbeTest, EveryLookupComesBackInOrderThroughAWorker) {
  const std::vector<uint32_t> refresh_list{0x4A, 0x4B, 0x4C, 0x301, 0x6D};
  for (worker::Isolation isolation : {worker::Isolation::in_process, worker::Isolation::worker}) {
    const auto session = open(GetParam(), isolation);
    session->add_instance();
    session->run_frames(2);
    session->add_instance();
    session->run_frames(1);  // both instances refresh
    std::vector<uint32_t> expected;
    for (int update = 0; update < 4; ++update)
      expected.insert(expected.end(), refresh_list.begin(), refresh_list.end());
    EXPECT_EQ(session->services().lookups(), expected) << isolation_name(isolation);
  }
}

// The needles follow the altitude behind the power gate; the drum follows the
// pressure setting with power on or off; 0x4B and 0x6D are refreshed and unread.
TEST_P(AltimeterProbeTest, FindsWhatEachTokenMovesWhereverTheModuleRuns) {
  const std::vector<host::RefreshedToken> expected{{0x4A, {2, 3}}, {0x4B, {}}, {0x4C, {1}}, {0x301, {2, 3}}, {0x6D, {}}};
  for (worker::Isolation isolation : {worker::Isolation::in_process, worker::Isolation::worker}) {
    for (int instances : {0, 1, 2}) {  // none: the probe adds one
      const auto session = open(GetParam(), isolation);
      for (int instance = 0; instance < instances; ++instance) session->add_instance();
      EXPECT_EQ(host::probe_tokens(*session), expected) << isolation_name(isolation) << ", " << instances << " instances";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Altimeter, AltimeterProbeTest, ::testing::ValuesIn(builds_of("Tarvik_Altimeter")), build_name);

// The AMPS light (element 10) shows after 20 frames with the current below -1:
// the probe's hold sees it follow the current, a hold of one frame per value
// does not.
class AnnunciatorProbeTest : public ::testing::TestWithParam<ModuleBuild> {};

TEST_P(AnnunciatorProbeTest, ADebounceLongerThanTheHoldIsMissed) {
  constexpr uint32_t current = 0x2EF;
  constexpr size_t amps_light = 9;
  struct Case {
    int frames_per_value;
    std::vector<size_t> moved;
  };
  for (const auto& [frames, moved] : {Case{1, {}}, Case{host::ProbeOptions{}.frames_per_value, {amps_light}}}) {
    const auto session = open(GetParam(), worker::Isolation::in_process);
    const auto tokens = host::probe_tokens(*session, {.frames_per_value = frames});
    const auto found = std::ranges::find(tokens, current, &host::RefreshedToken::token);
    ASSERT_NE(found, tokens.end());
    EXPECT_EQ(found->moves, moved) << frames << " frames";
  }
}

// What a light follows at a moment of flight. FUEL LOW is lit while either
// tank holds under 25 gallons: with both under it, no tank alone puts it
// out, and both are its causes all the same; with one, that one is. OIL PRS
// (element 8) is lit outside 20 to 70 psi; the cover plate follows the power
// and the background nothing, whatever the state.
TEST_P(AnnunciatorProbeTest, FindsWhatEachLightFollowsAtTheStateItStandsIn) {
  constexpr size_t background = 0, fuel_low = 5, oil_prs = 7, cover = 10;
  constexpr uint32_t front = 0x130, rear = 0x12F, oil_pressure = 0x232;
  struct Case {
    const char* state;
    std::vector<host::SetToken> settings;  // over the cruise state
    std::vector<uint32_t> fuel_low_follows;
  };
  const Case cases[] = {
      {"both tanks low, 74 psi", {{front, 20}, {rear, 21}, {oil_pressure, 10656}}, {front, rear}},
      {"the front tank low, 74 psi", {{front, 20}, {oil_pressure, 10656}}, {front}},
      {"cruise", {}, {front, rear}},  // out: either tank going low lights it
  };
  for (worker::Isolation isolation : {worker::Isolation::in_process, worker::Isolation::worker}) {
    for (const Case& test : cases) {
      const auto session = open(GetParam(), isolation);
      host::set_cruise_state(*session);
      for (const host::SetToken& setting : test.settings) session->set_token(setting.token, setting.value);
      const std::vector<host::ElementCause> causes = host::probe_causes(*session);
      const std::string where = std::string(test.state) + ", " + isolation_name(isolation);
      ASSERT_EQ(causes.size(), 11u) << where;
      EXPECT_EQ(causes[fuel_low].tokens, test.fuel_low_follows) << where;
      EXPECT_EQ(causes[oil_prs].tokens, std::vector<uint32_t>{oil_pressure}) << where;
      EXPECT_EQ(causes[cover].tokens, std::vector<uint32_t>{host::power_token}) << where;
      EXPECT_EQ(causes[background], host::ElementCause{}) << where;
      // The state probed is the state left.
      for (const host::SetToken& setting : test.settings)
        EXPECT_EQ(session->services().token(setting.token), setting.value) << where;
    }
  }
}

// A probe given up (the server that asked for it stops) ends before the next
// value's frames, not thousands of frames later.
TEST_P(AnnunciatorProbeTest, AProbeGivenUpEndsBeforeTheNextValuesFrames) {
  const auto session = open(GetParam(), worker::Isolation::in_process);
  host::set_cruise_state(*session);
  int asked = 0;
  EXPECT_THROW(host::probe_causes(*session, {.given_up = [&] { return ++asked == 3; }}), host::ProbeGivenUp);
  EXPECT_EQ(asked, 3);
}

INSTANTIATE_TEST_SUITE_P(Annunciator, AnnunciatorProbeTest, ::testing::ValuesIn(builds_of("Tarvik_Annunciator")),
                         build_name);

// A module that fails at one of the values tried: the error names the token
// and the value, so that the fault can be reproduced with `run --set`.
TEST(TokenProbeFaults, AModuleThatFailsAtATriedValueIsNamedWithTheTokenAndTheValue) {
  // Token 0x10 at 1 makes its needle's callback read address 0.
  const ModuleBuild faulting{"pe32", std::filesystem::path(GAUGE_PROBE_MODULES) / "Probe.gau"};
  for (worker::Isolation isolation : {worker::Isolation::in_process, worker::Isolation::worker}) {
    const auto session = open(faulting, isolation);
    try {
      host::probe_tokens(*session, {.frames_per_value = 1});
      ADD_FAILURE() << isolation_name(isolation) << ": no error";
    } catch (const model::ModuleError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("read unmapped memory at 0x00000000"), std::string::npos) << message;
      EXPECT_TRUE(message.ends_with(" (with token 0x10 at 1)")) << message;
    }
  }
}

}  // namespace token_dependence_test
}  // namespace bench::testing
