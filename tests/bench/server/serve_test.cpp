// gauge-bench serve as the page uses it: the real command on the aircraft's
// panel, with each build of the modules, and on folders of modules made for
// the case (a module replaced while it runs, a module that crashes).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "module_builds.h"
#include "served_panel.h"
#include "server/embedded_files.h"

namespace bench::testing {
namespace serve_test {

// Shared by the tests that serve the whole aircraft. Each passes it with `--gauges` and the folder
// of one build of the modules, so the layout stays the same while the modules behind it change.
const std::filesystem::path aircraft_panel = std::filesystem::path(GAUGE_AIRCRAFT_FOLDER) / "panel" / "panel.cfg";

// Matched against the numeric `event` of the entries in a state's `key_events`. The log carries
// numbers, so these compare directly; a click test waits for its number to appear there.
constexpr uint32_t fuel_selector_rear_event = 0x101A6;
constexpr uint32_t baro_knob_event = 0x10030;
// Points inside a gauge, without saying which: click() adds the place. On the fuel selector
// 300,170 is taken, while 5,5 is not, so moving either point can turn a click into one that does
// nothing.
const Json rear_sector = {{"x", 300}, {"y", 170}};
const Json baro_knob = {{"x", 50}, {"y", 290}};

// Gives the `id` of the first place that shows the module. Callers use it both as the `gauge` of a
// click and as an index into the state's `places`, so it relies on ids matching positions in that
// array. A module the panel lacks throws, which ends the test with its name, instead of returning
// a number that would index some other gauge.
size_t place_of(const Json& panel, const std::string& module) {
  for (const Json& place : panel["places"]) {
    if (place["module"] == module) return place["id"].get<size_t>();
  }
  throw std::runtime_error("no place shows " + module);
}

// Element `index` (from 0) of the place, as the frame left it.
Json element_of(const Json& state, size_t place, size_t index) {
  // Both indexes must be in range and the keys present: reading a const Json past its end is
  // undefined, not an error that a test would report. A failed module has no elements, so ask only
  // about one that runs. The result is a copy, so it outlives the state it came from.
  return state["places"][place]["elements"][index];
}

// Finds a module by its exact name. With no match it returns null, and looking up `["state"]` on
// that null gives null again, which equals neither "running" nor "failed": a polling test goes on
// waiting and a direct check fails, without an exception.
Json module_state(const Json& state, const std::string& name) {
  for (const Json& module : state["modules"]) {
    if (module["name"] == name) return module;
  }
  return nullptr;
}

// Copies the point and adds the place to it, so {"x": 300, "y": 170} on place 4 is posted as
// {"gauge": 4, "x": 300, "y": 170}. The answer tells whether the gauge took the click. What the
// click causes shows up in later states, so callers poll for it or ask for the next state.
Json click(const ServedPanel& served, size_t place, const Json& point) {
  Json body = point;
  body["gauge"] = place;
  return served.post("/api/click", body.dump()).body;
}

// True if the log holds the event at least once, whenever it was logged. On a server shared
// between tests, look for an event that no other test causes, or an older entry will satisfy the
// wait.
bool logged(const Json& state, uint32_t event) {
  return std::any_of(state["key_events"].begin(), state["key_events"].end(),
                     [&](const Json& entry) { return entry["event"] == event; });
}

// The aircraft's panel served once per build, for the tests that only look or set tokens of their own.
class ServeAircraftPanel : public ::testing::TestWithParam<ModuleBuild> {
 protected:
  // Ends the servers when the suite is done. Left to the static map they would live until the test
  // program exits, running beside the servers that later suites start.
  static void TearDownTestSuite() { servers().clear(); }
  // googletest makes a new fixture object for each test, so the servers cannot be members of it:
  // the static map carries them from one test to the next. It is keyed by the build's backend, so
  // builds of the same backend would share the first one's server.
  static std::map<std::string, std::unique_ptr<ServedPanel>>& servers() {
    static std::map<std::string, std::unique_ptr<ServedPanel>> served;
    return served;
  }
  // Starts the build's server at first use and hands out the same one afterwards. Tokens, presets
  // and the event log therefore carry over from test to test: a test must set the values it
  // depends on, and should put back what it changed.
  ServedPanel& served() {
    // A reference, so that the assignment below lands in the map. The lookup inserts an empty
    // pointer the first time; if the server then fails to start, the constructor's exception
    // leaves it empty and the next test tries again.
    auto& server = servers()[GetParam().backend];
    if (!server) {
      server = std::make_unique<ServedPanel>(
          std::vector<std::string>{aircraft_panel.string(), "--gauges", GetParam().path.parent_path().string()});
    }
    return *server;
  }
};

// The counts and titles are those of the aircraft's own panel file, so a gauge or window added
// there has to be added here. The addresses of the pictures are first gathered from the
// description and then each is fetched, as a page would do.
TEST_P(ServeAircraftPanel, DescribesItsWindowsPlacesAndModulesWithEveryBitmapThePageNeeds) {
  const Json panel = served().panel();
  EXPECT_EQ(panel["panel"], "panel.cfg");
  EXPECT_EQ(panel["rate"], served_rate);
  ASSERT_EQ(panel["windows"].size(), 2u);
  EXPECT_EQ(panel["windows"][0]["title"], "Main Panel");
  EXPECT_EQ(panel["windows"][0]["width"], 1660);
  EXPECT_EQ(panel["windows"][0]["height"], 700);
  EXPECT_EQ(panel["places"].size(), 16u);
  // A place's `problem` is null when it can be shown; otherwise it is text such as "module
  // failed". The dump in the message tells which place it was.
  for (const Json& place : panel["places"]) EXPECT_TRUE(place["problem"].is_null()) << place.dump();
  EXPECT_EQ(panel["warnings"], Json::array());
  EXPECT_EQ(panel["modules"].size(), 16u);
  EXPECT_EQ(panel["presets"], Json::array({"cold_and_dark", "cruise", "every_warning"}));
  EXPECT_TRUE(std::any_of(panel["reactions"].begin(), panel["reactions"].end(),
                          [](const Json& reaction) { return reaction["name"] == "baro_knob"; }));

  std::vector<std::string> pictures = {panel["windows"][0]["background"].get<std::string>()};
  for (const Json& module : panel["modules"]) {
    EXPECT_EQ(module["state"], "running") << module["name"];
    EXPECT_EQ(module["format"], GetParam().backend);
    for (const Json& element : module["elements"]) {
      // An element carries the fields that its kind needs, so each is looked for before it is
      // read: indexing a const Json by a key it lacks is undefined.
      for (const char* field : {"bitmap", "mask_window", "mask_overlay"}) {
        if (element.contains(field)) pictures.push_back(element[field]);
      }
      // An element without `pictures` yields an empty array and adds nothing. value() returns a
      // temporary, which the loop keeps alive until it ends.
      for (const Json& url : element.value("pictures", Json::array())) pictures.push_back(url);
    }
  }
  const Json airspeed = panel["modules"][0];
  // The parentheses around the expected Json are needed: the preprocessor does not see braces as
  // grouping, and would split the macro's arguments at the commas inside them.
  EXPECT_EQ(airspeed["size"], (Json{{"width", 342}, {"height", 338}})) << airspeed["size"];
  EXPECT_EQ(airspeed["elements"][1]["kind"], "needle");
  EXPECT_EQ(airspeed["tokens"][0]["hex"], "0x3D");
  EXPECT_EQ(airspeed["tokens"][0]["name"], "airspeed");
  for (const std::string& url : pictures) {
    const Reply picture = served().get(url);
    EXPECT_EQ(picture.status, 200) << url;
    EXPECT_EQ(picture.content_type, "image/png") << url;
    // The hex escape ends at the P, which is not a hex digit, so this is the byte 0x89 followed by
    // "PNG": the first four bytes of a PNG's signature. An error answer sent under the picture's
    // content type would fail here.
    EXPECT_TRUE(picture.bytes.starts_with("\x89PNG")) << url;
  }
  // A window's number however spelled is that window.
  EXPECT_EQ(served().get("/api/window/000/background.png").bytes, served().get("/api/window/0/background.png").bytes);
}

// A loaded machine may run frames late, never early: the test waits for 30
// frames, however long they take, and finds no more than the clock allows.
TEST_P(ServeAircraftPanel, RunsFramesOnItsOwnClockAndSaysWhatEachCosts) {
  // Taken before the first state is asked for, so that the measured time covers at least the span
  // in which the counted frames ran. Taken after it, frames run in between would count against the
  // limit below.
  const auto started = std::chrono::steady_clock::now();
  const int64_t first = served().state()["frame"].get<int64_t>();
  Json after;
  ASSERT_TRUE(eventually([&] {
    after = served().state();
    return after["frame"].get<int64_t>() >= first + 30;
  }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // An upper bound only, since a busy machine may fall behind. The two extra frames allow for the
  // ones at either edge of the measured time: at 30 frames counted, at least 28 / served_rate
  // seconds must have passed.
  EXPECT_LE(after["frame"].get<int64_t>() - first, seconds * served_rate + 2);
  // The panel's time is its frame number divided by the rate, not the wall clock, so a frame that
  // runs late does not make the gauges' time jump. The tolerance is for the rounding of the
  // division.
  EXPECT_NEAR(after["time"].get<double>(), after["frame"].get<double>() / served_rate, 1e-9);
  for (const Json& module : after["modules"]) {
    EXPECT_EQ(module["state"], "running");
    EXPECT_GT(module["frame_ms"].get<double>(), 0.0) << module["name"];
  }
}

TEST_P(ServeAircraftPanel, TokensGivenByHexNumberOrNameTurnTheAirspeedNeedle) {
  const size_t airspeed = place_of(served().panel(), "Tarvon_Airspeed");
  // Three spellings of one token: 0x3D is 3 * 16 + 13 = 61, and its catalogue name is airspeed.
  // The speeds rise from one to the next, so a spelling that was accepted but not applied would
  // leave the needle where it was and fail the comparison of angles.
  const std::pair<const char*, double> settings[] = {{"0x3D", 40}, {"61", 100}, {"airspeed", 160}};
  // Below the angle expected at the first speed, so the first comparison passes on any angle above
  // -1. The later ones compare with the needle's angle one setting before.
  double last_angle = -1;
  for (const auto& [key, knots] : settings) {
    const Reply reply = served().post("/api/tokens", Json{{key, knots}}.dump());
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    // Whichever spelling was sent, the answer names the token by its hex number.
    EXPECT_EQ(reply.body["tokens"]["0x3D"], knots) << key;
    // The post's answer shows the token, but the angle comes from a frame that has run with it,
    // hence next_state() and not state().
    const double angle = element_of(served().next_state(), airspeed, 1)["angle"].get<double>();
    EXPECT_GT(angle, last_angle) << key << " " << knots;
    last_angle = angle;
  }
  // JSON has no way to write a NaN as a number, so it travels as the string "nan" in both
  // directions. Other words are refused: "fast" is one of the bad requests further down.
  const Reply not_a_number = served().post("/api/tokens", R"({"airspeed": "nan"})");
  EXPECT_EQ(not_a_number.body["tokens"]["0x3D"], "nan");
  EXPECT_EQ(served().next_state()["tokens"]["0x3D"], "nan");
  // Puts a number back, as the tests that follow use the same server and would otherwise inherit
  // the NaN.
  served().post("/api/tokens", R"({"airspeed": 120})");
}

// A token set between two frames shows in the state with the frame that ran
// with it, never beside the needles of the frame before.
TEST_P(ServeAircraftPanel, EachStateShowsTheTokensItsFrameRanWith) {
  const size_t airspeed = place_of(served().panel(), "Tarvon_Airspeed");
  for (int step = 0; step < 40; ++step) {
    // Runs from 60 to 157.5, a new value at each step so that a token shown with the previous
    // frame's needle cannot match by chance. Multiples of 2.5 in this range are exact in binary,
    // which lets the comparison below be for equality.
    const double knots = 60 + step * 2.5;
    ASSERT_EQ(served().post("/api/tokens", Json{{"airspeed", knots}}.dump()).status, 200);
    // Asked for at once, without waiting for the next frame. The state may come from before or
    // after the frame that took the new value in; both are right, as long as the token and the
    // needle's value in it agree.
    Json state = served().state();
    EXPECT_EQ(state["tokens"]["0x3D"], element_of(state, airspeed, 1)["value"]) << "frame " << state["frame"];
  }
  served().post("/api/tokens", R"({"airspeed": 120})");
}

TEST_P(ServeAircraftPanel, AClickOnTheFuelSelectorsRearSectorLogsItsEventAndTurnsTheHandle) {
  const size_t selector = place_of(served().panel(), "Tarvik_FuelSelector");
  // The corner of the gauge lies outside its mouse areas. The click is refused by the gauge, not
  // by the server: the answer is an ordinary one whose `taken` is false.
  EXPECT_EQ(click(served(), selector, {{"x", 5}, {"y", 5}})["taken"], false);
  EXPECT_EQ(click(served(), selector, rear_sector)["taken"], true);
  Json state;
  ASSERT_TRUE(eventually([&] {
    // Assigned to the variable outside the lambda, so that the checks below look at the very state
    // that held the event and do not ask again.
    state = served().state();
    return logged(state, fuel_selector_rear_event);
  }));
  // The search cannot come back empty, as the wait above has just found this event in the same
  // state; that is what makes it valid to dereference the iterator directly.
  const Json entry = *std::find_if(state["key_events"].begin(), state["key_events"].end(),
                                   [](const Json& logged) { return logged["event"] == fuel_selector_rear_event; });
  EXPECT_EQ(entry["module"], "Tarvik_FuelSelector");
  EXPECT_EQ(entry["name"], "fuel_selector_rear");
  EXPECT_EQ(entry["value"], 0);
  // Element 1 is the handle, and `picture` the number of the bitmap it shows. It is read from a
  // later frame, because the handle follows a value that the click's event has changed.
  EXPECT_EQ(element_of(served().next_state(), selector, 1)["picture"], 0x1103);
}

TEST_P(ServeAircraftPanel, TheBaroKnobStepsThePressureSettingAndTheDrumMoves) {
  const size_t altimeter = place_of(served().panel(), "Tarvik_Altimeter");
  // Sets a known start, since another test may have left a different pressure. One click then adds
  // a single step of 0.01, from 29.92 to 29.93. The state taken next gives the drum's position
  // before the click.
  served().post("/api/tokens", R"({"pressure_setting": 29.92})");
  const Json before = served().next_state();
  EXPECT_EQ(click(served(), altimeter, baro_knob)["taken"], true);
  Json after;
  ASSERT_TRUE(eventually([&] {
    after = served().state();
    // Compared exactly, as 29.92 comes back from the server as the same double it was sent as. The
    // stepped value is the result of arithmetic, so the check after the wait allows 1e-9.
    return after["tokens"]["0x4C"] != 29.92;
  }));
  EXPECT_NEAR(after["tokens"]["0x4C"].get<double>(), 29.93, 1e-9);
  EXPECT_TRUE(logged(after, baro_knob_event));
  // Another frame, so that the drum compared is one drawn with the new setting. The test asks that
  // it moved, not how far.
  after = served().next_state();
  EXPECT_NE(element_of(after, altimeter, 1)["shift"], element_of(before, altimeter, 1)["shift"]);
}

TEST_P(ServeAircraftPanel, PresetsSetTheWholePanel) {
  const size_t annunciator = place_of(served().panel(), "Tarvik_Annunciator");
  ASSERT_EQ(served().post("/api/preset", R"({"preset": "every_warning"})").status, 200);
  EXPECT_TRUE(eventually([&] {
    const Json state = served().state();
    // From begin() + 1 up to but not including begin() + 10: elements 1 to 9, nine lights. Element
    // 0 is the gauge's background and is no light. Polled, because the preset's answer does not
    // say when the lights have followed it.
    return std::all_of(state["places"][annunciator]["elements"].begin() + 1,
                       state["places"][annunciator]["elements"].begin() + 10,
                       [](const Json& light) { return light["hidden"] == false; });
  }));
  // Also takes the warnings off the shared panel again, for the tests after this one.
  ASSERT_EQ(served().post("/api/preset", R"({"preset": "cruise"})").status, 200);
  EXPECT_EQ(served().next_state()["tokens"]["0x43"], 0.0);
}

// A moment of a real flight: both tanks under FUEL LOW's 25 gallons, oil
// pressure at 74 psi, above OIL PRS's 70. The causes are probed at the
// panel's state when asked, kept while it stays, and probed again once it
// changes.
TEST_P(ServeAircraftPanel, TellsWhatEachLightFollowsAtThePanelsStateNow) {
  const std::string causes = "/api/module/Tarvik_Annunciator/causes";
  // Reduces one element's answer to pairs of name and value, in the order given. The tests below
  // therefore check the order of the tokens too, and that nothing else is listed beside them.
  auto follows = [](const Json& answer, size_t element) {
    std::vector<std::pair<std::string, double>> tokens;
    for (const Json& token : answer["causes"][element]["follows"]) tokens.emplace_back(token["name"], token["value"]);
    return tokens;
  };
  using Tokens = std::vector<std::pair<std::string, double>>;
  ASSERT_EQ(
      served().post("/api/tokens", R"({"front_tank_fuel": 19.5, "rear_tank_fuel": 21, "oil_pressure": 10656})").status,
      200);
  const Reply first = served().get(causes);
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["module"], "Tarvik_Annunciator");
  EXPECT_EQ(follows(first.body, 5), (Tokens{{"front_tank_fuel", 19.5}, {"rear_tank_fuel", 21}}));
  EXPECT_EQ(follows(first.body, 7), (Tokens{{"oil_pressure", 10656}}));
  EXPECT_EQ(first.body["causes"][7]["follows"][0]["instrument"]["symbol"], "psi");
  // The token keeps its raw 10656, while `instrument` gives the same reading in the unit on the
  // gauge's face. The tolerance accepts from 73.945 to 73.955, a value that reads 73.95.
  EXPECT_NEAR(first.body["causes"][7]["follows"][0]["instrument"]["value"].get<double>(), 73.95, 0.005);
  EXPECT_EQ(first.body["causes"][0]["follows"], Json::array());  // the background
  EXPECT_EQ(served().get(causes).body, first.body);              // kept: the same frame's answer

  ASSERT_EQ(served().post("/api/tokens", R"({"oil_pressure": 8000})").status, 200);
  const Reply second = served().get(causes);
  EXPECT_EQ(follows(second.body, 7), (Tokens{{"oil_pressure", 8000}}));
  // Shows that the second answer was probed anew and is not the kept one with a token replaced:
  // each answer names the frame whose state it was probed at. The equality above compares that
  // number as well, though frames kept running between the two requests.
  EXPECT_GT(second.body["frame"], first.body["frame"]);
  ASSERT_EQ(served().post("/api/preset", R"({"preset": "cruise"})").status, 200);
}

TEST_P(ServeAircraftPanel, StreamsEachFrameAsAnEvent) {
  // Past the first frame, whose lookups tell the panel each module's tokens
  // (an `event: panel`), so that the stream opens on frames alone.
  served().next_state();
  std::string received;
  // The callback is given everything received so far, not the latest piece, so it is assigned and
  // not appended. Returning true asks for more. An event is an `event:` line, a `data:` line and
  // an empty one, three newlines, so six make two events.
  served().follow_events([&](const std::string& carried) {
    received = carried;
    return std::count(received.begin(), received.end(), '\n') < 6;  // two whole events
  });
  ASSERT_TRUE(received.starts_with("event: frame\ndata: ")) << received.substr(0, 200);
  // Skips the six characters of "data: ". In "event: frame\ndata: {...}" the label begins at 13
  // and the JSON at 19, and it ends at the next newline: the server writes each frame on one line,
  // or the parse would fail.
  const size_t data = received.find("data: ") + 6;
  const Json frame = Json::parse(received.substr(data, received.find('\n', data) - data));
  EXPECT_GT(frame["frame"].get<int>(), 0);
  EXPECT_EQ(frame["places"].size(), 16u);
}

TEST_P(ServeAircraftPanel, ServesThePagesOwnFilesAsBuiltIn) {
  const std::map<std::string, std::string> types = {{".html", "text/html; charset=utf-8"},
                                                    {".js", "text/javascript; charset=utf-8"},
                                                    {".css", "text/css; charset=utf-8"}};
  // The test program has the same embedded files built in as the server, so they can be compared
  // byte for byte without reading the source tree. A file added to the page is covered here
  // without a change to the test.
  for (const server::EmbeddedFile& file : server::embedded_files()) {
    if (!file.name.starts_with("page/")) continue;
    // Drops the five characters of "page/". "page/app.js" is asked for as /page/app.js, while
    // "page/index.html" is asked for as the root.
    const std::string name(file.name.substr(5));
    const std::string path = name == "index.html" ? "/" : "/page/" + name;
    const Reply reply = served().get(path);
    EXPECT_EQ(reply.status, 200) << path;
    EXPECT_EQ(reply.bytes, file.bytes) << path;
    // An extension missing from the table, such as .svg, still has its status and bytes checked,
    // but not its content type.
    const auto type = types.find(std::filesystem::path(name).extension().string());
    if (type != types.end()) EXPECT_EQ(reply.content_type, type->second) << path;
  }
  EXPECT_EQ(served().get("/page/nothing.js").status, 404);
}

TEST_P(ServeAircraftPanel, AnswersTheBrowsersAskForAnIconWithThePagesOwn) {
  const Reply icon = served().get("/favicon.ico");
  EXPECT_EQ(icon.status, 200);
  // The type follows what is sent, not the .ico in the address: the bytes are those of the page's
  // SVG icon.
  EXPECT_EQ(icon.content_type, "image/svg+xml");
  EXPECT_EQ(icon.bytes, served().get("/page/icon.svg").bytes);
}

// The windows where `panel --screen` puts them: the main window across the
// bottom (window_size=1.0,0.56, position=7), the display at the top right
// (window_size=0.48, its design's aspect, position=2), at either orientation.
TEST_P(ServeAircraftPanel, LaysItsWindowsOutOnAScreenOfTheSizeAsked) {
  struct Case {
    int width, height;
    Json main, display;
  };
  // On 1024x768 the main window is 0.56 * 768 = 430.08, so 430 high, and starts at 768 - 430 =
  // 338. The display is 0.48 * 1024 = 491.52, so 492 wide, and starts at 1024 - 492 = 532.
  // Upright, 0.56 * 1024 gives 573 and 0.48 * 768 gives 369. Sizes are rounded first and positions
  // taken from the rounded sizes, so that the windows meet the screen's edges exactly.
  const Case cases[] = {
      {1024, 768, {{"x", 0}, {"y", 338}, {"width", 1024}, {"height", 430}},
       {{"x", 532}, {"y", 0}, {"width", 492}, {"height", 111}}},
      {768, 1024, {{"x", 0}, {"y", 451}, {"width", 768}, {"height", 573}},
       {{"x", 399}, {"y", 0}, {"width", 369}, {"height", 83}}},
  };
  for (const Case& test : cases) {
    const Reply reply = served().get(fmt::format("/api/screen?width={}&height={}", test.width, test.height));
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    const Json& windows = reply.body["windows"];
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]["window"], 0) << "the main window is drawn first, under the others";
    EXPECT_EQ(windows[0]["box"], test.main) << test.width << "x" << test.height;
    EXPECT_EQ(windows[1]["box"], test.display) << test.width << "x" << test.height;
    EXPECT_EQ(windows[1]["visible"], true);
  }
}

// One request and the refusal expected. `body` is a std::string because some cases build theirs at
// run time; the other texts are literals, which outlive the table. `name` only labels a failure.
struct BadRequestCase {
  const char* name;
  const char* method;
  const char* path;
  std::string body;
  int status;
  const char* error;  // part of the message
};

TEST_P(ServeAircraftPanel, RefusesWhatItCannotUseSayingWhy) {
  // Several cases sit close to a limit. 60,000 brackets are under 65,536 bytes, so it is the
  // parser that refuses them and not the size check; 65 * 1024 = 66,560 spaces are over it. 48879
  // is 0xBEEF in decimal, which is why the message names 0xBEEF twice. 18446744073709551615 is the
  // largest unsigned 64-bit number, and 8193 is one above the tallest screen. Window 7 is a number
  // but not a window, hence 404, while twenty nines are not a window number at all, hence 400.
  const BadRequestCase cases[] = {
      {"NotJson", "POST", "/api/tokens", "{airspeed: 1}", 400, "the body is not JSON"},
      {"NotAnObject", "POST", "/api/tokens", "[1]", 400, "must be a JSON object"},
      {"DeeplyNested", "POST", "/api/tokens", std::string(60000, '['), 400, "the body is not JSON"},
      {"UnknownToken", "POST", "/api/tokens", R"({"speed": 1})", 400, "no token 'speed'"},
      // Kept, tokens no one reads would grow every frame the page is sent.
      {"TokenNoOneReads", "POST", "/api/tokens", R"({"airspeed": 1, "0xBEEF": 1, "48879": 2, "0x7777": 3})", 400,
       "no module of the panel reads 0xBEEF, 0xBEEF, 0x7777 and the catalogue does not know it"},
      {"ValueNotANumber", "POST", "/api/tokens", R"({"airspeed": "fast"})", 400, "token 'airspeed'"},
      {"UnknownPlace", "POST", "/api/click", R"({"gauge": 99, "x": 1, "y": 1})", 400, "no gauge 99"},
      {"ClickWithoutPoint", "POST", "/api/click", R"({"gauge": 0})", 400, "no \"x\""},
      {"ClickBeyondAnyPixel", "POST", "/api/click", R"({"gauge": 0, "x": 18446744073709551615, "y": 1})", 400,
       "\"x\" must be a whole number"},
      {"ClickAtAFraction", "POST", "/api/click", R"({"gauge": 0, "x": 1.5, "y": 1})", 400,
       "\"x\" must be a whole number"},
      {"UnknownModule", "POST", "/api/restart", R"({"module": "Tarvik_Nothing"})", 400, "no module \"Tarvik_Nothing\""},
      {"UnknownPreset", "POST", "/api/preset", R"({"preset": "warm"})", 400, "no preset \"warm\""},
      {"UnknownPath", "GET", "/api/nothing", "", 404, "no such path"},
      {"UnknownBitmap", "GET", "/api/module/Tarvon_Airspeed/bitmap/12345.png", "", 404, "has no bitmap 12345"},
      {"UnknownModulesBitmap", "GET", "/api/module/Nothing/bitmap/256.png", "", 404, "has no bitmap"},
      {"UnknownModulesCauses", "GET", "/api/module/Nothing/causes", "", 404, "no running module 'Nothing'"},
      {"PageFileOutsideThePage", "GET", "/page/..%2F..%2FCMakeLists.txt", "", 404, ""},
      {"UnknownWindow", "GET", "/api/window/7/background.png", "", 404, "window 7"},
      {"WindowBeyondAnyNumber", "GET", "/api/window/99999999999999999999/background.png", "", 400,
       "not a window number"},
      {"NumberBeyondADouble", "POST", "/api/tokens", R"({"0x3D": 1e400})", 400, "the body is not JSON"},
      {"BodyTooLarge", "POST", "/api/tokens", std::string(65 * 1024, ' '), 413, "larger than 65536 bytes"},
      {"ScreenWithoutASize", "GET", "/api/screen", "", 400, "the screen's width must be a whole number"},
      {"ScreenOfNoWidth", "GET", "/api/screen?width=0&height=768", "", 400, "from 1 to 8192, not '0'"},
      {"ScreenTooTall", "GET", "/api/screen?width=1024&height=8193", "", 400, "height must be"},
      {"ScreenSizeInWords", "GET", "/api/screen?width=wide&height=768", "", 400, "not 'wide'"},
      {"ScreenSizeWithAUnit", "GET", "/api/screen?width=1024px&height=768", "", 400, "not '1024px'"},
  };
  for (const BadRequestCase& test : cases) {
    // Anything but GET is sent as a POST, so a case with another method needs a branch of its own
    // here. Answers are compared by part of their message, which leaves room to reword the rest.
    const Reply reply =
        std::string(test.method) == "GET" ? served().get(test.path) : served().post(test.path, test.body);
    EXPECT_EQ(reply.status, test.status) << test.name;
    EXPECT_NE(reply.body.value("error", std::string()).find(test.error), std::string::npos)
        << test.name << ": " << reply.body.dump();
  }
}

// Every route reads a body as its declaration says, and refuses, unread, one
// a byte over: the timeline's CSV up to 16 MiB, every other up to 64 KiB.
TEST_P(ServeAircraftPanel, EveryRouteRefusesABodyOverItsLimitUnread) {
  constexpr size_t json_body = 64 * 1024;
  constexpr size_t timeline = 16 * 1024 * 1024;
  // Kept by hand: a new route has to be added for its limit to be tested. Several of these would
  // change the shared panel if they were carried out, such as removing a place or saving the file,
  // so the test also depends on the refusal coming before the route does anything. /api/timeline
  // is left out, as its limit is another one, and is tested below.
  const std::pair<const char*, const char*> routes[] = {{"GET", "/"},
                                                        {"GET", "/page/app.js"},
                                                        {"GET", "/favicon.ico"},
                                                        {"GET", "/api/screen"},
                                                        {"GET", "/api/panel"},
                                                        {"GET", "/api/state"},
                                                        {"GET", "/api/feed"},
                                                        {"GET", "/api/events"},
                                                        {"GET", "/api/window/0/background.png"},
                                                        {"GET", "/api/module/Tarvon_Airspeed/bitmap/256.png"},
                                                        {"GET", "/api/module/Tarvon_Airspeed/causes"},
                                                        {"POST", "/api/tokens"},
                                                        {"POST", "/api/preset"},
                                                        {"POST", "/api/click"},
                                                        {"POST", "/api/restart"},
                                                        {"POST", "/api/recording"},
                                                        {"GET", "/api/recording/timeline.csv"},
                                                        {"GET", "/api/recording/events.json"},
                                                        {"GET", "/api/recording/scenario"},
                                                        {"POST", "/api/playback"},
                                                        {"PATCH", "/api/places/0"},
                                                        {"DELETE", "/api/places/0"},
                                                        {"POST", "/api/places"},
                                                        {"POST", "/api/places/0/order"},
                                                        {"PATCH", "/api/windows/0"},
                                                        {"DELETE", "/api/windows/0"},
                                                        {"POST", "/api/windows"},
                                                        {"POST", "/api/undo"},
                                                        {"POST", "/api/redo"},
                                                        {"GET", "/api/panel/diff"},
                                                        {"POST", "/api/panel/save"},
                                                        {"POST", "/api/panel/reload"},
                                                        {"GET", "/api/panel/bitmaps"},
                                                        {"GET", "/api/palette"},
                                                        {"GET", "/api/palette/Tarvon_Airspeed.png"},
                                                        // No route: read as the server's least.
                                                        {"GET", "/api/nothing"}};
  // Declares a body of `size` bytes and sends none of it. A server that tried to read the body
  // first would have nothing to read, and no 413 would come within the time allowed. The token is
  // added here because the request is built by hand and does not go through get() or post().
  const auto declaring = [&](const char* method, const std::string& path, size_t size) {
    const Headers length{{"Content-Length", std::to_string(size)}};
    return round_trip(served().port(),
                      request_bytes(served().port(), method, served().with_token(path), length, {}, false),
                      patience_seconds);
  };
  for (const auto& [method, path] : routes) {
    // 65,537 bytes, the smallest size that must be refused.
    const Reply reply = declaring(method, path, json_body + 1);
    EXPECT_EQ(reply.status, 413) << method << " " << path;
    EXPECT_EQ(reply.body.value("error", ""), "the body is larger than 65536 bytes") << method << " " << path;
  }
  // Both methods of the timeline's path share the larger limit, here passed by one byte at
  // 16,777,217. The message names that limit, which tells this refusal from one at 64 KiB.
  for (const char* method : {"POST", "DELETE"}) {
    EXPECT_EQ(declaring(method, "/api/timeline", timeline + 1).body.value("error", ""),
              "the body is larger than 16777216 bytes")
        << method;
  }
}

// Runs each test above once for each build of the modules, with the build's name in the test's.
// The builds are looked up through the altimeter, but a server is given the whole folder that
// holds it.
INSTANTIATE_TEST_SUITE_P(Builds, ServeAircraftPanel, ::testing::ValuesIn(builds_of("Tarvik_Altimeter")), build_name);

// Who may ask: the token when required, and the Host and Origin of the server itself.
TEST(ServeAccess, RefusesRequestsWithoutTheTokenOrFromElsewhere) {
  ServedPanel served({aircraft_panel.string(), "--gauges", native_module("Tarvik_Altimeter").parent_path().string(),
                      "--require-token"});
  // Must hold before the rest: with no token, the substr(1) below would throw, and the refusals
  // would prove nothing.
  ASSERT_FALSE(served.token().empty());
  const std::string port = std::to_string(served.port());
  EXPECT_EQ(served.get_as_is("/api/state").status, 403);
  EXPECT_EQ(served.get_as_is("/api/events").status, 403);
  // The token without its first character: one that is nearly right is refused like none at all.
  EXPECT_EQ(served.get_as_is("/api/state?token=" + served.token().substr(1)).status, 403);
  EXPECT_EQ(served.get_as_is("/api/state", {{"Authorization", "Bearer " + served.token()}}).status, 200);
  EXPECT_EQ(served.get("/api/state").status, 200);
  // From here on the token is sent and is right, so a 403 can come only from the Host or the
  // Origin. The port in the Host is the server's own, which leaves the name as the one thing
  // wrong.
  EXPECT_EQ(served.get("/api/state", {{"Host", "attacker.example:" + port}}).status, 403);
  EXPECT_EQ(served.get("/api/state", {{"Origin", "http://attacker.example"}}).status, 403);
  EXPECT_EQ(served.post("/api/tokens", R"({"airspeed": 1})", {{"Origin", "http://attacker.example"}}).status, 403);
  // An Origin is not refused as such: the server's own address, as its page sends it, is let
  // through.
  EXPECT_EQ(served.get("/api/state", {{"Origin", "http://127.0.0.1:" + port}}).status, 200);
}

// A folder of its own holding copies of modules, for tests that change them.
class ModuleFolder {
 public:
  // The process id keeps test programs that run at the same time apart, and the folder is emptied
  // first in case an earlier process with the same id left one. Within one process the name is
  // always the same, so two of these must not be alive together: the second would empty the
  // first's folder. Declare it before the server that uses it, so that it is removed after the
  // server has ended.
  ModuleFolder() : path_(std::filesystem::temp_directory_path() / ("serve-test-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ModuleFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  // The native module and its resources folder.
  void add(const std::filesystem::path& module) {
    // Throws if the module has been added already, as copy_file does not overwrite. The resources
    // are looked for beside the module under its own name, Tarvon_Airspeed.gau with
    // Tarvon_Airspeed.resources, and a module that has none is copied alone.
    std::filesystem::copy_file(module, path_ / module.filename());
    auto resources = module;
    resources.replace_extension(".resources");
    if (std::filesystem::exists(resources))
      std::filesystem::copy(resources, path_ / resources.filename(), std::filesystem::copy_options::recursive);
  }

 private:
  std::filesystem::path path_;
};

// A port another server holds is refused with the reason, and the first
// server keeps it: two servers never share a port's requests.
TEST(ServePort, ASecondServerOnATakenPortIsRefusedSayingSo) {
  ModuleFolder folder;
  folder.add(native_module("Tarvon_Airspeed"));
  ServedPanel first({folder.path().string()});
  try {
    // The constructor throws when its server does not come up, with what the server said in the
    // exception. Getting past this line is the failure, and ADD_FAILURE records it without
    // throwing, so the handler below does not catch it.
    ServedPanel second({folder.path().string(), "--port", std::to_string(first.port())});
    ADD_FAILURE() << "a second server listens on port " << first.port();
  } catch (const std::runtime_error& refused) {
    // Who holds it (the first server, seen from this same user), and what to do instead.
    const std::string message = refused.what();
    // Names the holder by its process id, which the test knows from the first server, so the
    // message must point at that very process.
    EXPECT_NE(message.find(fmt::format("the port is taken (gauge-bench (pid {}) listens on it)", first.pid())),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("--port 0 takes any free port"), std::string::npos) << message;
  }
  EXPECT_EQ(first.get("/api/state").status, 200);
}

TEST(ServeHotReload, RestartsAModuleWhoseFileIsReplacedAndTellsThePage) {
  ModuleFolder folder;
  folder.add(native_module("Tarvon_Airspeed"));
  ServedPanel served({folder.path().string()});
  ASSERT_EQ(served.panel()["modules"][0]["loads"], 1);
  // Written by the stream's thread and read by the test's, hence atomic. The callback searches all
  // that has been received, so the event is found even if it came in two pieces.
  std::atomic<bool> told = false;
  // Follows the stream from before the file is replaced, so that the event cannot be missed. The
  // checks up to join() are EXPECTs: an ASSERT would return with the thread still joinable, and
  // destroying such a thread ends the whole program.
  std::thread stream([&] {
    served.follow_events([&](const std::string& received) {
      told = received.find("event: panel") != std::string::npos;
      return !told;
    });
  });
  // A new build lands beside the old file and replaces it whole, as a linker's output does.
  const auto module = folder.path() / "Tarvon_Airspeed.gau";
  std::filesystem::copy_file(native_module("Tarvon_Airspeed"), folder.path() / "new.gau");
  // One more byte makes the file differ from the one it replaces while the module in it still
  // loads. The stream is a temporary and closes at the end of the statement, so the byte is
  // written before the rename.
  std::ofstream(folder.path() / "new.gau", std::ios::app) << '\0';
  // Both names are in the same folder, so the rename replaces the module in one step: the server
  // sees the old file or the new one, never half of a copy.
  std::filesystem::rename(folder.path() / "new.gau", module);
  EXPECT_TRUE(eventually([&] { return served.panel()["modules"][0]["loads"] == 2; }));
  EXPECT_TRUE(eventually([&] { return told.load(); }));
  EXPECT_EQ(served.panel()["modules"][0]["state"], "running");
  // Stopping the server also ends the stream, so that the join below returns even if the event
  // never came.
  EXPECT_EQ(served.stop(), 0);
  stream.join();
}

TEST(ServePanelFile, AModuleNamedInAnyLetterCaseLoadsAndTheLayoutsWarningsAreGiven) {
  ModuleFolder folder;
  std::ofstream(folder.path() / "panel.cfg") << "[Window Titles]\nWindow00=Main \x96 Day\n[Window00]\nsize_mm=400,200\n"
                                                "gauge00=tarvik_vsi!TARVIK_VSI, 0, 0, 100, 100\n"
                                                "gauge01=TARVIK_VSI!tarvik_vsi, 50, 50, 100, 100\n"
                                                "gauge02=Nowhere!Nowhere, 200, 0, 100, 100\n";
  ServedPanel served({folder.path().string(), "--gauges", native_module("Tarvik_VSI").parent_path().string()});
  const Json panel = served.panel();
  EXPECT_EQ(panel["windows"][0]["title"], "Main \u2013 Day");
  // Two places and two spellings, but one module: names are matched without regard to case and
  // given back as the module's file spells them.
  ASSERT_EQ(panel["modules"].size(), 1u);
  EXPECT_EQ(panel["modules"][0]["name"], "Tarvik_VSI");
  EXPECT_EQ(panel["modules"][0]["state"], "running");
  ASSERT_EQ(panel["places"].size(), 3u);
  for (int place : {0, 1}) {
    // As "modules" names it, so that the page finds the module its place shows.
    EXPECT_EQ(panel["places"][place]["module"], "Tarvik_VSI") << place;
    EXPECT_TRUE(panel["places"][place]["problem"].is_null()) << place;
  }
  // With no module found there is no other spelling to give, so the place keeps the name written
  // in the panel file. It stays in the list, and a warning tells why it shows nothing.
  EXPECT_EQ(panel["places"][2]["module"], "Nowhere");
  EXPECT_EQ(panel["warnings"],
            (Json::array({{{"window", 0},
                           {"number", 1},
                           {"id", 1},
                           {"line", 6},
                           {"message",
                            "panel.cfg:6: gauge01 TARVIK_VSI!tarvik_vsi at 50,50 size 100x100 overlaps gauge00 "
                            "tarvik_vsi!TARVIK_VSI (line 5) at 0,0 size 100x100"}},
                          {{"window", 0},
                           {"number", 2},
                           {"id", 2},
                           {"line", 7},
                           {"message", "panel.cfg:7: gauge02 Nowhere!Nowhere: module not found"}}})));
  EXPECT_EQ(served.stop(), 0);
}

TEST(ServeFailures, AModuleWhoseWorkerDiesIsShownFailedWhileTheOthersRunUntilRestarted) {
  ModuleFolder folder;
  folder.add(native_module("Tarvon_Airspeed"));
  folder.add(GAUGE_WILD_MODULE);
  ServedPanel served({folder.path().string()});
  const Json panel = served.panel();
  ASSERT_EQ(panel["places"].size(), 2u);
  // The folder has no panel file, so the server lays the modules out itself. The second box must
  // start at or after the first one's right edge.
  const Json first = panel["places"][0]["box"];
  const Json second = panel["places"][1]["box"];
  EXPECT_GE(second["x"].get<int>(), first["x"].get<int>() + first["width"].get<int>());  // side by side

  served.post("/api/tokens", R"({"0x10": 1})");  // the wild gauge's value callback aborts
  Json state;
  ASSERT_TRUE(eventually([&] {
    state = served.state();
    return module_state(state, "WildGauge")["state"] == "failed";
  }));
  EXPECT_NE(module_state(state, "WildGauge")["error"].get<std::string>().find("WildGauge"), std::string::npos);
  // The description changes along with the state: a page that loads after the failure learns of it
  // from the place's `problem`.
  EXPECT_EQ(served.panel()["places"][1]["problem"], "module failed");
  const Json later = served.next_state();
  EXPECT_EQ(module_state(later, "Tarvon_Airspeed")["state"], "running");
  // A later frame with the other module running shows that the clock went on without the failed
  // one, whose place has no elements left to draw.
  EXPECT_GT(later["frame"].get<int>(), state["frame"].get<int>());
  EXPECT_TRUE(later["places"][1]["elements"].empty());

  // Must come before the restart: the token outlives the worker, and with it still at 1 the new
  // worker would abort in the same callback.
  served.post("/api/tokens", R"({"0x10": 0})");
  const Reply restarted = served.post("/api/restart", R"({"module": "WildGauge"})");
  EXPECT_EQ(restarted.body["state"], "running");
  EXPECT_EQ(module_state(served.next_state(), "WildGauge")["state"], "running");
}

// The descriptors a process holds, by number.
std::vector<int> descriptors_of(pid_t process) {
  // Reads the numbers that name the entries of /proc/<pid>/fd. They are sorted as integers,
  // because a directory is listed in no set order and as text "10" would come before "9". The
  // descriptor used for the listing belongs to the test, so it is not among them.
  std::vector<int> open;
  for (const auto& entry : std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", process))) {
    open.push_back(std::stoi(entry.path().filename().string()));
  }
  std::sort(open.begin(), open.end());
  return open;
}

// A worker started while a page is connected (here by a restart) holds its
// standard streams and its own connection to the server, nothing else: no
// module code in it can reach another client's connection.
TEST(ServeIsolation, AWorkerStartedWhileAPageIsConnectedHoldsNoneOfItsConnections) {
  ModuleFolder folder;
  folder.add(native_module("Tarvon_Airspeed"));
  ServedPanel served({folder.path().string()});
  std::atomic<bool> streaming = false;
  std::atomic<bool> done = false;
  std::thread page([&] {
    // Keeps the page's connection open until `done` is set. It is checked whenever something
    // arrives, and frames keep arriving, so the thread ends soon after.
    served.follow_events([&](const std::string&) {
      streaming = true;
      return !done;
    });
  });
  // The restart must not come before the page is connected: a worker started earlier would have no
  // such connection to inherit, and the test would pass without testing anything.
  ASSERT_TRUE(eventually([&] { return streaming.load(); }));
  ASSERT_EQ(served.post("/api/restart", R"({"module": "Tarvon_Airspeed"})").body["state"], "running");
  std::vector<pid_t> workers;
  ASSERT_TRUE(eventually([&] { return (workers = children_of(served.pid(), "gauge-worker")).size() == 1; }));  // the old one ended
  EXPECT_EQ(descriptors_of(workers[0]), (std::vector<int>{0, 1, 2, 3}));
  done = true;
  page.join();
}

// The parameter is the signal sent. Each test starts a server of its own, since each ends it.
class ServeStop : public ::testing::TestWithParam<int> {};

TEST_P(ServeStop, EndsTheServerItsStreamsAndItsWorkers) {
  ServedPanel served({aircraft_panel.string(), "--gauges", native_module("Tarvik_Altimeter").parent_path().string()});
  // An answered request shows that the server is up before its children are listed. They have to
  // be listed now: once the server has ended, they can no longer be found as its children.
  served.state();
  const std::vector<pid_t> workers = children_of(served.pid(), "gauge-worker");
  EXPECT_EQ(workers.size(), 16u);
  const std::vector<pid_t> launcher = children_of(served.pid(), "gauge-launcher");
  EXPECT_EQ(launcher.size(), 1u);
  std::atomic<bool> streaming = false;
  std::thread stream([&] {
    // Never asks to stop, so the stream can end only from the server's side. If the server left it
    // open, the join below would not return.
    served.follow_events([&](const std::string&) {
      streaming = true;
      return true;
    });
  });
  EXPECT_TRUE(eventually([&] { return streaming.load(); }));
  EXPECT_EQ(served.stop(GetParam()), 0);
  stream.join();
  // The workers end with the server: waited for, or, when ending them
  // outlasts the server's grace after the signal (sanitized workers on a busy
  // machine check for leaks as they exit), by the death signal each asked
  // for, a moment after the server is gone. The launcher ends when it finds
  // the server gone.
  const auto gone = [](pid_t pid) { return eventually([&] { return kill(pid, 0) == -1 && errno == ESRCH; }); };
  for (pid_t worker : workers) EXPECT_TRUE(gone(worker)) << worker;
  for (pid_t ended : launcher) EXPECT_TRUE(gone(ended)) << ended;
  EXPECT_NE(served.errors().find("stopped"), std::string::npos);
}

TEST_P(ServeStop, EndsWhenSignalledWhileItLoadsItsPanel) {
  // Before it has listened or printed its address: it takes the signal as
  // soon as it says it is loading.
  ServedPanel served({aircraft_panel.string(), "--gauges", native_module("Tarvik_Altimeter").parent_path().string()},
                     ServedPanel::Awaiting::nothing);
  // A signal sent earlier might find the server not yet ready to take it, and would then end it by
  // default and not with status 0. The message is the sign that it is ready.
  ASSERT_TRUE(eventually([&] { return served.errors().find("loading") != std::string::npos; }));
  EXPECT_EQ(served.stop(GetParam()), 0);
  EXPECT_NE(served.errors().find("stopped"), std::string::npos) << served.errors();
}

// A launcher that is stopped (SIGSTOP, a debugger) never reads that the
// server is gone: the server kills it rather than wait for it, and ends
// within its grace after the signal all the same.
TEST_P(ServeStop, EndsWithinItsGraceWhileItsLauncherIsStopped) {
  ServedPanel served({aircraft_panel.string(), "--gauges", native_module("Tarvik_Altimeter").parent_path().string()});
  served.state();
  const std::vector<pid_t> workers = children_of(served.pid(), "gauge-worker");
  const std::vector<pid_t> launcher = children_of(served.pid(), "gauge-launcher");
  // An ASSERT, as launcher[0] is read right after it.
  ASSERT_EQ(launcher.size(), 1u);
  ASSERT_EQ(kill(launcher[0], SIGSTOP), 0);
  // The line reads like "812 (gauge-launcher) T 800 ...". The name in it may contain spaces and
  // brackets, so the last closing bracket is searched for, and the state is the letter two
  // characters further. An empty line means that the process is gone, and gives '?'.
  const auto state_of = [](pid_t pid) {
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string line;
    std::getline(stat, line);
    return line.empty() ? '?' : line.at(line.rfind(')') + 2);
  };
  // A process is not yet stopped when kill() returns. Without this wait the launcher might still
  // notice the server's end by itself, and the case under test would not arise.
  ASSERT_TRUE(eventually([&] { return state_of(launcher[0]) == 'T'; }));
  const auto signalled = std::chrono::steady_clock::now();
  // Failing, it would wait for ever: thirty seconds are past any grace, however loaded the machine.
  EXPECT_EQ(served.stop(GetParam(), 30), 0) << served.errors();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  RecordProperty("seconds_to_stop", fmt::format("{:.3f}", seconds));
  std::cout << fmt::format("stopped {:.3f} s after the signal\n", seconds);
  // Signal 0 sends nothing and only asks whether the process exists. ESRCH is the answer that it
  // does not; any other error, such as a lack of permission, would mean that it is still there.
  const auto gone = [](pid_t pid) { return eventually([&] { return kill(pid, 0) == -1 && errno == ESRCH; }); };
  for (pid_t worker : workers) EXPECT_TRUE(gone(worker)) << worker;
  EXPECT_TRUE(gone(launcher[0])) << launcher[0];
}

// A second signal, the other one here so that the two cannot merge into
// one, ends the server at once, whatever its stop is still waiting for.
TEST_P(ServeStop, EndsAtOnceOnASecondSignal) {
  ServedPanel served({aircraft_panel.string(), "--gauges", native_module("Tarvik_Altimeter").parent_path().string()});
  served.state();
  // Without a name it lists all the children, the launcher along with the workers.
  const std::vector<pid_t> children = children_of(served.pid());
  ASSERT_EQ(kill(served.pid(), GetParam()), 0);
  // stop() sends the second signal and waits for the end: after SIGINT it is SIGTERM, and after
  // SIGTERM it is SIGINT. The status is 0 here too, so it is the message below that tells this
  // ending from an ordinary stop.
  EXPECT_EQ(served.stop(GetParam() == SIGINT ? SIGTERM : SIGINT, 30), 0) << served.errors();
  EXPECT_NE(served.errors().find("stopped at once, on a second signal"), std::string::npos) << served.errors();
  // The workers and the launcher end by the death signal each asked for.
  const auto gone = [](pid_t pid) { return eventually([&] { return kill(pid, 0) == -1 && errno == ESRCH; }); };
  for (pid_t child : children) EXPECT_TRUE(gone(child)) << child;
}

// Without the function the tests would be numbered 0 and 1; with it, a failure names the signal. A
// signal added to the values needs a name here as well, since anything but SIGINT is called
// SIGTERM and two tests of one name are refused.
INSTANTIATE_TEST_SUITE_P(Signals, ServeStop, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

}  // namespace serve_test
}  // namespace bench::testing
