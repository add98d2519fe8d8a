// gauge-bench serve on the aircraft's panel (native modules, 60 frames a
// second) under the loads a panel shown across a room, and a hostile client,
// put on it: pages following the event stream with API requests coming
// every 5 ms (32 pages, as many as a server with a thread per connection
// could hold, then 500; then 1,000 pages that never read their stream), a
// thousand clients sending their heads a byte a second, and a burst of connections beyond the limits; for each, the frames
// it ran, the requests' times, what was refused or reset, and the server's
// resident size; then how long it takes to stop once signalled, in each
// state; and its resident size after 100,000 random requests (window
// backgrounds spelled a thousand ways among them). Prints tables
// (docs/benchmarks.md has them). `--seconds N` runs each load N seconds (30),
// `--loads-only` skips the stops and the random requests.
#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "load_clients.h"
#include "random_requests.h"
#include "served_panel.h"

namespace {

using namespace bench::testing;

constexpr int rate = 60;

std::vector<std::string> aircraft_arguments() {
  return {std::string(GAUGE_AIRCRAFT_FOLDER) + "/panel/panel.cfg", "--gauges", GAUGE_NATIVE_MODULES, "--rate",
          std::to_string(rate)};
}

void print_load(const char* load, const LoadFigures& figures, double resident) {
  fmt::print("| {} | {:.1f} | {}/{} | {:.1f} | {:.1f} | {:.1f} | {:.1f} | {} | {} | {:.0f} |\n", load,
             figures.frames_per_second, figures.requests_answered, figures.requests, figures.request_percentile(0.5),
             figures.request_percentile(0.95), figures.request_percentile(0.99), figures.request_percentile(1.0),
             figures.busy, figures.resets, resident);
}

// Signals the server while `load` runs on it; the time until it has ended.
double stop_time(const char* state, const LoadPlan& load) {
  ServedPanel served(aircraft_arguments());
  LoadPlan plan = load;
  plan.port = served.port();
  plan.seconds = 2;
  std::thread clients([&] { LoadClients(plan).run(); });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto signalled = std::chrono::steady_clock::now();
  served.stop(SIGTERM);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  clients.join();
  fmt::print("| {} | {:.3f} |\n", state, seconds);
  return seconds;
}

// 100,000 requests drawn at random from what the API takes and what it
// refuses; the server's resident size before and after.
void random_requests() {
  ServedPanel served(aircraft_arguments());
  const double before = resident_mib(served.pid());
  RandomRequests requests(served.port(), 7);
  KeptConnection connection(served.port());
  int answered = 0;
  for (int request = 0; request < 100'000; ++request) {
    if (connection.ask(requests.next()) != 0) ++answered;
  }
  fmt::print("\n| 100,000 random requests | answered | resident MiB before | after |\n|---|---|---|---|\n");
  fmt::print("| | {} | {:.0f} | {:.0f} |\n", answered, before, resident_mib(served.pid()));
}

}  // namespace

int main(int argc, char** argv) {
  double seconds_per_load = 30;
  bool loads_only = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds_per_load = std::stod(argv[++i]);
    else if (std::strcmp(argv[i], "--loads-only") == 0) loads_only = true;
    else {
      fmt::print(stderr, "usage: serve_load_benchmark [--seconds N] [--loads-only]\n");
      return 2;
    }
  }
  fmt::print(
      "| load | frames/s (of {}) | requests answered | p50 ms | p95 ms | p99 ms | max ms | 503 | resets | resident MiB |\n",
      rate);
  fmt::print("|---|---|---|---|---|---|---|---|---|---|\n");
  struct Load {
    const char* name;
    LoadPlan plan;
  };
  const Load loads[] = {
      {"32 pages, a request every 5 ms", {.streams = 32, .requests_per_second = 200}},
      {"500 pages, a request every 5 ms", {.streams = 500, .requests_per_second = 200}},
      {"1,000 pages that never read, a request every 5 ms", {.sleeping_streams = 1000, .requests_per_second = 200}},
      {"1,000 heads a byte a second, a request every 5 ms", {.requests_per_second = 200, .slow_heads = 1000}},
      {"a burst of 2,000 connections from 20 addresses", {.slow_heads = 2000}},
  };
  for (const Load& load : loads) {
    ServedPanel served(aircraft_arguments());
    LoadPlan plan = load.plan;
    plan.port = served.port();
    plan.seconds = seconds_per_load;
    const LoadFigures figures = LoadClients(plan).run();
    print_load(load.name, figures, resident_mib(served.pid()));
  }
  if (loads_only) return 0;
  fmt::print("\n| stopped while | SIGTERM to exit, s |\n|---|---|\n");
  stop_time("idle", {});
  stop_time("500 pages follow it", {.streams = 500});
  stop_time("1,000 heads come a byte a second", {.slow_heads = 1000});
  {
    // Still loading its panel: signalled as soon as it says so.
    ServedPanel served(aircraft_arguments(), ServedPanel::Awaiting::nothing);
    while (served.errors().find("loading") == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto signalled = std::chrono::steady_clock::now();
    served.stop(SIGTERM);
    fmt::print("| loading its panel | {:.3f} |\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count());
  }
  random_requests();
}
