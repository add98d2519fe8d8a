// A long flight through the real command: a one-hour avionics flight-data
// log, made here (a row a second, climbing, turning through north, cruising),
// checked by `gauge-bench check` at 10 frames a second with an expectation at
// its end, and replayed by `gauge-bench replay --speed 10` to an MP4 (six
// minutes of video at 30 frames a second). Each runs once, on the aircraft's
// main panel with the shipped modules in dist/; the figures are wall-clock
// seconds of the whole command, reading the log included.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int flight_seconds = 3600;

// The log's row at second `t`: a take-off, a climb, then standard-rate turns
// one way and the other, each through north, at cruise. NormAc is logged
// with gravity taken off: 0 straight and level, 0.04 at the turns' bank.
std::string log_row(int t, double& heading) {
  const double climbing = t > 60 && t < 660 ? 1 : 0;
  const double ias = t < 60 ? t * 1.2 : 105;
  const double altitude = 500 + std::min(std::max(t - 60, 0), 600) * 500.0 / 60;
  const int in_turn = t % 240;  // 2 minutes straight, 2 minutes a full circle
  const double rate = t > 700 && in_turn >= 120 ? ((t / 240) % 2 ? 3.0 : -3.0) : 0;
  heading = std::fmod(heading + rate + 360, 360);
  const int second_of_day = 9 * 3600 + t;
  return fmt::format(
      "{}, {:02}:{:02}:{:02}, -05:00, {:.1f}, {:.0f}, {:.1f}, {:.1f}, {:.1f}, {:.2f}, {:.2f}, {:.1f}, 28.1, 12.0, "
      "{:.2f}, {:.2f}, {:.1f}, 185, 62, {:.0f}, 350, 362, 355, 348, 1180, 1200, 1190, 1185, 30.05\n",
      t < 5 ? "" : "2026-06-01", second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60, ias, climbing * 500,
      altitude, climbing * 7, rate * -5, rate == 0 ? 0.0 : 0.02, rate == 0 ? 0.0 : 0.04, heading, 26.0 - t * 0.002,
      26.0 - t * 0.002, t < 60 ? 12.0 : 9.5, t < 60 ? 1750.0 : 1600.0);
}

void write_log(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "#airframe_info, log_version=\"1.00\", airframe_name=\"Benchmark\", system_id=\"B1\", mode=NORMAL,\n"
         "#yyy-mm-dd, hh:mm:ss, hh:mm, kt, fpm, ft Baro, deg, deg, G, G, deg, volts, amps, gals, gals, gph, deg F, "
         "PSI, rpm, deg F, deg F, deg F, deg F, deg F, deg F, deg F, deg F, inch\n"
         "  Lcl Date,  Lcl Time, UTCOfst,   IAS,  VSpd,   AltB, Pitch,  Roll, LatAc, NormAc,   HDG, volt1,  amp1, "
         "FQtyL, FQtyR, E1 FFlow, E1 OilT, E1 OilP, E1 RPM, E1 CHT1, E1 CHT2, E1 CHT3, E1 CHT4, E1 EGT1, E1 EGT2, "
         "E1 EGT3, E1 EGT4, BaroA\n";
  double heading = 0;
  for (int t = 0; t <= flight_seconds; ++t) out << log_row(t, heading);
}

struct LongFlight {
  fs::path folder;
  fs::path log;
  fs::path scenario;

  LongFlight() : folder(fs::temp_directory_path() / fmt::format("flight-log-benchmark-{}", ::getpid())) {
    fs::create_directories(folder);
    log = folder / "one-hour.csv";
    write_log(log);
    scenario = folder / "one-hour.json";
    std::ofstream(scenario) << fmt::format(
        R"({{"panel": "{}/aircraft/panel/panel.cfg", "gauges": ["{}"], "rate": 10, "timeline": "one-hour.csv",
 "expect": [{{"at": {}, "gauge": "Tarvon_Airspeed", "element": 2, "value": 105, "tolerance": 0.01}}]}})",
        GAUGE_SOURCE_DIRECTORY, GAUGE_SHIPPED_MODULES, flight_seconds);
  }
  ~LongFlight() { fs::remove_all(folder); }
};

// Runs `command`, failing the benchmark when it fails; the seconds it took.
void timed(benchmark::State& state, const std::string& command) {
  if (!fs::exists(fs::path(GAUGE_SHIPPED_MODULES) / "Tarvik_Attitude.gau")) {
    state.SkipWithError("no shipped modules in dist/: scripts/build-all win32");
    return;
  }
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}

void check_one_hour_log(benchmark::State& state) {
  const LongFlight flight;
  timed(state, fmt::format("'{}' check '{}' > /dev/null", GAUGE_BENCH_EXECUTABLE, flight.scenario.string()));
  state.counters["frames"] = flight_seconds * 10 + 1;
}

void replay_one_hour_log_at_speed_10(benchmark::State& state) {
  const LongFlight flight;
  timed(state, fmt::format("'{}' replay '{}/aircraft/panel/panel.cfg' '{}' --gauges '{}' --speed 10 --video '{}' "
                           "> /dev/null",
                           GAUGE_BENCH_EXECUTABLE, GAUGE_SOURCE_DIRECTORY, flight.log.string(), GAUGE_SHIPPED_MODULES,
                           (flight.folder / "one-hour.mp4").string()));
  state.counters["frames"] = flight_seconds * 30 / 10;
}

BENCHMARK(check_one_hour_log)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(replay_one_hour_log_at_speed_10)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
