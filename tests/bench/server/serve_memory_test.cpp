// gauge-bench serve's memory on the aircraft's panel: whatever is asked of
// it, its resident size stays within a stated bound. A thousand spellings of
// a window background's address are one picture, and random requests drawn
// from what the API takes and refuses (100,000 of them) leave it within the
// bound. Under AddressSanitizer, whose quarantine keeps what is freed, a
// few of them run, for the sanitizers' sake, and the sizes are only reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_builds.h"
#include "random_requests.h"
#include "served_panel.h"

namespace bench::testing {
namespace serve_memory_test {

// What the server may grow by, from serving its panel with every picture
// asked once, however many requests follow; and what it may hold in all.
constexpr double growth_bound_mib = 40;
constexpr double resident_bound_mib = 150;

#if defined(GAUGE_ADDRESS_SANITIZER)
constexpr bool sizes_tell = false;
constexpr int spelling_count = 100;
constexpr int random_request_count = 2'000;
#else
constexpr bool sizes_tell = true;
constexpr int spelling_count = 1000;
constexpr int random_request_count = 100'000;
#endif

std::string background(int zeros, int window) {
  return "/api/window/" + std::string(static_cast<size_t>(zeros), '0') + std::to_string(window) + "/background.png";
}

TEST(ServeMemory, StaysWithinItsBoundWhateverIsAsked) {
  // Few frames: the requests that wait for the panel wait for less, and what
  // they leave behind is the same.
  ServedPanel served({(std::filesystem::path(GAUGE_AIRCRAFT_FOLDER) / "panel" / "panel.cfg").string(), "--gauges",
                      native_module("Tarvik_Altimeter").parent_path().string(), "--rate", "2"});
  std::vector<int> with_background;
  const Json windows = served.panel().at("windows");
  for (size_t window = 0; window < windows.size(); ++window) {
    if (!windows[window].at("background").is_null()) with_background.push_back(static_cast<int>(window));
  }
  ASSERT_FALSE(with_background.empty());
  for (int window : with_background) ASSERT_EQ(served.get(background(0, window)).status, 200);
  const double serving = resident_mib(served.pid());

  for (int zeros = 1; zeros <= spelling_count; ++zeros) {
    const int window = with_background[static_cast<size_t>(zeros) % with_background.size()];
    ASSERT_EQ(round_trip(served.port(), request_bytes(served.port(), "GET", background(zeros, window))).status, 200)
        << zeros << " zeros";
  }
  const double after_spellings = resident_mib(served.pid());

  RandomRequests requests(served.port(), 7);
  KeptConnection connection(served.port());
  int answered = 0;
  for (int request = 0; request < random_request_count; ++request) {
    if (connection.ask(requests.next()) != 0) ++answered;
  }
  const double after_requests = resident_mib(served.pid());
  EXPECT_EQ(answered, random_request_count);
  EXPECT_EQ(served.get("/api/state").status, 200) << "the server still serves";

  RecordProperty("resident_mib_serving", std::to_string(serving));
  RecordProperty("resident_mib_after_spellings", std::to_string(after_spellings));
  RecordProperty("resident_mib_after_requests", std::to_string(after_requests));
  std::printf("resident MiB: %.1f serving, %.1f after %d spellings, %.1f after %d random requests\n", serving,
              after_spellings, spelling_count, after_requests, random_request_count);
  if (sizes_tell) {
    EXPECT_LE(after_spellings - serving, growth_bound_mib);
    EXPECT_LE(after_requests - serving, growth_bound_mib);
    EXPECT_LE(after_requests, resident_bound_mib);
  }
  EXPECT_EQ(served.stop(), 0);
}

}  // namespace serve_memory_test
}  // namespace bench::testing
