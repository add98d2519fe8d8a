// Recording the live panel and playing timelines on it, through the real
// gauge-bench serve: what is recorded reads back as a timeline, and what is
// played is what the frames show.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "module_builds.h"
#include "served_panel.h"
#include "timelines/timeline.h"

namespace bench::testing {
namespace record_and_play_test {

const std::filesystem::path aircraft_panel = std::filesystem::path(GAUGE_AIRCRAFT_FOLDER) / "panel" / "panel.cfg";
// The scenarios folder lies beside the aircraft's folder, hence the step up; the flight log is
// later found next to this file.
const std::filesystem::path circuit = std::filesystem::path(GAUGE_AIRCRAFT_FOLDER) / ".." / "scenarios" / "circuit.csv";
// The key event the fuel selector sends when clicked at (300, 170); the recording test looks for
// it among the events.
constexpr uint32_t fuel_selector_rear_event = 0x101A6;

// `serve` of the aircraft's panel on the native modules, with `more` of its options.
std::unique_ptr<ServedPanel> serve_aircraft(const std::vector<std::string>& more = {}) {
  // The gauges folder is taken from where one native module was built, so the panel's other
  // modules must lie in that same folder.
  std::vector<std::string> arguments{aircraft_panel.string(), "--gauges",
                                     native_module("Tarvik_Altimeter").parent_path().string()};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return std::make_unique<ServedPanel>(arguments);
}

// The id of the first place that shows `module`. Callers send it as a click's "gauge" and also use
// it as an index into the state's "places". A module that is not on the panel throws, which fails
// the test with the module's name.
size_t place_of(const Json& panel, const std::string& module) {
  for (const Json& place : panel["places"]) {
    if (place["module"] == module) return place["id"].get<size_t>();
  }
  throw std::runtime_error("no place shows " + module);
}

// Read as binary, so that the bytes posted to the server are exactly those on disk.
std::string text_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The type defaults to text/csv; one test passes a form's type to show that the body is still read
// as CSV.
Reply post_csv(const ServedPanel& served, const std::string& path, const std::string& csv,
               const std::string& content_type = "text/csv") {
  return served.post(path, csv, {}, content_type);
}

// A timeline of `count` tokens, each its own number.
std::string many_columns(int count) {
  // For a count of 300 the header runs from 0x10001 to 0x1012C, with one row at time 0 that holds
  // a 1 for each token.
  std::string header = "time", row = "0";
  for (int token = 1; token <= count; ++token) {
    header += fmt::format(",0x{:X}", 0x10000 + token);
    row += ",1";
  }
  return header + "\n" + row + "\n";
}

// The token values a timeline gives at `time`, keyed as the server writes them ("0x3D").
std::map<std::string, double> values_at(const timelines::Timeline& timeline, double time) {
  // The keys are upper-case hex without padding, so that they can be looked up directly in the
  // "tokens" of a served state.
  std::map<std::string, double> values;
  for (const timelines::TokenValue& value : timeline.values_at(time))
    values[fmt::format("0x{:X}", value.token)] = value.value;
  return values;
}

// The page's Load sends an avionics flight-data log as it is; a seek lands
// where the log says, the rate of turn derived from its headings.
TEST(ServePlayback, LoadsAnAvionicsFlightLogAsItIs) {
  auto served = serve_aircraft();
  const std::filesystem::path log = circuit.parent_path() / "flight-log.csv";
  const Reply loaded = post_csv(*served, "/api/timeline?name=flight-log.csv", text_of(log));
  ASSERT_EQ(loaded.status, 200) << loaded.body.dump();
  // The flight lasts 0:01:39, which is 99 seconds.
  EXPECT_EQ(loaded.body["playback"]["end"], 99);
  ASSERT_EQ(served->post("/api/playback", Json{{"seek", 60}}.dump()).status, 200);
  const Json state = served->next_state();
  EXPECT_EQ(state["tokens"]["0x3D"], 80);
  EXPECT_NEAR(state["tokens"]["0x46"].get<double>(), -560, 1e-9);
}

// The page's time field sends what the pilot typed: a time of the log's
// clock (its Lcl Time), or into the flight, lands where those seconds do; one
// outside the flight is refused with its range, and changes nothing.
TEST(ServePlayback, SeeksToATimeOfTheLogsClockOrIntoTheFlight) {
  auto served = serve_aircraft();
  const std::filesystem::path log = circuit.parent_path() / "flight-log.csv";
  const Reply loaded = post_csv(*served, "/api/timeline?name=flight-log.csv", text_of(log));
  ASSERT_EQ(loaded.status, 200) << loaded.body.dump();
  // The clock is given in seconds since midnight: 10:15:00 is 36900.
  EXPECT_EQ(loaded.body["playback"]["start_clock"], 10 * 3600 + 15 * 60) << "the log starts at 10:15:00";
  ASSERT_EQ(served->post("/api/playback", Json{{"seek", 60}}.dump()).status, 200);
  // The tokens after a plain numeric seek to 60 are the reference that each spelling below must
  // reproduce.
  const Json by_seconds = served->next_state()["tokens"];
  // Six spellings of one moment. On the log's clock, 10:16:00 less the start at 10:15:00 is 60
  // seconds, and the @ marks 10:16 as a clock time; 1:00 is minutes and seconds into the flight,
  // and "60" is seconds sent as a string.
  for (const char* time : {"10:16:00", "@10:16", "1:00", "0:01:00", "+0:01:00", "60"}) {
    SCOPED_TRACE(time);
    // Back to 0 before each spelling, or a seek that did nothing would still find the time at 60
    // from the round before.
    ASSERT_EQ(served->post("/api/playback", Json{{"seek", 0}}.dump()).status, 200);
    const Reply reply = served->post("/api/playback", Json{{"seek", time}, {"speed", 2}}.dump());
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    EXPECT_EQ(reply.body["playback"]["time"], 60);
    const Json state = served->next_state();
    EXPECT_EQ(state["playback"]["time"], 60);
    EXPECT_EQ(state["tokens"], by_seconds);
  }
  // "11:00:00" fits neither the flight nor the clock's range. "2:00" is 120 seconds, past the end
  // at 99. "10:16" without the @ is read as 10 minutes 16 seconds, 616 seconds into the flight, so
  // its error also tells how to write the clock time.
  const struct {
    std::string time;
    std::string error;
  } refused[] = {
      {"11:00:00", R"("seek" "11:00:00": neither into the flight, which runs from 0:00:00 to 0:01:39, nor on its )"
                   "log's clock, which runs from 10:15:00 to 10:16:39"},
      {"2:00", R"("seek" "2:00": after the flight's end: it runs from 0:00 to 1:39)"},
      {"10:16", R"("seek" "10:16": after the flight's end: it runs from 0:00 to 1:39; for 10:16 on the log's clock, )"
                "write @10:16"},
      {"quarter past", R"("seek" must be a number or a time, not "quarter past": expected seconds (95.5), h:mm:ss)"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.time);
    // The speed of 0.5 is valid by itself. It goes along with the bad seek to show that a command
    // is refused whole: the speed must still be the 2 set in the loop above.
    const Reply reply = served->post("/api/playback", Json{{"seek", c.time}, {"speed", 0.5}}.dump());
    EXPECT_EQ(reply.status, 400);
    EXPECT_NE(reply.body.value("error", "").find(c.error), std::string::npos) << reply.body.dump();
  }
  const Json playback = served->next_state()["playback"];
  EXPECT_EQ(playback["time"], 60) << "a refused seek changes nothing";
  EXPECT_EQ(playback["speed"], 2);
}

TEST(ServePlayback, TheFramesTakeTheLoadedTimelinesValuesWhereverItIsSeekedAndPlayed) {
  auto served = serve_aircraft();
  // The same file is read by the test itself, which gives the values to expect of the server at
  // each time.
  const timelines::Timeline timeline = timelines::read_timeline_file(circuit);
  const Reply loaded = post_csv(*served, "/api/timeline?name=circuit.csv", text_of(circuit));
  ASSERT_EQ(loaded.status, 200) << loaded.body.dump();
  Json expected = Json::parse(
      R"({"loaded":true,"name":"circuit.csv","playing":false,"time":0.0,"start":0.0,"end":475.0,"speed":1.0})");
  // The tokens are taken from the reply, so only their agreement with "columns" is checked here;
  // the number of columns is compared with the test's own reading below.
  expected["tokens"] = loaded.body["columns"];  // the tokens the timeline sets, which the controls cannot
  EXPECT_EQ(loaded.body["playback"], expected);
  EXPECT_EQ(loaded.body["columns"].size(), timeline.columns.size());

  const size_t airspeed = place_of(served->panel(), "Tarvon_Airspeed");
  std::vector<double> angles;
  for (double seek : {100.0, 181.5, 300.0}) {
    ASSERT_EQ(served->post("/api/playback", Json{{"seek", seek}}.dump()).status, 200);
    const Json state = served->next_state();
    EXPECT_EQ(state["playback"]["time"], seek);
    for (const auto& [key, value] : values_at(timeline, seek))
      EXPECT_NEAR(state["tokens"][key].get<double>(), value, 1e-9) << key << " at " << seek;
    // Element 1 of the airspeed gauge is its needle; its angle is kept from each seek so that two
    // of them can be compared.
    angles.push_back(state["places"][airspeed]["elements"][1]["angle"].get<double>());
  }
  EXPECT_NE(angles[0], angles[1]) << "the airspeed needle follows the timeline";

  // Airspeed is one of the timeline's columns, so this 5 must not reach the next frame while the
  // timeline is loaded.
  served->post("/api/tokens", R"({"airspeed": 5})");
  EXPECT_NEAR(served->next_state()["tokens"]["0x3D"].get<double>(), values_at(timeline, 300)["0x3D"], 1e-9)
      << "the timeline's values win over the user's";

  // Playback goes on from the last seek, 300. At speed 4 it passes 300.5 after about an eighth of
  // a second.
  ASSERT_EQ(served->post("/api/playback", R"({"speed": 4, "play": true})").status, 200);
  ASSERT_TRUE(eventually([&] { return served->state()["playback"]["time"].get<double>() > 300.5; }));
  const Json paused = served->post("/api/playback", R"({"pause": true})").body["playback"];
  EXPECT_EQ(paused["playing"], false);
  EXPECT_EQ(paused["speed"], 4);
  // The time in a later state equals the one in the pause's reply, so playback stopped at that
  // moment and not a frame later.
  EXPECT_EQ(served->next_state()["playback"]["time"], paused["time"]);

  EXPECT_EQ(served->get("/api/timeline").status, 404);
  // Unloading drops the name, the times and the tokens from the playback state but keeps the speed
  // of 4 set before.
  EXPECT_EQ(served->ask("DELETE", "/api/timeline").status, 200);
  EXPECT_EQ(served->next_state()["playback"].dump(), R"({"loaded":false,"speed":4.0})");
}

TEST(ServePlayback, TakesAFiveMinuteTimelineOfARowPerFrame) {
  auto served = serve_aircraft();
  std::ostringstream csv;
  csv << "time,airspeed,altitude,engine_rpm,oil_pressure,oil_temperature,fuel_flow,vertical_speed,bank,pitch\n";
  // 5 * 60 * 60 = 18000 steps of a 60th of a second make 18001 rows, the last at 300. The body is
  // about 1.6 MB: far over the 65536 bytes a JSON body may have, and well under the 16777216 of a
  // timeline.
  for (int frame = 0; frame <= 5 * 60 * 60; ++frame)
    csv << frame / 60.0 << ",123.456789,4567.89012,2345.6789,10368.25,531.33333,45.678901,-12.345678,12.5,-3.25\n";
  const Reply reply = post_csv(*served, "/api/timeline", csv.str());
  ASSERT_EQ(reply.status, 200) << reply.body.dump();
  EXPECT_EQ(reply.body["playback"]["end"], 300);
}

TEST(ServePlayback, RefusesWhatItCannotPlaySayingWhereAndWhy) {
  auto served = serve_aircraft();
  struct Case {
    const char* what;
    std::string path;
    std::string body;
    int status;
    std::string error;
    std::string content_type = "text/csv";
  };
  // None of these may load a timeline, as the first relies on nothing being loaded. An error's
  // place is line, then character: in "1,abc" the bad cell starts at 3, and in the header
  // "flaps_please" starts at 15, after the 14 characters of "time,airspeed,". Without ?name= the
  // errors say timeline.csv. The two large bodies are just over their limits: 17 << 20 is 17825792
  // against 16777216, and 70 << 10 is 71680 against 65536.
  const Case cases[] = {
      {"a command with nothing loaded", "/api/playback", R"({"play": true})", 409, "no timeline is loaded"},
      {"an unknown recording action", "/api/recording", R"({"action": "rewind"})", 400,
       R"("action" must be "start", "stop" or "mark")"},
      {"a mark while not recording", "/api/recording", R"({"action": "mark"})", 409, "not recording: press Record first"},
      {"a click on a gauge the panel does not show", "/api/timeline?name=c.csv",
       "time,airspeed\n0,1\n#!click 0.5 Nowhere 1 1\n1,2\n", 400,
       "c.csv:3: the click on Nowhere: no place of the panel shows the module Nowhere"},
      {"a cell that is no number", "/api/timeline?name=bad.csv", "time,airspeed\n0,10\n1,abc\n", 400, "bad.csv:3:3: "},
      {"a name with a NUL", "/api/timeline?name=log%00.csv", "time,airspeed\n0,10\n", 400,
       "the timeline's name (?name=) holds the control character U+0000 at character 4"},
      {"a name with an escape", "/api/timeline?name=%1b%5b2J.csv", "time,airspeed\n0,10\n", 400,
       "holds the control character U+001B at character 1"},
      {"an unknown token", "/api/timeline", "time,airspeed,flaps_please\n0,1,2\n", 400, "timeline.csv:1:15: "},
      {"no rows", "/api/timeline", "time,airspeed\n", 400, "timeline.csv:"},
      {"a token no one reads", "/api/timeline", "time,airspeed,0xBEEF\n0,1,2\n", 400,
       "no module of the panel reads token 0xBEEF"},
      {"too many tokens", "/api/timeline", many_columns(300), 400, "300 tokens; a timeline may hold at most 256"},
      {"a timeline too large", "/api/timeline", std::string(17 << 20, '#'), 413, "larger than 16777216 bytes"},
      {"a JSON body too large", "/api/tokens", std::string(70 << 10, ' '), 413, "larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    const Reply reply = post_csv(*served, c.path, c.body, c.content_type);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body.dump();
    EXPECT_NE(reply.body.value("error", "").find(c.error), std::string::npos) << c.what << ": " << reply.body.dump();
  }
  // Nothing has been recorded, as both recording commands above were refused, so there is no
  // recording to fetch.
  EXPECT_EQ(served->get("/api/recording/timeline.csv").status, 404);
  EXPECT_EQ(served->get("/api/recording/scenario").status, 404);

  // Whatever its type says (curl -d sends a form's): the body is the CSV.
  ASSERT_EQ(post_csv(*served, "/api/timeline", "time,airspeed\n0,10\n5,20\n", "application/x-www-form-urlencoded").status,
            200);
  // These need the timeline just loaded: with none, a command is answered with 409 before its
  // contents matter. The seek to 2 lies within the 0 to 5 seconds loaded, so only the speed is at
  // fault, and the time must still be 0 afterwards.
  const Case commands[] = {
      {"a speed too fast", "/api/playback", R"({"speed": 8, "seek": 2})", 400, "the speed must be from 0.25 to 4"},
      {"a time that is no number", "/api/playback", R"({"seek": "soon"})", 400, R"("seek" must be a number)"},
      {"play false", "/api/playback", R"({"play": false})", 400, R"("play" must be true)"},
      {"an unknown command", "/api/playback", R"({"rewind": true})", 400, "no playback command \"rewind\""},
  };
  for (const Case& c : commands) {
    const Reply reply = served->post(c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body.dump();
    EXPECT_NE(reply.body.value("error", "").find(c.error), std::string::npos) << c.what << ": " << reply.body.dump();
  }
  EXPECT_EQ(served->next_state()["playback"]["time"], 0) << "a refused command changes nothing";
}

TEST(ServeRecording, RecordsTokensClicksAndKeyEventsThatReadBackAsATimeline) {
  auto served = serve_aircraft();
  // Known values are in place, and a frame has taken them, before recording starts, so that the
  // recording's first row holds them.
  served->post("/api/tokens", R"({"airspeed": 80, "stall_warning": 0})");
  served->next_state();
  const Reply started = served->post("/api/recording", R"({"action": "start"})");
  ASSERT_EQ(started.status, 200) << started.body.dump();
  EXPECT_EQ(started.body["recording"]["active"], true);
  // Ten frames with nothing changing, so that the recording has a still stretch before the jump to
  // 140.
  for (int frame = 0; frame < 10; ++frame) served->next_state();
  served->post("/api/tokens", R"({"airspeed": 140, "stall_warning": 1})");
  served->next_state();
  const size_t selector = place_of(served->panel(), "Tarvik_FuelSelector");
  served->post("/api/click", Json{{"gauge", selector}, {"x", 300}, {"y", 170}}.dump());
  // The click should give two events, itself and the key event the gauge sends in answer.
  // Recording must not stop before both are in.
  ASSERT_TRUE(eventually([&] { return served->state()["recording"]["events"].get<int>() >= 2; }))
      << served->state()["recording"].dump() << served->state()["key_events"].dump();
  const Reply stopped = served->post("/api/recording", R"({"action": "stop"})");
  ASSERT_EQ(stopped.status, 200) << stopped.body.dump();
  EXPECT_EQ(stopped.body["recording"]["active"], false);

  const Reply csv = served->get("/api/recording/timeline.csv");
  ASSERT_EQ(csv.status, 200);
  EXPECT_EQ(csv.content_type, "text/csv");
  const timelines::Timeline timeline = timelines::read_timeline(csv.bytes, "recording.csv");
  const auto at_start = values_at(timeline, 0);
  EXPECT_EQ(at_start.at("0x3D"), 80);
  // The test never sets 0x4C, so its presence shows that the recording begins with tokens that did
  // not change too.
  EXPECT_EQ(at_start.at("0x4C"), served->state()["tokens"]["0x4C"]) << "every token the panel had at the start";
  // The column's index is also the index into each row's cells; the time is kept apart from them.
  const size_t airspeed = std::find_if(timeline.columns.begin(), timeline.columns.end(),
                                       [](const auto& column) { return column.token == 0x3D; }) -
                          timeline.columns.begin();
  const auto jump = std::find_if(timeline.rows.begin(), timeline.rows.end(),
                                 [&](const auto& row) { return row.cells.at(airspeed) == 140; });
  ASSERT_NE(jump, timeline.rows.end()) << csv.bytes;
  const double frame = 1.0 / served_rate;
  EXPECT_GE(jump->time, 10 * frame);
  // Were there only a row at 0 and one at the jump, a straight line from 80 to 140 would give 110
  // halfway. The recording must therefore hold a row at 80 right before the jump.
  EXPECT_EQ(values_at(timeline, jump->time / 2).at("0x3D"), 80) << "no ramp while it stood still\n" << csv.bytes;
  EXPECT_NEAR(values_at(timeline, jump->time - frame).at("0x3D"), 80, 1e-6) << csv.bytes;
  // Token 0x43, the other one posted, must step from 0 to 1 on the same frame as the airspeed.
  EXPECT_EQ(values_at(timeline, jump->time - frame).at("0x43"), 0);
  EXPECT_EQ(values_at(timeline, jump->time).at("0x43"), 1);
  // The timeline ends at the time the stop reported, even though nothing changed near the end.
  EXPECT_DOUBLE_EQ(timeline.end(), stopped.body["recording"]["time"].get<double>());

  const Json events = served->get("/api/recording/events.json").body["events"];
  ASSERT_GE(events.size(), 2u) << events.dump();
  EXPECT_EQ(events[0]["kind"], "click");
  EXPECT_EQ(events[0]["module"], "Tarvik_FuelSelector");
  EXPECT_EQ(events[0]["x"], 300);
  EXPECT_EQ(events[0]["taken"], true);
  // A click has no "event" field; value() then gives null, which never equals the number, so
  // clicks are passed over.
  const auto key_event = std::find_if(events.begin(), events.end(), [](const Json& event) {
    return event.value("event", Json()) == fuel_selector_rear_event;
  });
  ASSERT_NE(key_event, events.end()) << events.dump();
  EXPECT_EQ((*key_event)["name"], "fuel_selector_rear");
  // The key event answers the click, so it may share the click's time but not come before it.
  EXPECT_GE((*key_event)["time"].get<double>(), events[0]["time"].get<double>());
}

// Clicks made while every module's worker is stopped (SIGSTOP), as a busy
// machine may hold one past its frame's deadline: one a timeline makes and
// one from the page wait for the fuel selector to catch up, and are both made
// then, in order, none lost.
TEST(ServeLateModule, ClicksWaitForAModuleWhoseFramesAreLate) {
  const auto serving = serve_aircraft({"--frame-deadline", "50"});
  ServedPanel& served = *serving;
  // The place and the workers' process ids are looked up while the modules still run.
  const size_t selector = place_of(served.panel(), "Tarvik_FuelSelector");
  const std::vector<pid_t> workers = children_of(served.pid(), "gauge-worker");
  ASSERT_FALSE(workers.empty());
  const auto signal_workers = [&](int signal) {
    for (const pid_t worker : workers) kill(worker, signal);
  };
  // The events list mixes clicks with the key events they cause; only the clicks are kept, in the
  // order they were made.
  const auto clicks = [&] {
    std::vector<Json> made;
    const Json events = served.get("/api/recording/events.json").body["events"];
    for (const Json& event : events)
      if (event["kind"] == "click") made.push_back(event);
    return made;
  };
  // Recording has to be on, since the recorded events are how the test sees which clicks were
  // made.
  ASSERT_EQ(served.post("/api/recording", R"({"action": "start"})").status, 200);
  ASSERT_EQ(post_csv(served, "/api/timeline?name=click.csv",
                     "time,airspeed\n0,80\n#!click 0.1 Tarvik_FuelSelector 300 170\n0.5,80\n")
                .status,
            200);

  signal_workers(SIGSTOP);
  // Wait until the server itself reports the module as late. Playing earlier could let the
  // timeline's click through before the stop has taken effect.
  ASSERT_TRUE(eventually([&] {
    const Json state = served.state();
    for (const Json& module : state["modules"])
      if (module["name"] == "Tarvik_FuelSelector") return module["stale"] == true;
    return false;
  }));
  ASSERT_EQ(served.post("/api/playback", R"({"play": true})").status, 200);
  // Playback stops by itself at the end, 0.5 seconds, so the click at 0.1 has come due by then and
  // is waiting.
  ASSERT_TRUE(eventually([&] { return served.state()["playback"]["playing"] == false; }));
  std::optional<Reply> page_click;
  // The post is not answered until the click is made, so it needs a thread of its own while this
  // one watches the frames and later wakes the workers.
  std::thread clicking([&] {
    page_click = served.post("/api/click", Json{{"gauge", selector}, {"x", 100}, {"y", 170}}.dump());
  });
  // The frames go on while the click waits.
  const uint64_t frame = served.state()["frame"].get<uint64_t>();
  // From here to the join, results are only stored and checked later: an ASSERT that returned
  // early would destroy a joinable thread, which ends the whole test program, and would leave the
  // workers stopped.
  const bool frames_went_on = eventually([&] { return served.state()["frame"].get<uint64_t>() > frame + 5; });
  const std::vector<Json> while_stopped = clicks();
  // The workers must go on before the join, as the post being joined waits for the fuel selector.
  signal_workers(SIGCONT);
  clicking.join();
  EXPECT_TRUE(frames_went_on);
  EXPECT_TRUE(while_stopped.empty()) << "a click made on a module that cannot take it";

  ASSERT_TRUE(page_click.has_value());
  EXPECT_EQ(page_click->status, 200) << page_click->body.dump();
  EXPECT_EQ(page_click->body["taken"], true) << page_click->body.dump();
  // Exactly two: each waiting click is made once, neither lost nor repeated.
  ASSERT_TRUE(eventually([&] { return clicks().size() == 2; })) << Json(clicks()).dump();
  const std::vector<Json> made = clicks();
  // The x values tell the clicks apart: 300 came from the timeline and 100 from the page, and they
  // are made in the order they began to wait.
  EXPECT_EQ(made[0]["x"], 300) << "the timeline's first";
  EXPECT_EQ(made[1]["x"], 100);
  for (const Json& click : made) EXPECT_EQ(click["taken"], true) << click.dump();
  EXPECT_EQ(served.stop(), 0);
}

}  // namespace record_and_play_test
}  // namespace bench::testing
