// gauge-bench serve under load, on the aircraft's panel: hundreds of pages
// following it while requests keep coming, a thousand clients holding
// connections with heads they never finish, and bursts beyond the limits.
// What must hold whatever the machine's speed: every page is served frames,
// every request within the limits is answered, nothing is reset, and what
// is beyond the limits is answered 503. How fast is the benchmark's
// (benchmarks/serve_load_benchmark).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <set>
#include <sstream>

#include "load_clients.h"
#include "module_builds.h"
#include "served_panel.h"

namespace bench::testing {
namespace serve_load_test {

// Long enough for every page to be served frames on a slow machine.
constexpr double load_seconds = 5;

// The folder of the native modules: served, a panel of them all.
std::string modules_folder(const char* module) {
  return native_module(module).parent_path().string();
}

ServedPanel serve_aircraft() {
  return ServedPanel({(std::filesystem::path(GAUGE_AIRCRAFT_FOLDER) / "panel" / "panel.cfg").string(), "--gauges",
                      native_module("Tarvik_Altimeter").parent_path().string()});
}

TEST(ServeLoad, FiveHundredPagesAndARequestEvery5msAreAllServed) {
  ServedPanel served = serve_aircraft();
  const LoadFigures figures = LoadClients({.port = served.port(),
                                           .streams = 500,
                                           .requests_per_second = 200,
                                           .seconds = load_seconds})
                                  .run();
  EXPECT_EQ(figures.streams_served, 500);
  EXPECT_GT(figures.requests, 0);
  EXPECT_EQ(figures.requests_answered, figures.requests);
  EXPECT_EQ(figures.resets, 0);
  EXPECT_EQ(figures.busy, 0);
  EXPECT_EQ(figures.other_answers, 0);
  EXPECT_GT(figures.frames_per_second, 0);
  EXPECT_EQ(served.stop(), 0);
}

TEST(ServeLoad, AThousandClientsThatNeverFinishTheirHeadsHoldUpNoOne) {
  ServedPanel served = serve_aircraft();
  const LoadFigures figures = LoadClients({.port = served.port(),
                                           .requests_per_second = 100,
                                           .slow_heads = 1000,
                                           .seconds = load_seconds})
                                  .run();
  EXPECT_EQ(figures.slow_heads_held, 1000);
  EXPECT_EQ(figures.requests_answered, figures.requests);
  EXPECT_EQ(figures.resets, 0);
  EXPECT_EQ(figures.busy, 0);
}

// The state, and in `slowest_ms` the longest the server has taken to answer it.
Json timed_state(const ServedPanel& served, double& slowest_ms) {
  const auto asked = std::chrono::steady_clock::now();
  Json state = served.state();
  slowest_ms =
      std::max(slowest_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
  return state;
}

// What the kernel holds unsent or unacknowledged on the connections of
// 127.0.0.1:`port` (/proc/net/tcp's tx_queue), in bytes.
size_t queued_to_clients(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column names
  size_t queued = 0;
  const std::string local = fmt::format("0100007F:{:04X}", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string number, local_address, remote_address, state, queues;
    fields >> number >> local_address >> remote_address >> state >> queues;
    if (local_address == local) queued += std::stoul(queues.substr(0, queues.find(':')), nullptr, 16);
  }
  return queued;
}

// A thousand pages that open the stream and never read it (tabs asleep):
// each is sent no frame beyond the one it has not taken, so that together
// they hold a frame each in the kernel, not a megabyte each, which would
// starve the machine's TCP of memory; and the API answers at once meanwhile.
TEST(ServeLoad, AThousandPagesThatNeverReadHoldUpNoOne) {
  ServedPanel served = serve_aircraft();
  const size_t state_size = served.get("/api/state").bytes.size();
  std::vector<std::unique_ptr<HttpConnection>> sleepers;
  for (int page = 0; page < 1000; ++page) {
    sleepers.push_back(std::make_unique<HttpConnection>(
        served.port(), fmt::format("127.2.{}.{}", page / 100, 1 + page % 100), 4096));
    ASSERT_TRUE(sleepers.back()->send(request_bytes(served.port(), "GET", "/api/events"))) << page;
  }
  ASSERT_TRUE(eventually([&] { return served.state()["frame"].get<uint64_t>() > 0; }));
  // Three seconds of frames, and the API asked all the while.
  const uint64_t first = served.state()["frame"].get<uint64_t>();
  double slowest_ms = 0;
  size_t most_queued = 0;
  ASSERT_TRUE(eventually([&] {
    const Json state = timed_state(served, slowest_ms);
    most_queued = std::max(most_queued, queued_to_clients(served.port()));
    return state["frame"].get<uint64_t>() >= first + 3 * served_rate;
  }));
  std::printf("%zu bytes queued at most for 1,000 pages that read nothing (a frame is %zu); slowest answer %.1f ms\n",
              most_queued, state_size, slowest_ms);
  EXPECT_LE(most_queued, 1000 * (2 * state_size + 4096));
  EXPECT_LT(slowest_ms, 1000) << "the API waited for the pages";
  EXPECT_EQ(served.stop(), 0);
}

// A burst from one address beyond its limit, and one beyond the limit in all.
TEST(ServeLoad, ABurstBeyondTheLimitsIsAnswered503WithoutAReset) {
  struct Burst {
    int clients;
    int per_address;
    int held;
  };
  for (const Burst burst : {Burst{80, 80, 50}, Burst{250, 25, 200}}) {
    ServedPanel served({modules_folder("Tarvon_Airspeed"), "--max-connections", "200", "--max-connections-per-address", "50"});
    const LoadFigures figures = LoadClients({.port = served.port(),
                                             .slow_heads = burst.clients,
                                             .seconds = 1,
                                             .clients_per_address = burst.per_address})
                                    .run();
    EXPECT_EQ(figures.slow_heads_held, burst.held) << burst.clients;
    EXPECT_EQ(figures.busy, burst.clients - burst.held) << burst.clients;
    EXPECT_EQ(figures.resets, 0) << burst.clients;
  }
}

// A worker stopped (SIGSTOP) in the middle of the panel's frames.
TEST(ServeStuckModule, IsShownStaleWhileTheOthersGoOnThenFailed) {
  // A worker limit a healthy module never meets, even loaded and sanitized,
  // and a test that waits it out.
  setenv("GAUGE_WORKER_TIMEOUT", "10", 1);
  ServedPanel served({modules_folder("Tarvon_Airspeed"), "--frame-deadline", "100"});
  setenv("GAUGE_WORKER_TIMEOUT", "300", 1);
  const std::vector<pid_t> workers = children_of(served.pid(), "gauge-worker");
  ASSERT_GE(workers.size(), 2u);
  const uint64_t before = served.state()["frame"].get<uint64_t>();
  kill(workers[0], SIGSTOP);

  // It shows stale until it is ended for its silence, then failed; the clock
  // and the API go on meanwhile. (On a loaded machine a healthy module may
  // miss a deadline too: the one that fails is the stopped one.)
  std::set<std::string> seen_stale;
  Json failed;
  uint64_t frame = before;
  double slowest_ms = 0;
  ASSERT_TRUE(eventually([&] {
    const Json state = timed_state(served, slowest_ms);
    frame = state["frame"].get<uint64_t>();
    for (const Json& module : state["modules"]) {
      if (module["stale"] == true) seen_stale.insert(module["name"].get<std::string>());
      if (module["state"] == "failed") failed = module;
    }
    return !failed.is_null();
  }));
  ::testing::Test::RecordProperty("slowest_state_ms_while_stuck", std::to_string(slowest_ms));
  EXPECT_TRUE(seen_stale.contains(failed["name"].get<std::string>())) << failed.dump();
  EXPECT_GT(frame, before + 10) << "the clock waited for the stopped module";
  EXPECT_NE(failed["error"].get<std::string>().find("answered nothing within 10000 ms"), std::string::npos)
      << failed.dump();
  EXPECT_EQ(failed["stale"], false);
  EXPECT_EQ(served.stop(), 0);
}

}  // namespace serve_load_test
}  // namespace bench::testing
