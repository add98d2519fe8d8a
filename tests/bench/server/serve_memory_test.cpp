// gauge-bench serve's memory on the aircraft's panel: whatever is asked of
// it, its resident size stays within a stated bound. A thousand spellings of
// a window background's address are one picture, and random requests drawn
// from what the API takes and refuses (100,000 of them) leave it within the
// bound. Under AddressSanitizer, whose quarantine keeps what is freed, a
// few of them run, for the sanitizers' sake, and the sizes are only reported.
// Heads of megabytes of empty header lines are refused at their limit, and
// downloads of a large recording that no client reads share one copy of it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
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

ServedPanel serve_one_module(std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {native_module("Tarvon_Airspeed").parent_path().string()};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return ServedPanel(arguments);
}

// Six clients at once each send 3,000,000 header lines of no value (12 MB):
// each is answered 431 as soon as its head is over the limit, and what the
// server holds meanwhile stays within the bound; also before the access
// check, with a token required and none given.
TEST(ServeMemory, HeadsOfEmptyLinesAreRefusedAtTheirLimit) {
  for (const bool token : {false, true}) {
    ServedPanel served = serve_one_module(token ? std::vector<std::string>{"--require-token"} : std::vector<std::string>{});
    const double serving = resident_mib(served.pid());
    std::string head = "GET /api/nothing HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(served.port()) + "\r\n";
    for (int line = 0; line < 3'000'000; ++line) head += "a:\r\n";
    head += "Connection: close\r\n\r\n";
    std::vector<std::unique_ptr<HttpConnection>> clients;
    std::vector<std::thread> senders;
    for (int client = 0; client < 6; ++client) {
      clients.push_back(std::make_unique<HttpConnection>(served.port()));
      senders.emplace_back([&, connection = clients.back().get()] { connection->send(head); });
    }
    for (const auto& client : clients) {
      const Reply reply = parse_reply(
          client->receive([](const std::string& got) { return whole_response_length(got) != 0; }, patience_seconds));
      EXPECT_EQ(reply.status, 431) << reply.bytes;
    }
    for (std::thread& sender : senders) sender.join();
    const double peak = peak_resident_mib(served.pid());
    const double kept = resident_mib(served.pid());
    std::printf("resident MiB%s: %.1f serving, %.1f at most while six 12 MB heads came, %.1f after\n",
                token ? " (token required)" : "", serving, peak, kept);
    if (sizes_tell) {
      EXPECT_LE(peak - serving, growth_bound_mib);
      EXPECT_LE(kept - serving, growth_bound_mib);
    }
    EXPECT_EQ(served.get("/api/state").status, 200) << "the server still serves";
    EXPECT_EQ(served.stop(), 0);
  }
}

// A recording of megabytes, downloaded by sixty clients that never read it:
// the server holds one copy for them all, not one each.
TEST(ServeMemory, UnreadDownloadsOfARecordingShareOneCopy) {
  // Many frames a second, each changing every token the catalogue calls
  // continuous: a recording of many megabytes within seconds.
  ServedPanel served = serve_one_module({"--rate", "1000"});
  std::string header = "time", first = "0", last = "1000";
  int columns = 0;
  const Json catalogue = served.panel().at("catalogue");
  for (const Json& token : catalogue) {
    if (token.at("kind").get<std::string>() != "continuous") continue;
    const double low = token.at("min").get<double>(), high = token.at("max").get<double>();
    header += "," + token.at("hex").get<std::string>();
    first += "," + std::to_string(low);
    last += "," + std::to_string(low + (high - low) * 0.987654321);
    ++columns;
  }
  ASSERT_GT(columns, 10);
  ASSERT_EQ(served.post("/api/timeline", header + "\n" + first + "\n" + last + "\n", {}, "text/csv").status, 200);
  ASSERT_EQ(served.post("/api/playback", R"({"play": true})").status, 200);
  ASSERT_EQ(served.post("/api/recording", R"({"action": "start"})").status, 200);
  ASSERT_TRUE(eventually([&] { return served.state()["recording"]["rows"].get<int>() >= 15'000; }));
  ASSERT_EQ(served.post("/api/recording", R"({"action": "stop"})").status, 200);
  const Reply whole = served.get("/api/recording/timeline.csv");
  ASSERT_EQ(whole.status, 200);
  const double csv_mib = static_cast<double>(whole.bytes.size()) / (1 << 20);
  ASSERT_GT(csv_mib, 4) << "a recording far larger than what a client's socket takes in";

  // HEAD says the download's length, and sends none of it.
  HttpConnection asked_head(served.port());
  asked_head.send(request_bytes(served.port(), "HEAD", "/api/recording/timeline.csv", {{"Connection", "close"}}));
  const std::string head = asked_head.receive([](const std::string&) { return false; }, patience_seconds);
  EXPECT_NE(head.find("Content-Length: " + std::to_string(whole.bytes.size()) + "\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("\r\n\r\n") + 4, head.size()) << "a body after the head";

  const double before = resident_mib(served.pid());
  std::vector<std::unique_ptr<HttpConnection>> sleepers;
  for (int client = 0; client < 60; ++client) {
    // Each from an address of its own, each taking in little.
    sleepers.push_back(std::make_unique<HttpConnection>(served.port(), "127.3.0." + std::to_string(client + 1), 4096));
    sleepers.back()->send(request_bytes(served.port(), "GET", "/api/recording/timeline.csv"));
    const std::string got = sleepers.back()->receive(
        [](const std::string& bytes) { return bytes.find("\r\n\r\n") != std::string::npos; }, patience_seconds);
    EXPECT_TRUE(got.starts_with("HTTP/1.1 200")) << client << ": " << got.substr(0, 200);
  }
  const double peak = peak_resident_mib(served.pid());
  const double held = resident_mib(served.pid());
  std::printf("resident MiB: %.1f with a %.1f MiB recording, %.1f with 60 downloads of it unread (at most %.1f)\n",
              before, csv_mib, held, peak);
  if (sizes_tell) EXPECT_LE(held - before, growth_bound_mib + 2 * csv_mib);
  EXPECT_EQ(served.get("/api/state").status, 200) << "the server still serves";
  sleepers.clear();
  EXPECT_EQ(served.stop(), 0);
}

}  // namespace serve_memory_test
}  // namespace bench::testing
