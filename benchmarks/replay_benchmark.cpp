// How fast a flight replays: the aircraft's main panel (its panel file, each
// module in a worker) flown through the traffic circuit at 30 frames per
// second, each frame's tokens set, run, drawn and turned into the raw frame
// an encoder takes, which then goes nowhere. The panel is loaded once; each
// iteration replays the next 5 seconds of the circuit, four of them (20 s of
// flight) for a steadier figure. The counter `flight_s_per_s` is seconds of
// flight replayed per second of wall time (workers included), for the
// shipped modules (emulated) and the native builds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "flights/replay.h"
#include "flights/rgba_frame.h"
#include "panels/panel_reader.h"
#include "running/live_panel.h"
#include "timelines/timeline.h"
#include "worker/open_module.h"

namespace {

namespace fs = std::filesystem;

constexpr double slice_seconds = 5;
constexpr double frames_per_second = 30;

void replay_circuit(benchmark::State& state, const fs::path& modules) {
  if (!fs::exists(modules / "Tarvik_Attitude.gau")) {
    state.SkipWithError(("no modules in " + modules.string()).c_str());
    return;
  }
  const fs::path panel_file = fs::path(GAUGE_SOURCE_DIRECTORY) / "aircraft/panel/panel.cfg";
  const bench::timelines::Timeline circuit =
      bench::timelines::read_timeline_file(fs::path(GAUGE_SOURCE_DIRECTORY) / "scenarios/circuit.csv");
  bench::running::LivePanel panel(bench::panels::read_panel_file(panel_file),
                                 {.panel_folder = panel_file.parent_path(),
                                  .gauge_folders = {modules},
                                  .windows = bench::running::MainWindow{},
                                  .open = [](const fs::path& module) {
                                    return bench::worker::open_module(module, {.executable = GAUGE_BENCH_EXECUTABLE});
                                  }});
  std::vector<uint8_t> frame;
  double from = circuit.start();
  long long frames = 0;
  for (auto _ : state) {
    const bench::flights::ReplayRange range{.from = from, .to = from + slice_seconds, .rate = frames_per_second};
    bench::flights::replay(panel, circuit, range, [&](const bench::render::GaugeImage& picture, long long) {
      bench::flights::rgba_frame(picture, frame);
      benchmark::DoNotOptimize(frame.data());
      ++frames;
    });
    from = range.to >= circuit.end() ? circuit.start() : range.to;
  }
  panel.kill_all();
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["flight_s_per_s"] =
      benchmark::Counter(static_cast<double>(frames) / frames_per_second, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(replay_circuit, shipped, fs::path(GAUGE_SHIPPED_MODULES))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);
BENCHMARK_CAPTURE(replay_circuit, native, fs::path(GAUGE_NATIVE_MODULES))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
