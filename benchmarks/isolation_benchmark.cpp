// What running every module in a worker process of its own costs: one frame
// of the whole panel (a token changed, then update, every value callback and
// draw of each module, all modules started before any is waited for), with
// the modules in the bench's own process and in their workers; printed at the end as the ratio, for the shipped modules
// (emulated) and the native builds.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/cruise_state.h"
#include "worker/open_module.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> modules_in(const fs::path& directory) {
  std::vector<fs::path> modules;
  if (!fs::is_directory(directory)) return modules;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".gau") modules.push_back(entry.path());
  }
  std::sort(modules.begin(), modules.end());
  return modules;
}

void panel_frame(benchmark::State& state, const fs::path& directory, bench::worker::Isolation isolation) {
  std::vector<std::unique_ptr<bench::host::ModuleSession>> panel;
  for (const fs::path& module : modules_in(directory)) {
    auto session = bench::worker::open_module(module, {.isolation = isolation, .executable = GAUGE_BENCH_EXECUTABLE});
    bench::host::set_cruise_state(*session);
    session->add_instance();
    session->run_frames(2);
    panel.push_back(std::move(session));
  }
  if (panel.empty()) state.SkipWithError("no modules");
  std::vector<bench::host::ModuleSession*> sessions;
  for (auto& session : panel) sessions.push_back(session.get());
  double airspeed = 100;
  for (auto _ : state) {
    airspeed = airspeed > 150 ? 100 : airspeed + 0.5;  // a live panel's tokens change every frame
    for (auto* session : sessions) session->set_token(0x3D, airspeed);
    bench::host::run_frames_together(sessions);
  }
  state.counters["modules"] = static_cast<double>(panel.size());
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const auto slash = name.rfind('/');
      const double microseconds = run.GetAdjustedRealTime() *
                                  benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
      auto& row = rows_[name.substr(0, slash)];
      (name.substr(slash + 1) == "in_process" ? row.in_process_us : row.worker_us) = microseconds;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto& out = GetOutputStream();
    out << fmt::format("\n{:<22} {:>14} {:>14} {:>8}\n", "one panel frame of", "in process µs", "workers µs", "ratio");
    for (const auto& [name, row] : rows_) {
      out << fmt::format("{:<22} {:>14.1f} {:>14.1f} {:>8.2f}\n", name, row.in_process_us, row.worker_us,
                         row.worker_us / row.in_process_us);
    }
  }

 private:
  struct Row {
    double in_process_us = 0;
    double worker_us = 0;
  };
  std::map<std::string, Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const auto& [name, directory] : std::map<std::string, fs::path>{{"ShippedPanel", GAUGE_SHIPPED_MODULES},
                                                                       {"NativePanel", GAUGE_NATIVE_MODULES}}) {
    benchmark::RegisterBenchmark((name + "/in_process").c_str(), panel_frame, directory, bench::worker::Isolation::in_process)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/workers").c_str(), panel_frame, directory, bench::worker::Isolation::worker)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
