// `serve --feed xplane-data:PORT` and `--feed xplane-rref:ADDRESS` on the
// aircraft's panel with the shipped mappings of feeds/xplane: DATA rows from
// a sender laid out as X-Plane's Data Output writes them move the tokens
// /api/state shows; damaged and foreign datagrams are refused and counted
// while the panel stays live; and a stand-in X-Plane on a loopback port sees
// the bench ask for each dataref, ask again once its replies stop, and end
// every subscription as the server stops.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <cmath>
#include <set>

#include "host/token_catalogue.h"
#include "host/units.h"
#include "module_builds.h"
#include "served_panel.h"
#include "timelines/xplane_datagrams.h"
#include "timelines/xplane_mapping.h"
#include "udp_sender.h"

namespace bench::testing {
namespace xplane_feed_test {

using namespace std::string_literals;
using timelines::DataRecord;

const std::filesystem::path aircraft_panel = std::filesystem::path(GAUGE_AIRCRAFT_FOLDER) / "panel" / "panel.cfg";
const std::filesystem::path shipped = std::filesystem::path(GAUGE_AIRCRAFT_FOLDER).parent_path() / "feeds" / "xplane";

std::vector<std::string> fed_panel_arguments(const std::string& feed, std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {aircraft_panel.string(), "--gauges",
                                        native_module("Tarvon_Airspeed").parent_path().string(), "--feed", feed};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

int feed_port(const ServedPanel& served) {
  const std::string address = served.get("/api/feed").body["address"];
  return std::stoi(address.substr(address.rfind(':') + 1));
}

bool near(const Json& value, double expected) {
  return value.is_number() && std::abs(value.get<double>() - expected) < 1e-4 * std::max(1.0, std::abs(expected));
}

timelines::DataRecord row(int32_t index, std::vector<float> values) {
  timelines::DataRecord record{index, {}};
  record.slots.fill(-999);
  std::copy(values.begin(), values.end(), record.slots.begin());
  return record;
}

// A UDP socket on 127.0.0.1 standing in for X-Plane: it takes the bench's
// requests and answers to the port they came from.
class StandInXPlane {
 public:
  explicit StandInXPlane(const char* address = "127.0.0.1") : socket_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, address, &at.sin_addr);
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
      throw std::runtime_error(std::string("cannot bind a UDP socket on ") + address);
    socklen_t length = sizeof at;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &length);
    port_ = ntohs(at.sin_port);
  }
  ~StandInXPlane() { close(socket_); }
  StandInXPlane(const StandInXPlane&) = delete;
  StandInXPlane& operator=(const StandInXPlane&) = delete;

  int port() const { return port_; }

  // The next datagram within `seconds`, its sender kept to answer; nothing when none came.
  std::optional<std::string> receive(double seconds = patience_seconds) {
    pollfd waiting{socket_, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(seconds * 1000)) <= 0) return std::nullopt;
    std::string bytes(65536, '\0');
    socklen_t length = sizeof bench_;
    const ssize_t size = recvfrom(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&bench_), &length);
    if (size < 0) return std::nullopt;
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }

  // The next `count` requests, read back; fails the test on anything else.
  std::vector<timelines::RrefRequest> requests(size_t count) {
    std::vector<timelines::RrefRequest> read;
    while (read.size() < count) {
      const auto bytes = receive();
      if (!bytes) {
        ADD_FAILURE() << "no request came, after " << read.size();
        break;
      }
      auto request = timelines::read_rref_request(*bytes);
      if (auto* problem = std::get_if<std::string>(&request)) {
        ADD_FAILURE() << *problem;
        break;
      }
      read.push_back(std::get<timelines::RrefRequest>(request));
    }
    return read;
  }

  void answer(std::string_view bytes) const {
    sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&bench_), sizeof bench_);
  }
  // From this socket to `to`, a port of the bench's found by another stand-in.
  void answer_as(const StandInXPlane& to, std::string_view bytes) const {
    sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to.bench_), sizeof to.bench_);
  }

 private:
  int socket_;
  int port_ = 0;
  sockaddr_in bench_{};
};

TEST(XPlaneData, DataOutputRowsMoveTheGaugesAndDamagedDatagramsAreRefused) {
  ServedPanel served(fed_panel_arguments("xplane-data:0,map=" + (shipped / "data-output.map").string()));
  const int port = feed_port(served);
  EXPECT_EQ(served.get("/api/feed").body["source"], "xplane-data");
  const UdpSender xplane;
  // Rows as X-Plane 12 sends them for the c172: speeds, VVI, attitude, engine.
  xplane.send(port, timelines::data_datagram({row(3, {95.5f, 94, 99, 101}), row(4, {0.15f, -999, -600, -999, 1.02f}),
                                           row(17, {5.25f, -12.5f, 270, 268}), row(37, {2150}),
                                           row(43, {24.5f}), row(49, {55})}));
  const Json state = [&] {
    Json state;
    EXPECT_TRUE(eventually([&] {
      state = served.state();
      return near(state["tokens"]["0x186"], 2150);
    })) << state["feed"].dump();
    return state;
  }();
  const Json& tokens = state["tokens"];
  EXPECT_TRUE(near(tokens["0x3D"], 95.5)) << tokens["0x3D"];
  EXPECT_TRUE(near(tokens["0x22C"], -10)) << tokens["0x22C"];  // ft/min to ft/s
  EXPECT_TRUE(near(tokens["0x4E"], 5.25)) << tokens["0x4E"];
  EXPECT_TRUE(near(tokens["0x50"], -12.5)) << tokens["0x50"];
  EXPECT_TRUE(near(tokens["0x187"], 24.5 * host::psf_per_inch_of_mercury)) << tokens["0x187"];
  EXPECT_TRUE(near(tokens["0x232"], 55 * host::gauge_psf_per_psi)) << tokens["0x232"];
  EXPECT_EQ(state["feed"]["receiving"], true);
  EXPECT_EQ(state["feed"]["refused"], 0) << state["feed"]["last_refusal"];

  const std::string good = timelines::data_datagram({row(3, {60})});
  const struct {
    const char* name;
    std::string bytes;
    int refused;  // problems counted
    const char* told;
  } damaged[] = {
      {"short", "DAT", 1, "begins \"DAT\" (3 bytes)"},
      {"a record cut short", good.substr(0, good.size() - 3), 1, "not whole records of 36"},
      {"long by a byte", good + "\x01", 1, "not whole records of 36"},
      {"foreign: the bench's own lines", "airspeed=61\n", 1, "not an X-Plane DATA datagram"},
      {"foreign: an RREF reply", "RREF," + good.substr(5, 8), 1, "not an X-Plane DATA datagram"},
      {"an index not in the mapping", timelines::data_datagram({row(99, {1})}), 1, "index 99 is not in the mapping"},
      {"NaN and infinity", timelines::data_datagram({row(3, {NAN}), row(17, {INFINITY, 3})}), 2, "inf is not a finite"},
      {"oversized", "DATA*" + std::string(228 * 36, '\0'), 1, "larger than the feed takes"},
  };
  for (const auto& each : damaged) {
    SCOPED_TRACE(each.name);
    const uint64_t refused = served.get("/api/feed").body["refused"];
    xplane.send(port, each.bytes);
    ASSERT_TRUE(eventually([&] { return served.get("/api/feed").body["refused"] == refused + each.refused; }));
    const Json feed = served.get("/api/feed").body;
    EXPECT_NE(feed["last_refusal"].get<std::string>().find(each.told), std::string::npos) << feed["last_refusal"];
    // The panel stays live: the next good row is taken.
    const float airspeed = 60.0f + static_cast<float>(&each - damaged);
    xplane.send(port, timelines::data_datagram({row(3, {airspeed})}));
    ASSERT_TRUE(eventually([&] { return near(served.state()["tokens"]["0x3D"], airspeed); }));
  }
  // The bank of the row with infinite pitch was kept.
  EXPECT_TRUE(near(served.state()["tokens"]["0x50"], 3));
}

// X-Plane's datagrams cannot carry the token: where the server requires it,
// the feed hears the one address named, and is refused without one.
TEST(XPlaneData, WithAnAccessTokenHearsOnlyTheAddressNamed) {
  const std::string map = ",map=" + (shipped / "data-output.map").string();
  {
    ServedPanel refused(fed_panel_arguments("xplane-data:0" + map, {"--require-token"}), ServedPanel::Awaiting::nothing);
    EXPECT_TRUE(eventually([&] {
      return refused.errors().find("name X-Plane's address (xplane-data:PORT,from=ADDRESS)") != std::string::npos;
    })) << refused.errors();
  }
  ServedPanel served(fed_panel_arguments("xplane-data:0,from=127.0.0.2" + map, {"--require-token"}));
  const UdpSender stranger;  // from 127.0.0.1
  stranger.send(feed_port(served), timelines::data_datagram({row(3, {42})}));
  ASSERT_TRUE(eventually([&] { return served.get("/api/feed").body["refused"] == 1; }));
  EXPECT_NE(served.get("/api/feed").body["last_refusal"].get<std::string>().find(
                "not from 127.0.0.2, the only sender this feed hears"),
            std::string::npos);
}

// X-Plane answers the socket that asked, which on loopback no other machine reaches.
TEST(XPlaneRref, RefusesToAskAnotherMachineFromLoopback) {
  ServedPanel refused(fed_panel_arguments("xplane-rref:192.0.2.1,map=" + (shipped / "datarefs.map").string()),
                      ServedPanel::Awaiting::nothing);
  EXPECT_TRUE(eventually([&] {
    return refused.errors().find("X-Plane at 192.0.2.1 cannot answer the bench on 127.0.0.1: give --host") !=
           std::string::npos;
  })) << refused.errors();
}

TEST(XPlaneRref, AsksForEachDatarefRenewsWhenRepliesStopAndEndsAtStop) {
  const std::filesystem::path map = shipped / "datarefs.map";
  const std::vector<timelines::Dataref> datarefs =
      timelines::read_dataref_list(timelines::mapping_file_text(map), map.string());
  StandInXPlane xplane;
  ServedPanel served(
      fed_panel_arguments(fmt::format("xplane-rref:127.0.0.1:{},map={},rate=10", xplane.port(), map.string())));

  // The first request, byte for byte: the airspeed's dataref under index 1, ten times a second.
  const auto first = xplane.receive();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "RREF\0"s + "\x0A\x00\x00\x00"s + "\x01\x00\x00\x00"s + "sim/flightmodel/position/indicated_airspeed" +
                        std::string(400 - 43, '\0'));
  auto requests = xplane.requests(datarefs.size() - 1);
  ASSERT_EQ(requests.size(), datarefs.size() - 1);
  for (size_t at = 0; at < requests.size(); ++at) {
    EXPECT_EQ(requests[at].frequency, 10);
    EXPECT_EQ(requests[at].index, static_cast<int32_t>(at + 2));
    EXPECT_EQ(requests[at].path, datarefs[at + 1].path);
  }

  // Replies: the airspeed, the vertical speed in ft/min and the altimeter's setting in inHg.
  const auto index_of = [&](std::string_view token) {
    const auto found = std::ranges::find_if(datarefs, [&](const auto& dataref) {
      return dataref.target.token == host::find_token(token)->token;
    });
    return static_cast<int32_t>(found - datarefs.begin() + 1);
  };
  xplane.answer(timelines::rref_reply({{index_of("airspeed"), 88.5f},
                                     {index_of("vertical_speed"), 300},
                                     {index_of("pressure_setting"), 29.92f}}));
  Json state;
  ASSERT_TRUE(eventually([&] {
    state = served.state();
    return near(state["tokens"]["0x3D"], 88.5);
  })) << state["feed"].dump();
  EXPECT_TRUE(near(state["tokens"]["0x22C"], 5)) << state["tokens"]["0x22C"];
  EXPECT_TRUE(near(state["tokens"]["0x4C"], 29.92)) << state["tokens"]["0x4C"];
  EXPECT_EQ(state["feed"]["source"], "xplane-rref");
  EXPECT_EQ(state["feed"]["x_plane"], fmt::format("127.0.0.1:{}", xplane.port()));

  // A reply from another address is not X-Plane's.
  StandInXPlane stranger("127.0.0.2");
  stranger.answer_as(xplane, timelines::rref_reply({{index_of("airspeed"), 10}}));
  ASSERT_TRUE(eventually([&] { return served.get("/api/feed").body["refused"] == 1; }));
  EXPECT_NE(served.get("/api/feed").body["last_refusal"].get<std::string>().find("not from 127.0.0.1"),
            std::string::npos);

  // No more replies: within a few seconds the bench asks again, for every dataref.
  requests = xplane.requests(datarefs.size());
  ASSERT_EQ(requests.size(), datarefs.size());
  EXPECT_EQ(requests.front().frequency, 10);
  EXPECT_EQ(requests.back().index, static_cast<int32_t>(datarefs.size()));
  EXPECT_GE(served.get("/api/feed").body["subscriptions"].get<int>(), 2);

  // Stopped by SIGTERM: frequency 0 for each, after any renewal still on its way.
  EXPECT_EQ(served.stop(SIGTERM), 0);
  std::set<int32_t> ended;
  for (auto bytes = xplane.receive(10); bytes; bytes = xplane.receive(1)) {
    const auto request = std::get<timelines::RrefRequest>(timelines::read_rref_request(*bytes));
    if (request.frequency == 0) ended.insert(request.index);
  }
  EXPECT_EQ(ended.size(), datarefs.size());
}

}  // namespace xplane_feed_test
}  // namespace bench::testing
