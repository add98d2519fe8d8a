// What running the shipped modules in the emulator costs: one frame (update,
// every value callback, draw) of each module, native and emulated, and of the
// whole panel; printed at the end as a table of ratios, with the x86
// instructions each emulated frame executes and the emulated panel frame's
// share of a 60 Hz frame.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "emulated/emulated_backend.h"
#include "host/gauge_session.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t power_token = 0x301;
constexpr double sixty_hertz_frame_us = 1e6 / 60;
// Each name selects a module directory and ends the benchmark's name, where RatioReporter reads it
// back to choose the column.
const std::vector<std::string> backends = {"native", "pe32"};

fs::path module_directory(const std::string& backend) {
  return backend == "native" ? fs::path(GAUGE_NATIVE_MODULES) : fs::path(GAUGE_SHIPPED_MODULES);
}

// The modules present in both builds, by name.
std::vector<std::string> module_names() {
  std::vector<std::string> names;
  // An empty list makes main stop with a message instead of an exception from the iterator.
  if (!fs::is_directory(module_directory("pe32"))) return names;
  for (const auto& entry : fs::directory_iterator(module_directory("pe32"))) {
    if (entry.path().extension() != ".gau") continue;
    const auto name = entry.path().stem().string();
    // A module found in one build only is left out, since its ratio would have nothing to compare
    // with.
    if (fs::exists(module_directory("native") / (name + ".gau"))) names.push_back(name);
  }
  // The directory iterator gives no fixed order; sorting keeps the runs in the same order each
  // time.
  std::sort(names.begin(), names.end());
  return names;
}

// Powered, and past the first draw, so that every frame measured is alike.
std::unique_ptr<bench::host::GaugeSession> running_session(const std::string& backend, const std::string& module) {
  auto session = std::make_unique<bench::host::GaugeSession>(module_directory(backend) / (module + ".gau"));
  session->add_instance();
  session->set_token(power_token, 1.0);
  session->run_frames(2);
  return session;
}

// A session whose backend gives no instruction count adds 0 to the total.
uint64_t instructions(const std::vector<std::unique_ptr<bench::host::GaugeSession>>& sessions) {
  uint64_t total = 0;
  for (const auto& session : sessions) total += bench::emulated::emulated_instructions(session->backend()).value_or(0);
  return total;
}

// One iteration runs one frame of every module given: a single one for "Frame/...", all of them
// for "Panel/...". Sessions are built before the timed loop, so loading and the first frames are
// not measured.
void run_frames(benchmark::State& state, const std::string& backend, const std::vector<std::string>& modules) {
  std::vector<std::unique_ptr<bench::host::GaugeSession>> sessions;
  for (const auto& module : modules) sessions.push_back(running_session(backend, module));
  // Read after the warm-up frames, so that the difference taken below covers the measured
  // iterations alone.
  const uint64_t before = instructions(sessions);
  for (auto _ : state) {
    for (auto& session : sessions) session->run_frames(1);
  }
  if (backend == "pe32") {
    // kAvgIterations divides by the iteration count: 5,000,000 instructions over 1,000 iterations
    // are reported as 5,000 for each.
    state.counters["x86_instructions"] =
        benchmark::Counter(static_cast<double>(instructions(sessions) - before), benchmark::Counter::kAvgIterations);
  }
}

// The console output as usual, then the native and emulated times side by side.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Collects the times as the runs are reported; the two backends of one benchmark arrive
  // separately and meet in the same row.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      // Only measured runs fill the table: aggregates such as a mean over repetitions, and runs
      // that failed, are passed over.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      // The last slash parts the row from the backend: "Frame/x/native" gives row "Frame/x" and
      // column "native", and "Panel/pe32" gives row "Panel".
      const auto slash = name.rfind('/');
      auto& row = rows_[name.substr(0, slash)];
      // The time comes in the run's own unit, and the multipliers are units per second: 2 ms
      // becomes 2 * 1e6 / 1e3 = 2000 µs.
      const double microseconds = run.GetAdjustedRealTime() *
                                  benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (name.substr(slash + 1) == "native") {
        row.native_us = microseconds;
      } else {
        row.emulated_us = microseconds;
        if (auto found = run.counters.find("x86_instructions"); found != run.counters.end()) {
          row.instructions = found->second.value;
        }
      }
    }
  }

  // Prints the table once all runs are in, because a ratio needs both backends. The map keeps the
  // rows sorted by name, so the "Frame/" rows come before "Panel".
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto& out = GetOutputStream();
    out << fmt::format("\n{:<34} {:>12} {:>12} {:>8} {:>18}\n", "one frame of", "native µs", "emulated µs", "ratio",
                       "x86 instructions");
    for (const auto& [name, row] : rows_) {
      out << fmt::format("{:<34} {:>12.2f} {:>12.2f} {:>8.1f} {:>18.0f}\n", name, row.native_us, row.emulated_us,
                         row.emulated_us / row.native_us, row.instructions);
    }
    // A benchmark filter on the command line can leave the panel out; then this sentence is not
    // printed. With 5000 µs it reads 5.00 ms, 30.0% of a 16.7 ms frame.
    if (auto panel = rows_.find("Panel"); panel != rows_.end()) {
      out << fmt::format("\nThe emulated panel frame takes {:.2f} ms, {:.1f}% of a 60 Hz frame ({:.1f} ms).\n",
                         panel->second.emulated_us / 1000, 100 * panel->second.emulated_us / sixty_hertz_frame_us,
                         sixty_hertz_frame_us / 1000);
    }
  }

 private:
  struct Row {
    double native_us = 0;
    double emulated_us = 0;
    double instructions = 0;
  };
  std::map<std::string, Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const auto modules = module_names();
  if (modules.empty()) {
    std::cerr << "No shipped modules in " << module_directory("pe32")
              << ": build the win32 preset and copy its modules there first (scripts/build-all).\n";
    return 1;
  }
  // The native runs are all registered before the emulated ones, so the two times of a row are not
  // measured back to back.
  for (const auto& backend : backends) {
    for (const auto& module : modules) {
      // The vector holds just this module, while the panel benchmark below passes the whole list
      // to the same function.
      benchmark::RegisterBenchmark(("Frame/" + module + "/" + backend).c_str(), run_frames, backend,
                                   std::vector{module})
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("Panel/" + backend).c_str(), run_frames, backend, modules)
        ->Unit(benchmark::kMicrosecond);
  }
  // Passed in place of the default console reporter; its base class still prints the usual lines.
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
