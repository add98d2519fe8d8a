// One timeline with clicks and reactions flown three ways: played by the
// real `gauge-bench serve` over its HTTP API, replayed, and checked as a
// scenario. All three run the same frame step, so each frame shows the same
// element values in all of them: the fuel selector turned by its click, the
// BARO knob's clicks stepping the pressure setting through the reaction table.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "flights/replay.h"
#include "flights/scenario.h"
#include "flights/scenario_run.h"
#include "module_builds.h"
#include "running/built_in_reactions.h"
#include "running/live_panel.h"
#include "running/panel_argument.h"
#include "running/reactions.h"
#include "served_panel.h"
#include "timelines/timeline.h"
#include "worker/open_module.h"

namespace bench::testing {
namespace frames_agree_test {

namespace fs = std::filesystem;

// A frame lasts an eighth of a second: the player's time, a sum of frames,
// and replay's, a product, meet exactly.
constexpr int rate = 8;
constexpr double flight_end = 4;

// The panel's values in one frame: for each module, each element's values
// (none for an element without callbacks).
using FrameValues = std::map<std::string, std::vector<std::vector<double>>>;

FrameValues values_of(const running::LivePanel& panel) {
  FrameValues frame;
  for (const auto& module : panel.modules()) {
    auto& elements = frame[module->name];
    for (const host::ElementValues& element : module->session->last_frame()) elements.push_back(element.values);
  }
  return frame;
}

// As GET /api/state gives them.
FrameValues values_of(const Json& state, const std::map<size_t, std::string>& modules_by_place) {
  FrameValues frame;
  for (const Json& place : state["places"]) {
    auto& elements = frame[modules_by_place.at(place["id"].get<size_t>())];
    for (const Json& element : place["elements"]) {
      if (element.contains("values")) {
        elements.push_back(element["values"].get<std::vector<double>>());
      } else if (element.contains("value")) {
        elements.push_back({element["value"].get<double>()});
      } else {
        elements.emplace_back();
      }
    }
  }
  return frame;
}

std::unique_ptr<host::ModuleSession> in_worker(const fs::path& module) {
  return worker::open_module(module, {.executable = GAUGE_BENCH_EXECUTABLE});
}

class FramesAgree : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("frames-agree-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "panel.cfg")
        << "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=520,340\nbackground_color=20,20,20\n"
           "gauge00=Tarvik_Altimeter!Tarvik_Altimeter, 0, 0, 342, 338\n"
           "gauge01=Tarvik_FuelSelector!Tarvik_FuelSelector, 345, 0, 171, 169\n";
    // The pressure setting is left to the reactions: unset, it counts as 0 and
    // its first step starts at the bottom of its range.
    std::ofstream(folder_ / "flight.csv") << "time,altitude,power_available\n"
                                             "0,3000,1\n"
                                             "#!click 1 Tarvik_FuelSelector 300 170\n"
                                             "#!click 2 Tarvik_Altimeter 55 293\n"
                                             "#!click 2.5 Tarvik_Altimeter 55 293\n"
                                             "4,3800,1\n";
    modules_ = native_module("Tarvik_Altimeter").parent_path().string();
    reactions_ = running::read_reactions(running::built_in_reactions(), "reactions.json");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<FrameValues> replayed() const {
    const auto panel = running::open_live_panel(running::find_panel(folder_ / "panel.cfg"),
                                               {.gauge_folders = {modules_}, .open = in_worker});
    std::vector<FrameValues> frames;
    flights::replay(
        *panel, timelines::read_timeline_file(folder_ / "flight.csv"),
        {.from = 0, .to = flight_end, .rate = rate, .speed = 1},
        [&](const render::GaugeImage&, long long) { frames.push_back(values_of(*panel)); }, reactions_);
    return frames;
  }

  // Each frame the player showed while it played, by its number from the start.
  std::map<long long, FrameValues> served() const {
    ServedPanel served({(folder_ / "panel.cfg").string(), "--gauges", modules_, "--rate", std::to_string(rate)});
    std::map<size_t, std::string> modules_by_place;
    const Json panel = served.panel();
    for (const Json& place : panel["places"])
      modules_by_place[place["id"].get<size_t>()] = place["module"].get<std::string>();
    // Replay starts with no token set; the server, in the cruise state.
    EXPECT_EQ(served.post("/api/tokens", R"({"0x4C": 0})").status, 200);
    std::ifstream csv(folder_ / "flight.csv");
    const std::string timeline(std::istreambuf_iterator<char>(csv), {});
    EXPECT_EQ(served.post("/api/timeline?name=flight.csv", timeline, {}, "text/csv").status, 200);
    EXPECT_EQ(served.post("/api/playback", R"({"play": true})").status, 200);
    std::map<long long, FrameValues> frames;
    EXPECT_TRUE(eventually([&] {
      const Json state = served.state();
      if (state["playback"]["loaded"] != true) return false;  // a frame from before the load
      const double time = state["playback"]["time"].get<double>();
      if (time > 0 && time < flight_end)
        frames.try_emplace(std::llround(time * rate), values_of(state, modules_by_place));
      return time >= flight_end;
    })) << served.errors();
    return frames;
  }

  // The check of a scenario that expects every value `frames` give, exactly.
  std::vector<flights::CheckResult> checked(const std::vector<FrameValues>& frames) const {
    Json expectations = Json::array();
    for (size_t frame = 0; frame < frames.size(); ++frame) {
      for (const auto& [module, elements] : frames[frame]) {
        for (size_t element = 0; element < elements.size(); ++element) {
          for (size_t axis = 0; axis < elements[element].size(); ++axis)
            expectations.push_back({{"at", static_cast<double>(frame) / rate},
                                    {"gauge", module},
                                    {"element", element + 1},
                                    {"axis", axis},
                                    {"value", elements[element][axis]}});
        }
      }
    }
    const Json scenario{{"panel", "panel.cfg"},
                        {"gauges", {modules_}},
                        {"timeline", "flight.csv"},
                        {"rate", rate},
                        {"expect", expectations}};
    return flights::run_scenario(flights::read_scenario(scenario.dump(), folder_ / "agree.json"),
                                 {.open = in_worker, .reactions = reactions_});
  }

  fs::path folder_;
  std::string modules_;
  running::ReactionTable reactions_;
};

TEST_F(FramesAgree, ServeReplayAndCheckShowTheSameValuesFrameForFrame) {
  const std::vector<FrameValues> replay = replayed();
  ASSERT_EQ(replay.size(), static_cast<size_t>(flight_end * rate));
  const auto pressure = [](const FrameValues& frame) { return frame.at("Tarvik_Altimeter").at(1).at(1); };
  const auto selector = [](const FrameValues& frame) { return frame.at("Tarvik_FuelSelector").at(1).at(0); };
  EXPECT_NE(selector(replay.front()), selector(replay.back())) << "the click turned the selector";
  EXPECT_NE(pressure(replay[2 * rate + 1]), pressure(replay.back())) << "each BARO click stepped the pressure";

  const std::map<long long, FrameValues> serve = served();
  EXPECT_GT(serve.size(), replay.size() / 2) << "the player's frames were seen";
  EXPECT_TRUE(serve.contains(static_cast<long long>(flight_end * rate) - 1) || serve.rbegin()->first > 2.5 * rate)
      << "frames after the last click were seen";
  for (const auto& [frame, values] : serve) {
    ASSERT_LT(frame, static_cast<long long>(replay.size()));
    EXPECT_EQ(values, replay[frame]) << "frame " << frame << " at " << static_cast<double>(frame) / rate << " s";
  }

  const std::vector<flights::CheckResult> results = checked(replay);
  EXPECT_FALSE(results.empty());
  for (const flights::CheckResult& result : results)
    EXPECT_TRUE(result.passed) << result.name << ": expected " << result.expected << ", got " << result.actual;
}

}  // namespace frames_agree_test
}  // namespace bench::testing
