// `serve --feed udp:PORT` on the aircraft's panel: FlightGear's records as
// the bench's protocol file has it write them (a minute's flight,
// fixtures/flightgear-c172p-turn.txt, whose comment says how it was made)
// and the bench's own lines over UDP on loopback move the gauges that /api/state
// shows; bad and oversized datagrams are refused and counted while the feed
// goes on; a feed that falls quiet stops and leaves the tokens to the user;
// and a server that requires its access token hears only senders that gave it,
// beyond loopback only datagrams that carry it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "module_builds.h"
#include "served_panel.h"
#include "server/udp_feed.h"
#include "udp_sender.h"

namespace bench::testing {
namespace udp_feed_test {

const std::filesystem::path aircraft_panel = std::filesystem::path(GAUGE_AIRCRAFT_FOLDER) / "panel" / "panel.cfg";
const std::filesystem::path flightgear_records =
    std::filesystem::path(GAUGE_TEST_FIXTURES) / "flightgear-c172p-turn.txt";

std::vector<std::string> fed_panel_arguments(std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {aircraft_panel.string(), "--gauges",
                                        native_module("Tarvon_Airspeed").parent_path().string(), "--feed", "udp:0"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

int feed_port(const ServedPanel& served) {
  const std::string address = served.get("/api/feed").body["address"];
  return std::stoi(address.substr(address.rfind(':') + 1));
}

// The value of the first needle of the place showing `module`.
double needle_value(const Json& state, const Json& panel, const std::string& module) {
  for (const Json& place : panel["places"]) {
    if (place["module"] != module) continue;
    for (const Json& element : state["places"][place["id"].get<size_t>()]["elements"]) {
      if (element["kind"] == "needle") return element["value"].get<double>();
    }
  }
  throw std::runtime_error("no needle shows " + module);
}

// name=value pairs of a record line, as numbers.
std::map<std::string, double> record_values(const std::string& line) {
  std::map<std::string, double> values;
  std::stringstream pairs(line);
  for (std::string pair; std::getline(pairs, pair, ',');) {
    const size_t equals = pair.find('=');
    values[pair.substr(0, equals)] = std::stod(pair.substr(equals + 1));
  }
  return values;
}

bool near(double a, double b) {
  return std::abs(a - b) < 1e-6 * std::max(1.0, std::abs(b));
}

class FedPanel : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { served_.reset(); }
  static ServedPanel& served() {
    if (!served_) served_ = std::make_unique<ServedPanel>(fed_panel_arguments());
    return *served_;
  }
  // A state of a frame that ran after `condition` held on the feed's status.
  static Json state_when(const std::function<bool(const Json& state)>& condition) {
    Json state;
    EXPECT_TRUE(eventually([&] {
      state = served().state();
      return condition(state);
    })) << state["feed"].dump();
    return state;
  }
  static inline std::unique_ptr<ServedPanel> served_;
};

TEST_F(FedPanel, FlightGearsRecordsOfATurnMoveTheGauges) {
  std::ifstream file(flightgear_records);
  std::vector<std::string> records;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.front() != '#') records.push_back(line);
  }
  ASSERT_GE(records.size(), 100u) << flightgear_records;
  const Json panel = served().panel();
  const UdpSender flightgear;
  const int port = feed_port(served());
  const uint64_t records_before = served().get("/api/feed").body["records"];

  // Each record as FlightGear sends it, one a datagram; paced by what the
  // feed has taken, so that no datagram is lost to a full socket buffer.
  double least_bank = 0;
  double most_bank = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    flightgear.send(port, records[i] + "\n");
    if (i % 50 != 49 && i + 1 != records.size()) continue;
    ASSERT_TRUE(eventually([&] { return served().get("/api/feed").body["records"] == records_before + i + 1; }));
    const std::map<std::string, double> sent = record_values(records[i]);
    // A frame that ran with this record: FlightGear's records may repeat a
    // value of the record before (a steady bank), so every token is waited for.
    const Json state = state_when([&](const Json& state) {
      const Json& tokens = state["tokens"];
      return near(tokens["0x50"], sent.at("bank")) && near(tokens["0x3D"], sent.at("airspeed")) &&
             near(tokens["0x4A"], sent.at("altitude")) && near(tokens["0x186"], sent.at("engine_rpm"));
    });
    least_bank = std::min(least_bank, sent.at("bank"));
    most_bank = std::max(most_bank, sent.at("bank"));
    // The latest record wins, and the gauges show it as they would the simulator's values.
    EXPECT_DOUBLE_EQ(state["tokens"]["0x3D"], sent.at("airspeed"));
    EXPECT_DOUBLE_EQ(state["tokens"]["0x4A"], sent.at("altitude"));
    EXPECT_DOUBLE_EQ(state["tokens"]["0x186"], sent.at("engine_rpm"));
    EXPECT_DOUBLE_EQ(needle_value(state, panel, "Tarvon_Airspeed"), std::clamp(sent.at("airspeed"), 0.0, 160.0));
    EXPECT_NEAR(needle_value(state, panel, "Tarvik_VSI"),
                std::clamp(sent.at("vertical_speed") * 60.0 / 1000.0, -2.0, 2.0), 1e-9);
    EXPECT_DOUBLE_EQ(needle_value(state, panel, "Tarvik_Altimeter"), sent.at("altitude"));
    EXPECT_DOUBLE_EQ(needle_value(state, panel, "Tarvik_EngineRPM"), std::clamp(sent.at("engine_rpm"), 0.0, 2000.0));
  }
  // The recorded flight turns: the bank goes well past 10 degrees one way.
  EXPECT_GT(std::max(-least_bank, most_bank), 10.0);
  const Json feed = served().get("/api/feed").body;
  EXPECT_EQ(feed["receiving"], true);
  EXPECT_EQ(feed["refused"], 0) << feed["last_refusal"];
  EXPECT_GT(feed["records_per_second"].get<double>(), 0.0);
}

TEST_F(FedPanel, TakesPairsAndATimelinesHeaderAndRowsFromAnyProgram) {
  const Json panel = served().panel();
  const UdpSender program;
  const int port = feed_port(served());
  program.send(port, "airspeed=95\n");
  Json state = state_when([](const Json& state) { return state["tokens"]["0x3D"] == 95.0; });
  EXPECT_EQ(needle_value(state, panel, "Tarvon_Airspeed"), 95.0);
  EXPECT_EQ(state["feed"]["receiving"], true);
  EXPECT_NE(std::ranges::find(state["feed"]["tokens"], "0x3D"), state["feed"]["tokens"].end());

  // A header in one datagram, its rows in later ones; an empty cell keeps its token.
  program.send(port, "time,airspeed,altitude\n");
  program.send(port, "0,120,4500\n");
  state_when([](const Json& state) { return state["tokens"]["0x3D"] == 120.0 && state["tokens"]["0x4A"] == 4500.0; });
  program.send(port, "1,,4600\n");
  state = state_when([](const Json& state) { return state["tokens"]["0x4A"] == 4600.0; });
  EXPECT_EQ(state["tokens"]["0x3D"], 120.0);
  EXPECT_EQ(needle_value(state, panel, "Tarvik_Altimeter"), 4600.0);

  // Many records between two frames: the latest wins.
  program.send(port, "airspeed=50\nairspeed=60\n2,55,4700\nairspeed=70\n");
  state = state_when([](const Json& state) { return state["tokens"]["0x3D"] == 70.0; });
  EXPECT_EQ(state["tokens"]["0x4A"], 4700.0);
}

TEST_F(FedPanel, RefusesBadAndOversizedDatagramsAndGoesOn) {
  const UdpSender program;
  const int port = feed_port(served());
  const auto refused = [] { return served().get("/api/feed").body["refused"].get<uint64_t>(); };
  const uint64_t before = refused();
  struct Case {
    std::string datagram;
    std::string reason;
  };
  const Case cases[] = {
      {std::string(8193, 'x'), "8193 bytes, larger than the feed takes (8192 bytes at most)"},
      {"airspeed=fast\n", ":1:1: expected a number for airspeed (or nan, inf, -inf), found 'fast'"},
      {std::string("\xff\xfe\x00\x01=\x02", 6), ":1:1: unknown token"},
      {"time,wind\n", ":1:6: unknown token name 'wind'"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    program.send(port, cases[i].datagram);
    ASSERT_TRUE(eventually([&] { return refused() == before + i + 1; }));
    const std::string reason = served().get("/api/feed").body["last_refusal"];
    EXPECT_NE(reason.find("datagram from 127.0.0.1 port "), std::string::npos) << reason;
    EXPECT_NE(reason.find(cases[i].reason), std::string::npos) << reason;
  }
  program.send(port, "airspeed=101\n");
  state_when([](const Json& state) { return state["tokens"]["0x3D"] == 101.0; });
}

TEST_F(FedPanel, StopsWhenQuietAndLeavesTheTokensToTheUser) {
  const UdpSender program;
  program.send(feed_port(served()), "airspeed=77\n");
  state_when([](const Json& state) { return state["tokens"]["0x3D"] == 77.0 && state["feed"]["receiving"] == true; });
  const Json state = state_when([](const Json& state) { return state["feed"]["receiving"] == false; });
  EXPECT_EQ(state["feed"]["tokens"], Json::array());
  EXPECT_GE(state["feed"]["last_record_age"].get<double>(), 2.0);
  EXPECT_EQ(state["feed"]["records_per_second"], 0);
  ASSERT_EQ(served().post("/api/tokens", R"({"airspeed": 60})").status, 200);
  EXPECT_EQ(served().next_state()["tokens"]["0x3D"], 60.0);
  EXPECT_EQ(served().next_state()["tokens"]["0x3D"], 60.0);
}

TEST(UdpFeedAccess, WithAnAccessTokenHearsOnlySendersThatGaveIt) {
  ServedPanel served(fed_panel_arguments({"--require-token"}));
  ASSERT_FALSE(served.token().empty());
  const int port = feed_port(served);
  const UdpSender stranger;
  const UdpSender known;
  stranger.send(port, "airspeed=11\n");
  ASSERT_TRUE(eventually([&] { return served.get("/api/feed").body["refused"] == 1; }));
  EXPECT_NE(served.get("/api/feed").body["last_refusal"].get<std::string>().find("the access token is missing"),
            std::string::npos);
  stranger.send(port, "token=0000\nairspeed=12\n");
  ASSERT_TRUE(eventually([&] { return served.get("/api/feed").body["refused"] == 2; }));
  EXPECT_NE(served.get("/api/feed").body["last_refusal"].get<std::string>().find("the access token is wrong"),
            std::string::npos);

  known.send(port, "token=" + served.token() + "\nairspeed=13\n");
  ASSERT_TRUE(eventually([&] { return served.state()["tokens"]["0x3D"] == 13.0; }));
  known.send(port, "airspeed=14\n");  // heard from then on
  ASSERT_TRUE(eventually([&] { return served.state()["tokens"]["0x3D"] == 14.0; }));
  EXPECT_EQ(served.get("/api/feed").body["refused"], 2);
}

// Beyond loopback a datagram's sender address is anyone's to forge: there
// the token is due in every datagram, and a sender that gave it before is
// not heard without it (a forged datagram looks just like this one). The
// protocol file writes the token as the first pair of every record.
TEST(UdpFeedAccess, WhereTheTokenIsDueInEveryDatagramNoSenderIsHeardWithoutIt) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  server::UdpFeed feed("127.0.0.1", 0, {.token = token, .in_every_datagram = true});
  const UdpSender sender;
  const struct {
    std::string datagram;
    std::optional<double> airspeed;  // taken; nothing: refused
    std::string refusal;
  } sent[] = {
      {"token=" + token + "\nairspeed=13\n", 13, ""},
      {"airspeed=14\n", std::nullopt, "the access token is missing: begin every datagram with token=TOKEN"},
      {"token=" + token + ",airspeed=15\n", 15, ""},
      {"token=,airspeed=16\n", std::nullopt, "the access token is missing"},
      {"token=ffff,airspeed=17\n", std::nullopt, "the access token is wrong"},
  };
  uint64_t answered = 0;
  for (const auto& each : sent) {
    SCOPED_TRACE(each.datagram);
    sender.send(feed.port(), each.datagram);
    ++answered;
    ASSERT_TRUE(eventually([&] {
      const Json status = feed.status_json();
      return status["records"].get<uint64_t>() + status["refused"].get<uint64_t>() == answered;
    }));
    const auto values = feed.take();
    if (each.airspeed) {
      ASSERT_EQ(values.size(), 1u);
      EXPECT_EQ(values[0].token, 0x3Du);
      EXPECT_EQ(values[0].value, *each.airspeed);
    } else {
      EXPECT_TRUE(values.empty());
      EXPECT_NE(feed.status_json()["last_refusal"].get<std::string>().find(each.refusal), std::string::npos)
          << feed.status_json()["last_refusal"];
    }
  }
}

TEST(UdpFeedAccess, WithoutAFeedTheApiSaysHowToAskForOne) {
  ServedPanel served({aircraft_panel.string(), "--gauges", native_module("Tarvon_Airspeed").parent_path().string()});
  const Reply reply = served.get("/api/feed");
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.body["error"], "no feed: serve takes one with --feed udp:PORT");
  EXPECT_FALSE(served.state().contains("feed"));
}

}  // namespace udp_feed_test
}  // namespace bench::testing
