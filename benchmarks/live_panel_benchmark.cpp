// The processor time one frame of a live panel costs, as `gauge-bench serve`
// runs it: the aircraft's panel file, both windows, with every module in a worker of
// its own (the shipped modules emulated, or the native builds), one frame
// step per frame (running::FrameStep: the frame, its report, the reactions),
// a token changed every frame. Both sides count: the bench's own process (the
// frame's requests, replies and placements) and the workers (the modules'
// code, emulated or not). A worker is alive while it is measured, so
// RUSAGE_CHILDREN, which counts only children that have ended, cannot see
// it: each worker's own processor clock is read instead.
//
//   build/native/benchmarks/live_panel_benchmark
//
// The counters are per frame: bench_ms (this process), workers_ms (all
// workers together) and state_json_ms (writing /api/state for the frame,
// which the server does once per frame a page is shown).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "host/cruise_state.h"
#include "panels/panel_reader.h"
#include "running/frame_step.h"
#include "running/live_panel.h"
#include "server/panel_json.h"

namespace {

namespace fs = std::filesystem;

double own_processor_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double workers_processor_seconds(const bench::running::LivePanel& panel) {
  double seconds = 0;
  for (const auto& module : panel.modules()) {
    if (module->session) seconds += module->session->processor_seconds().value_or(0.0);
  }
  return seconds;
}

void live_panel_frame(benchmark::State& state, const fs::path& modules) {
  const fs::path panel_file = fs::path(GAUGE_AIRCRAFT_FOLDER) / "panel" / "panel.cfg";
  if (!fs::is_directory(modules)) {
    state.SkipWithError(("no modules in " + modules.string()).c_str());
    return;
  }
  bench::running::LivePanel panel(bench::panels::read_panel_file(panel_file),
                                 {.panel_folder = panel_file.parent_path(),
                                  .gauge_folders = {modules},
                                  .windows = bench::running::AllWindows{},
                                  .open = [](const fs::path& module) {
                                    return bench::worker::open_module(module, {.executable = GAUGE_BENCH_EXECUTABLE});
                                  }});
  for (const auto& setting : bench::host::cruise_state()) panel.set_token(setting.token, setting.value);
  const bench::running::ReactionTable reactions;
  bench::running::FrameStep step(panel, reactions);
  for (int frame = 0; frame < 60; ++frame) step.run();
  int running = 0;
  for (const auto& module : panel.modules()) running += module->running();
  if (running == 0) state.SkipWithError("no module runs");

  const std::map<const bench::running::LiveModule*, bench::server::ModuleRecord> records;
  const std::deque<bench::server::LoggedKeyEvent> key_events;
  double airspeed = 100;
  double state_json_seconds = 0;
  const double own_before = own_processor_seconds();
  const double workers_before = workers_processor_seconds(panel);
  uint64_t frame = 0;
  for (auto _ : state) {
    airspeed = airspeed > 150 ? 100 : airspeed + 0.5;  // a live panel's tokens change every frame
    panel.set_token(0x3D, airspeed);
    benchmark::DoNotOptimize(step.run());
    const double json_before = own_processor_seconds();
    benchmark::DoNotOptimize(
        bench::server::state_json({panel, records, 60}, {++frame, frame / 60.0, panel.tokens(), key_events}).dump());
    state_json_seconds += own_processor_seconds() - json_before;
  }
  const double frames = static_cast<double>(state.iterations());
  const double own = own_processor_seconds() - own_before - state_json_seconds;
  state.counters["modules"] = running;
  state.counters["bench_ms"] = own / frames * 1000;
  state.counters["workers_ms"] = (workers_processor_seconds(panel) - workers_before) / frames * 1000;
  state.counters["state_json_ms"] = state_json_seconds / frames * 1000;
}

BENCHMARK_CAPTURE(live_panel_frame, shipped, fs::path(GAUGE_SHIPPED_MODULES))
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);
BENCHMARK_CAPTURE(live_panel_frame, native, fs::path(GAUGE_NATIVE_MODULES))
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
