// The live feed's delay: from a record sent to `serve --feed udp:PORT` on
// loopback to the first frame state on the page's event stream that shows
// it (the airspeed token as the frame ran with it, and so the needle that
// frame placed), for the aircraft's panel (native modules) at 60 and at 20
// frames a second. Each record is sent at a random moment of the frame, as
// FlightGear's are. Prints the median, the 95th percentile and the largest
// (docs/benchmarks.md has them).
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "served_panel.h"
#include "udp_sender.h"

namespace {

using namespace bench::testing;
using Clock = std::chrono::steady_clock;

constexpr int samples = 300;

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

void measure(int rate) {
  ServedPanel served({std::string(GAUGE_AIRCRAFT_FOLDER) + "/panel/panel.cfg", "--gauges", GAUGE_NATIVE_MODULES,
                      "--rate", std::to_string(rate), "--feed", "udp:0"});
  const std::string address = served.get("/api/feed").body["address"];
  const int port = std::stoi(address.substr(address.rfind(':') + 1));

  std::mutex mutex;
  std::condition_variable seen_it;
  std::string awaited;  // the text of the state that shows the record
  std::optional<Clock::time_point> seen;
  std::thread follower([&] {
    size_t scanned = 0;
    served.follow_events([&](const std::string& received) {
      std::lock_guard lock(mutex);
      const size_t from = scanned > awaited.size() ? scanned - awaited.size() : 0;
      scanned = received.size();
      if (!awaited.empty() && !seen && received.find(awaited, from) != std::string::npos) {
        seen = Clock::now();
        seen_it.notify_all();
      }
      return !awaited.starts_with("stop");
    });
  });

  const UdpSender sender;
  std::mt19937 random(rate);
  std::uniform_real_distribution<double> within_frame(0.0, 1.0 / rate);
  std::vector<double> delays;
  for (int i = 0; i < samples; ++i) {
    std::this_thread::sleep_for(std::chrono::duration<double>(within_frame(random)));
    const double airspeed = 60.5 + (i % 80);  // within the dial, so that the needle shows it as it is
    std::unique_lock lock(mutex);
    awaited = fmt::format("\"0x3D\":{}", airspeed);
    seen.reset();
    const auto sent = Clock::now();
    sender.send(port, fmt::format("airspeed={}\n", airspeed));
    if (!seen_it.wait_for(lock, std::chrono::seconds(10), [&] { return seen.has_value(); })) {
      fmt::print(stderr, "no frame showed airspeed={} within 10 s\n", airspeed);
      continue;
    }
    delays.push_back(std::chrono::duration<double, std::milli>(*seen - sent).count());
    // The next value differs from this one, and from the one before (i % 80).
  }
  {
    std::lock_guard lock(mutex);
    awaited = "stop";
  }
  sender.send(port, "airspeed=1\n");  // one more frame for the follower to see the stop by
  served.stop();
  follower.join();
  fmt::print("| {} | {} | {:.1f} | {:.1f} | {:.1f} | {:.1f} |\n", rate, delays.size(), 1000.0 / rate,
             percentile(delays, 0.5), percentile(delays, 0.95), percentile(delays, 1.0));
}

}  // namespace

int main() {
  fmt::print("| frames/s | records | frame ms | median ms | p95 ms | max ms |\n|---|---|---|---|---|---|\n");
  for (int rate : {60, 20}) measure(rate);
}
