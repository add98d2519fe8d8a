// A module in its worker and the same module in the bench's own process are
// the same gauge: every module of both builds, through a table of states,
// gives the same description, values, texts, flags, key events, faults,
// sound counts and bitmaps, to the last bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cruise_state.h"
#include "module_builds.h"
#include "worker/open_module.h"
#include "worker/protocol.h"

namespace bench::testing {
namespace worker_agreement_test {

struct Setting {
  uint32_t token;
  double value;
};

// Power off, the cruise, and values past every scale, NaN among them.
const std::vector<std::vector<Setting>> states = {
    {},
    {{0x301, 1}},
    {{0x301, 1}, {0x3D, 1e300}, {0x4A, -1e9}, {0x50, std::nan("")}, {0x235, -5}, {0x308, 1e9}, {0x43, 1}},
};

std::vector<uint8_t> bits(const nlohmann::json& value) {
  return nlohmann::json::to_cbor(value);
}

// Everything a command reads of a session after `state`, two frames and a click on every click area.
std::vector<uint8_t> life_of(host::ModuleSession& session, const std::vector<Setting>& state, bool cruise) {
  if (cruise) host::set_cruise_state(session);
  for (const auto& [token, value] : state) session.set_token(token, value);
  session.add_instance();
  session.run_frames(2);
  for (const auto& area : session.description().click_areas) session.click({area.box.x, area.box.y});
  session.run_frames(1);
  nlohmann::json life = {{"format", session.format()},
                         {"description", worker::to_message(session.description())},
                         {"frame", worker::to_message(session.last_frame())},
                         {"instances", session.live_instances()}};
  session.kill_all();
  const model::PanelServices& services = session.services();
  for (const auto& event : services.key_events()) life["key_events"].push_back({event.event, event.value});
  life["faults"] = services.faults();
  life["sound_faults"] = services.sound().faults();
  const model::SoundCounts& counts = services.sound().counts();
  life["sound"] = {counts.loads, counts.releases, counts.terminate_calls};
  const auto background = session.bitmap(session.description().elements.at(0).resource);
  life["background"] = background ? nlohmann::json::binary(*background) : nlohmann::json();
  return bits(life);
}

class WorkerAgreementTest : public ::testing::TestWithParam<ModuleBuild> {};

TEST_P(WorkerAgreementTest, TheWorkerAndTheBenchsOwnProcessAgree) {
  worker::OpenOptions in_process{.isolation = worker::Isolation::in_process};
  worker::OpenOptions in_worker{.executable = GAUGE_BENCH_EXECUTABLE};
  for (size_t state = 0; state < states.size(); ++state) {
    for (bool cruise : {false, true}) {
      SCOPED_TRACE("state " + std::to_string(state) + (cruise ? " over the cruise" : ""));
      const auto here = worker::open_module(GetParam().path, in_process);
      const auto there = worker::open_module(GetParam().path, in_worker);
      EXPECT_EQ(life_of(*here, states[state], cruise), life_of(*there, states[state], cruise));
    }
  }
}

std::vector<ModuleBuild> every_build() {
  std::vector<ModuleBuild> builds;
  for (const std::string& module : modules_in_both_builds()) {
    for (ModuleBuild& build : builds_of(module)) {
      build.backend = module + "_" + build.backend;
      builds.push_back(std::move(build));
    }
  }
  return builds;
}

INSTANTIATE_TEST_SUITE_P(Modules, WorkerAgreementTest, ::testing::ValuesIn(every_build()), build_name);

}  // namespace worker_agreement_test
}  // namespace bench::testing
