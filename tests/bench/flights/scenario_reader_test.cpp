// Scenario files: what a good one becomes, and for each bad one the error,
// naming the file, the line and column of the value at fault, and why.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "flights/scenario.h"

namespace bench::flights {
namespace scenario_reader_test {

// The tests hand over the text themselves, so this path serves as the name in errors and as the
// folder, flights/, that relative paths start from.
const std::filesystem::path scenario_file = "flights/takeoff.json";

TEST(ScenarioReader, TakesAMappingForItsTimelineFromItsFolder) {
  // A scenario with nothing to check is refused, so both readings below need at least one
  // expectation.
  const std::string_view expect = R"("expect": [{"at": 1, "gauge": "Tarvon_Airspeed", "element": 2, "value": 0}])";
  // Doubled braces are fmt's way to write a literal one; the single {} takes the expectation.
  const Scenario scenario = read_scenario(
      fmt::format(R"({{"panel": "p.cfg", "timeline": "monitor.csv", "mapping": "monitor.map", {}}})", expect),
      scenario_file);
  EXPECT_EQ(scenario.mapping, std::filesystem::path("flights/monitor.map"));
  // With no mapping key the optional stays empty; no default name is made up.
  EXPECT_FALSE(read_scenario(fmt::format(R"({{"panel": "p.cfg", {}}})", expect), scenario_file).mapping);
}

TEST(ScenarioReader, ReadsEveryPartWithPathsFromItsFolder) {
  // The layout of this text matters: the check of `where` below depends on the line and the
  // indentation of the second step.
  const Scenario scenario = read_scenario(R"({
    "panel": "../aircraft/panel/panel.cfg", "gauges": ["../dist"], "rate": 25, "timeline": "circuit.csv",
    "steps": [{"at": 1.0, "set": {"0x301": 1, "airspeed": 95.5}},
              {"at": 2, "click": {"gauge": "Tarvik_FuelSelector", "place": 2, "x": 300, "y": 170}}],
    "expect": [{"at": 2.5, "gauge": "Tarvon_Airspeed", "element": 2, "value": 95.5, "tolerance": 0.01},
               {"at": 2.5, "gauge": "Tarvon_Airspeed", "element": 2, "angle": 120.87},
               {"at": 3, "gauge": "Tarvik_Annunciator", "element": 10, "hidden": false},
               {"at": 3, "gauge": "Tarvik_FuelSelector", "key_events_include": [[65958, 0]]}],
    "snapshots": [{"at": 3, "gauge": "Tarvon_Airspeed", "png": "golden/a.png", "tolerance": 2}]})",
                                          scenario_file);
  // The folder is put in front and the .. is kept as written. Paths compare element by element, so
  // a reader that normalised them to aircraft/panel/panel.cfg would fail here.
  EXPECT_EQ(scenario.panel, "flights/../aircraft/panel/panel.cfg");
  EXPECT_EQ(scenario.gauge_folders, std::vector<std::filesystem::path>{"flights/../dist"});
  EXPECT_EQ(scenario.timeline, std::filesystem::path("flights/circuit.csv"));
  EXPECT_EQ(scenario.rate, 25);
  ASSERT_EQ(scenario.steps.size(), 2u);
  ASSERT_EQ(scenario.steps[0].set.size(), 2u);
  // Adding the two tokens makes the check independent of the order in which the object's keys
  // arrive. The key "0x301" gives 0x301, so the name airspeed has to give 0x3D.
  EXPECT_EQ(scenario.steps[0].set[0].token + scenario.steps[0].set[1].token, 0x301u + 0x3Du);
  EXPECT_EQ(scenario.steps[1].click->gauge.place, 2);
  EXPECT_EQ(scenario.steps[1].click->point, (model::Point{300, 170}));
  EXPECT_EQ(scenario.steps[1].where, "flights/takeoff.json:4:15");
  ASSERT_EQ(scenario.expectations.size(), 4u);
  EXPECT_EQ(scenario.expectations[1].kind, ExpectedKind::angle);
  // This expectation gives no tolerance, so it gets 0, an exact match; the one before it asks for
  // 0.01.
  EXPECT_EQ(scenario.expectations[1].tolerance, 0);
  EXPECT_EQ(scenario.expectations[2].kind, ExpectedKind::hidden);
  // Each inner [65958, 0] becomes an event and value pair.
  EXPECT_EQ(scenario.expectations[3].key_events, (std::vector<std::pair<uint32_t, uint32_t>>{{65958, 0}}));
  EXPECT_EQ(scenario.snapshots.at(0).golden, "flights/golden/a.png");
  EXPECT_EQ(scenario.snapshots.at(0).tolerance, 2);
}

TEST(ScenarioReader, ReadsATimelineGivenInItsLines) {
  // This text is joined without fmt, so its braces are single.
  const Scenario scenario = read_scenario(
      "{" + std::string(R"("panel": "p.cfg", "timeline_lines": ["time,bank", "#!click 0.5 G 3 4 place=2", "0,0", "1,10"],)"
                        R"( "expect": [{"at": 1, "gauge": "G", "element": 2, "value": 3}]})"),
      "flights/takeoff.json");
  EXPECT_FALSE(scenario.timeline);
  ASSERT_TRUE(scenario.inline_timeline);
  // The header and the #!click line are not rows, which leaves "0,0" and "1,10".
  EXPECT_EQ(scenario.inline_timeline->rows.size(), 2u);
  // Values between rows are interpolated: halfway from bank 0 at time 0 to bank 10 at time 1 is 5.
  EXPECT_EQ(scenario.inline_timeline->values_at(0.5).at(0).value, 5);
  ASSERT_EQ(scenario.inline_timeline->clicks.size(), 1u);
  EXPECT_EQ(scenario.inline_timeline->clicks[0].gauge.place, 2);
  EXPECT_EQ(scenario.inline_timeline->clicks[0].line, 2);
}

// One faulty scenario; `what` labels it in failure messages.
struct BadScenario {
  std::string_view what;
  std::string text;
  std::string error;  // the message after "flights/takeoff.json:"
};

// The columns in the cases below depend on the length of this fragment. It is 16 characters, so
// after "{" and ", " the next key starts at column 20, where the misspelt key is reported; the
// value of "rate" follows at column 28. Changing the text here shifts those columns.
const std::string panel = R"("panel": "p.cfg")";
// Gives a case something to check when its fault lies elsewhere, so that the missing expectation
// is not a second fault.
const std::string expect_one = R"("expect": [{"at": 1, "gauge": "G", "element": 2, "value": 3}])";

TEST(ScenarioReader, NamesWhereAndWhyABadFileFails) {
  // The position points at the value at fault, at the key itself when the key is unknown, and at
  // the enclosing object when something is missing: the expectation without a gauge is reported at
  // its brace, column 31. Text that ends too early is reported one past its end, 1:11 for ten
  // characters. Timeline lines add a column inside the string: in "0,x" the x is column 3, while
  // 3:4 is where the string opens in the JSON. A missing click y is column 14, just past the 13
  // characters of "#!click 0 A 1".
  const BadScenario cases[] = {
      {"not JSON", "{\"panel\": \"p.cfg\",\n  \"rate\": 3x}", "2:12: not JSON: syntax error while parsing object - invalid literal"},
      {"cut short", "{\"panel\": ", "1:11: not JSON: syntax error while parsing value - unexpected end of input"},
      {"a number beyond a double", "{\"panel\": \"p.cfg\",\n  \"rate\": 1.5e3777}", "2:11: not JSON: number overflow"},
      {"not an object", "[1, 2]", "1:1: expected an object, found an array"},
      {"no panel", "{" + expect_one + "}", "1:1: \"panel\" is missing"},
      {"a misspelt key", "{" + panel + ", \"expects\": []}", "1:20: expects: unknown key \"expects\"; expected one of panel, gauges"},
      {"nothing to check", "{" + panel + "}", "1:1: nothing to check"},
      {"a rate out of range", "{" + panel + ", \"rate\": 0, " + expect_one + "}", "1:28: rate: expected frames"},
      {"a moment before 0", "{" + panel + R"(, "expect": [{"at": -1, "gauge": "G", "element": 1, "value": 1}]})",
       "1:38: expect[0].at: expected seconds from 0"},
      {"a moment as text", "{" + panel + R"(, "expect": [{"at": "1", "gauge": "G", "element": 1, "value": 1}]})",
       "1:38: expect[0].at: expected a number, found a string"},
      {"no gauge", "{" + panel + R"(, "expect": [{"at": 1, "element": 1, "value": 1}]})",
       "1:31: expect[0]: \"gauge\" is missing"},
      {"an element from 0", "{" + panel + R"(, "expect": [{"at": 1, "gauge": "G", "element": 0, "value": 1}]})",
       "1:66: expect[0].element: expected a whole number from 1"},
      {"two things expected at once",
       "{" + panel + R"(, "expect": [{"at": 1, "gauge": "G", "element": 1, "value": 1, "angle": 2}]})",
       "1:31: expect[0]: expected exactly one of"},
      {"nothing expected", "{" + panel + R"(, "expect": [{"at": 1, "gauge": "G", "element": 1}]})",
       "1:31: expect[0]: expected exactly one of"},
      {"a negative tolerance",
       "{" + panel + R"(, "expect": [{"at": 1, "gauge": "G", "element": 1, "value": 1, "tolerance": -1}]})",
       "1:94: expect[0].tolerance: expected a number 0 or more"},
      {"hidden as a number", "{" + panel + R"(, "expect": [{"at": 1, "gauge": "G", "element": 1, "hidden": 0}]})",
       "1:79: expect[0].hidden: expected true or false, found a number"},
      {"a key event that is not a pair",
       "{" + panel + R"(, "expect": [{"at": 1, "gauge": "G", "key_events_include": [[1, 2, 3]]}])" + "}",
       "1:78: expect[0].key_events_include[0]: expected [EVENT, VALUE]"},
      {"a key event below 0",
       "{" + panel + R"(, "expect": [{"at": 1, "gauge": "G", "key_events_include": [[-1, 0]]}])" + "}",
       "1:79: expect[0].key_events_include[0][0]: expected a whole number from 0 to 4294967295"},
      {"a token with no such name", "{" + panel + R"(, "steps": [{"at": 1, "set": {"airspeeed": 1}}], )" + expect_one + "}",
       "1:48: steps[0].set.airspeeed: \"airspeeed\" is neither a token number"},
      {"a token value as text", "{" + panel + R"(, "steps": [{"at": 1, "set": {"0x3D": "fast"}}], )" + expect_one + "}",
       "1:56: steps[0].set.0x3D: expected a number, found a string"},
      {"a step that does nothing", "{" + panel + R"(, "steps": [{"at": 1}], )" + expect_one + "}",
       "1:30: steps[0]: a step needs \"set\" or \"click\""},
      {"a click without y",
       "{" + panel + R"(, "steps": [{"at": 1, "click": {"gauge": "G", "x": 1}}], )" + expect_one + "}",
       "1:49: steps[0].click: \"y\" is missing"},
      {"a snapshot that is not a PNG",
       "{" + panel + R"(, "snapshots": [{"at": 1, "gauge": "G", "png": "a.bmp"}]})",
       "1:65: snapshots[0].png: expected a .png file"},
      {"a snapshot tolerance beyond a channel",
       "{" + panel + R"(, "snapshots": [{"at": 1, "gauge": "G", "png": "a.png", "tolerance": 256}]})",
       "1:87: snapshots[0].tolerance: expected a whole number from 0 to 255"},
      {"a list that is an object", "{" + panel + R"(, "steps": {}, )" + expect_one + "}",
       "1:29: steps: expected an array, found an object"},
      {"a timeline both ways", "{" + panel + R"(, "timeline": "t.csv", "timeline_lines": ["time", "0"], )" + expect_one + "}",
       "1:41: timeline_lines: give \"timeline\" or \"timeline_lines\", not both"},
      {"timeline lines not a list", "{" + panel + R"(, "timeline_lines": "time\n0", )" + expect_one + "}",
       "1:38: timeline_lines: expected an array of a timeline's lines"},
      {"a timeline line not a string", "{" + panel + R"(, "timeline_lines": ["time", 0], )" + expect_one + "}",
       "1:47: timeline_lines[1]: expected a line of a timeline, a string"},
      {"two lines in one", "{" + panel + R"(, "timeline_lines": ["time\n0"], )" + expect_one + "}",
       "1:39: timeline_lines[0]: expected one line, found a line break inside"},
      {"a bad cell in a timeline line",
       "{" + panel + ",\n \"timeline_lines\": [\"time,bank\",\n   \"0,x\"], " + expect_one + "}",
       "3:4: timeline_lines[1], column 3: expected a number for bank (or nan, inf, -inf, or nothing), found 'x'"},
      {"a bad click in a timeline line",
       "{" + panel + R"(, "timeline_lines": ["time,bank", "0,0", "#!click 0 A 1"], )" + expect_one + "}",
       "timeline_lines[2], column 14: expected the click's y in the gauge's pixels"},
      {"nested beyond reason", "{" + panel + ", \"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}",
       "nested deeper than 32 levels"},
  };
  // A case that fails is recorded and the loop goes on, so one run shows every wrong message.
  for (const BadScenario& bad : cases) {
    try {
      // The result is dropped because reaching the next line is already the failure. An exception
      // of another type is not caught below and ends the whole test.
      read_scenario(bad.text, scenario_file);
      ADD_FAILURE() << bad.what << ": read without an error";
    } catch (const ScenarioError& error) {
      const std::string message = error.what();
      // Checked apart from the rest, so that a case may leave out the line and column, as the
      // click without a y and the deep nesting do.
      EXPECT_TRUE(message.starts_with("flights/takeoff.json:")) << bad.what << ": " << message;
      // A substring is enough: many cases give just the start of the message, so wording after
      // that point may change without touching the table.
      EXPECT_NE(message.find(bad.error), std::string::npos) << bad.what << ": " << message;
    }
  }
}

TEST(ScenarioReader, AMissingFileIsNamed) {
  // EXPECT_THROW checks the type but gives no access to the message. The inner handler therefore
  // compares the text and throws the same error again; without that rethrow the macro would report
  // that nothing was thrown.
  EXPECT_THROW(
      try { read_scenario_file("/nonexistent/takeoff.json"); } catch (const ScenarioError& error) {
        // The whole message is compared here, and it carries no line or column, since no text was
        // read.
        EXPECT_STREQ(error.what(), "/nonexistent/takeoff.json: cannot be read");
        throw;
      },
      ScenarioError);
}

}  // namespace scenario_reader_test
}  // namespace bench::flights
