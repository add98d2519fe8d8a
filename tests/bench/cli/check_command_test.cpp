// `gauge-bench check`: its exit status (0 every check passed, 1 one failed,
// 2 the scenario cannot be run), snapshots with their diff pictures and
// --update, and the JUnit XML, on a panel of two gauges with the native
// modules and a timeline of two seconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_runner.h"
#include "module_builds.h"
#include "png_picture.h"

namespace bench::testing {
namespace check_command_test {

namespace fs = std::filesystem;

// Gives a test a temporary folder holding a panel and a timeline before its body starts. The
// process id in the name keeps test programs running side by side apart; tests within one process
// reuse the name, which works because TearDown removes the folder before the next SetUp.
class CheckCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("check-command-test-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    // Airspeed climbs evenly from 0 to 100 over two seconds, so expected values can be worked out
    // by hand: 100 * 1 / 2 = 50 at 1 s, and 100 at 2 s.
    write("timeline.csv", "time,power_available,airspeed\n0,1,0\n2,1,100\n");
    // The gauges stand side by side without touching: the first ends at x 342, the second runs
    // from 350 to 692 in a window 700 wide.
    write("panel.cfg",
          "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=700,400\nbackground_color=20,20,20\n"
          "gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 0, 0, 342, 338\n"
          "gauge01=Tarvik_FuelSelector!Tarvik_FuelSelector, 350, 0, 342, 338\n");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The stream is a temporary, so the file is closed and complete when this returns. An existing
  // file is replaced, which tests use to put another timeline.csv under the name scenario() refers
  // to.
  void write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }

  // A scenario of the panel flown through the timeline, with these entries
  // after "timeline".
  fs::path scenario(const std::string& entries, const std::string& name = "scenario.json") {
    const std::string modules = native_module("Tarvon_Airspeed").parent_path().string();
    // The entries go in as raw JSON just before the closing brace, so they must be whole members
    // without a trailing comma. They begin on the file's first line, which is why tests expect
    // messages at ":1:". Panel and timeline are named relative to the scenario file, as the bench
    // is not started in this folder.
    write(name, R"({"panel": "panel.cfg", "gauges": [")" + modules + R"("], "timeline": "timeline.csv", )" + entries +
                    "}");
    return folder_ / name;
  }

  fs::path folder_;
};

// One row of the table below. The output is a piece of text to search for, not the whole of what
// is printed, so a row pins just the part it is about.
struct Outcome {
  std::string_view what;
  std::string entries;
  int status;
  std::string output;  // on standard output for 0 and 1, on standard error for 2
};

TEST_F(CheckCommandTest, ExitStatusSaysPassedFailedOrCannotRun) {
  // Stays open after the gauge's name: a row adds the element and what is expected of it, then
  // closes the object and the array.
  const std::string at_one = R"("expect": [{"at": 1, "gauge": "Tarvon_Airspeed", )";
  // At 1 s the airspeed is 50, so 50 +/- 0.01 passes and 60 +/- 0.01 fails. In the click row the
  // step and both expectations share the moment 0.5 s, which works only if a moment's steps are
  // carried out before its expectations are checked. Elements count from 1: here 1 is the
  // background and 2 the needle.
  const Outcome outcomes[] = {
      {"the value halfway", at_one + R"("element": 2, "value": 50, "tolerance": 0.01}])", 0,
       "1 checks, 1 passed, 0 failed"},
      {"a wrong value", at_one + R"("element": 2, "value": 60, "tolerance": 0.01}])", 1,
       "FAIL " + (folder_ / "scenario.json").string() + ":1:"},
      {"a wrong value says both", at_one + R"("element": 2, "value": 60, "tolerance": 0.01}])", 1,
       "expected 60 +/- 0.01, got 50"},
      {"an angle off by more than its tolerance", at_one + R"("element": 2, "angle": 40, "tolerance": 0.5}])", 1,
       "FAIL"},
      {"a click on a place of the panel, and its key event",
       R"("steps": [{"at": 0.5, "click": {"gauge": "Tarvik_FuelSelector", "x": 300, "y": 170}}],
          "expect": [{"at": 0.5, "gauge": "Tarvik_FuelSelector", "key_events_include": [[65958, 0]]},
                     {"at": 0.5, "gauge": "Tarvik_FuelSelector", "element": 2, "picture": 4355}])",
       0, "2 checks, 2 passed, 0 failed"},
      {"a gauge named in another letter case than the panel's",
       R"("expect": [{"at": 1, "gauge": "TARVON_airspeed", "element": 2, "value": 50, "tolerance": 0.01}])", 0,
       "1 checks, 1 passed, 0 failed"},
      {"a gauge the panel lacks", R"("expect": [{"at": 1, "gauge": "Nowhere", "element": 1, "value": 0}])", 2,
       "no place of"},
      {"a place beyond the gauge's one", R"("expect": [{"at": 1, "gauge": "Tarvon_Airspeed", "place": 2, "element": 1, "hidden": false}])",
       2, "Tarvon_Airspeed has 1 place in the panel, not 2"},
      {"an element beyond the gauge's", at_one + R"("element": 9, "value": 0}])", 2, "has 2 elements, not 9"},
      {"an angle of the background", at_one + R"("element": 1, "angle": 0}])", 2, "an angle belongs to needles"},
      {"a golden that is not there",
       R"("snapshots": [{"at": 1, "gauge": "Tarvon_Airspeed", "png": "golden/none.png"}])", 2,
       "golden/none.png does not exist; check --update makes it"},
  };
  for (const Outcome& outcome : outcomes) {
    const CommandResult result = run_bench({"check", scenario(outcome.entries).string()});
    EXPECT_EQ(result.status, outcome.status) << outcome.what << "\n" << result.out << result.err;
    const std::string& output = outcome.status == 2 ? result.err : result.out;
    EXPECT_NE(output.find(outcome.output), std::string::npos) << outcome.what << ": " << output;
    // A scenario that cannot be run must be refused before any check line or summary is printed.
    if (outcome.status == 2) EXPECT_EQ(result.out, "") << outcome.what;
  }
}

// A click on the altimeter's BARO knob, in the scenario's own timeline: the
// knob's key event gets serve's reaction (the pressure setting, which the
// drum shows as its second value, steps by 0.01), or the table --reactions
// gives; a click on a gauge the panel does not show cannot run.
TEST_F(CheckCommandTest, TheTimelinesClicksAreMadeAndTheirKeyEventsReactedTo) {
  // The fixture's panel has no altimeter, so this test brings a panel with that gauge alone.
  write("altimeter.cfg",
        "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=400,400\nbackground_color=20,20,20\n"
        "gauge00=Tarvik_Altimeter!Tarvik_Altimeter, 0, 0, 342, 338\n");
  // Given with --reactions, this empty table takes the place of the built-in reactions, so the
  // knob's event goes unanswered.
  write("no_reactions.json", R"({"reactions": []})");
  const std::string modules = native_module("Tarvik_Altimeter").parent_path().string();
  // Writes baro.json anew for a case. The step at 0 s sets 29.92, the click comes at 0.5 s and the
  // value is read at 1 s: 29.92 + 0.01 = 29.93. The click is the third of the timeline lines, the
  // number the refusal below must name. The tolerance of 0.0001 is a hundredth of a step, so one
  // step too many or too few shows.
  const auto scenario_with = [&](const std::string& clicked, double pressure) {
    write("baro.json", R"({"panel": "altimeter.cfg", "gauges": [")" + modules + R"("], "rate": 10,
      "timeline_lines": ["time,power_available", "0,1", "#!click 0.5 )" + clicked + R"( 55 293", "1,1"],
      "steps": [{"at": 0, "set": {"0x4C": 29.92}}],
      "expect": [{"at": 1, "gauge": "Tarvik_Altimeter", "element": 2, "axis": 1, "value": )" +
                             std::to_string(pressure) + R"(, "tolerance": 0.0001}]})");
    return (folder_ / "baro.json").string();
  };
  const std::string no_reactions = (folder_ / "no_reactions.json").string();
  // The 29.94 row proves that a click steps the pressure once: were its event answered twice,
  // 29.92 + 0.02 would meet the expectation and the run would pass. In the last row the pressure
  // does not matter, since the scenario is refused.
  const struct {
    std::string_view what;
    std::string clicked;
    double pressure;
    std::vector<std::string> options;
    int status;
    std::string output;  // on standard output for 0 and 1, on standard error for 2
  } cases[] = {
      {"the built-in reaction steps the pressure", "Tarvik_Altimeter", 29.93, {}, 0, "1 passed, 0 failed"},
      {"once", "Tarvik_Altimeter", 29.94, {}, 1, "0 passed, 1 failed"},
      {"a table without it leaves the pressure", "Tarvik_Altimeter", 29.92, {"--reactions", no_reactions}, 0,
       "1 passed, 0 failed"},
      {"a gauge the panel does not show", "Tarvik_FuelSelector", 29.93, {}, 2,
       "timeline_lines: line 3: the click on Tarvik_FuelSelector: no place of the panel shows the module"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"check", scenario_with(c.clicked, c.pressure)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CommandResult result = run_bench(arguments);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.out << result.err;
    EXPECT_NE((c.status == 2 ? result.err : result.out).find(c.output), std::string::npos)
        << c.what << ": " << result.out << result.err;
  }
}

TEST_F(CheckCommandTest, AFileThatCannotBeReadIsNamedWithItsPlace) {
  // The stray brace is the tenth character of the second line: a space, six for the quoted word
  // rate, the colon, a space, then the brace. Hence :2:10: below.
  write("broken.json", "{\"panel\": \"p.cfg\",\n \"rate\": }");
  const CommandResult broken = run_bench({"check", (folder_ / "broken.json").string()});
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find((folder_ / "broken.json").string() + ":2:10: not JSON"), std::string::npos) << broken.err;

  write("timeline.csv", "time,airspeed\n0,fast\n");
  const CommandResult timeline =
      run_bench({"check", scenario(R"("expect": [{"at": 1, "gauge": "Tarvon_Airspeed", "element": 2, "value": 0}])")
                              .string()});
  EXPECT_EQ(timeline.status, 2);
  EXPECT_NE(timeline.err.find("timeline.csv:2:"), std::string::npos) << timeline.err;

  // The first row is at 1 s, so nothing is known at 0.5 s. The bench must refuse that moment
  // rather than carry the first row's value backwards.
  write("timeline.csv", "time,airspeed\n1,0\n2,10\n");
  const CommandResult early =
      run_bench({"check", scenario(R"("expect": [{"at": 0.5, "gauge": "Tarvon_Airspeed", "element": 2, "value": 0}])")
                              .string()});
  EXPECT_EQ(early.status, 2);
  EXPECT_NE(early.err.find("at 0.5 s is before the timeline's start, 1 s"), std::string::npos) << early.err;
}

// A scenario whose timeline is the avionics' log gives its moments as the
// pilot reads them there: on the log's clock (its Lcl Time) or into the
// flight; a moment outside the flight, or text that is no time, cannot run.
TEST_F(CheckCommandTest, MomentsOnTheLogsClockAndIntoTheFlight) {
  // Six rows a second apart make a flight of 0 to 5 s with an airspeed of 60 + 2 * t. The first
  // row has no date and still counts as the start, as the clock range in the refusals below shows.
  write("timeline.csv",
        "#airframe_info, log_version=\"1.00\", airframe_name=\"Cessna 172S\", system_id=\"TRV1234\", mode=NORMAL,\n"
        "#yyy-mm-dd, hh:mm:ss, hh:mm, kt, G, G, volts\n"
        "  Lcl Date,  Lcl Time,   UTCOfst,       IAS,     LatAc,    NormAc,     volt1\n"
        "          ,  10:29:58,    -05:00,        60,      0.00,      0.01,      28.1\n"
        "2026-05-03,  10:29:59,    -05:00,        62,      0.00,     -0.01,      28.1\n"
        "2026-05-03,  10:30:00,    -05:00,        64,     -0.01,      0.00,      28.1\n"
        "2026-05-03,  10:30:01,    -05:00,        66,      0.00,      0.02,      28.1\n"
        "2026-05-03,  10:30:02,    -05:00,        68,      0.01,      0.00,      28.1\n"
        "2026-05-03,  10:30:03,    -05:00,        70,      0.00,     -0.02,      28.1\n");
  // Ends right after the "at" key, so whatever is appended becomes the moment, either quoted text
  // or a bare number.
  const std::string airspeed_at = R"({"gauge": "Tarvon_Airspeed", "element": 2, "tolerance": 0.01, "at": )";
  // 10:30:00 is 2 s into the flight (60 + 4 = 64), 0:03 is 3 s (66), 10:30:01.5 is 3.5 s (67,
  // halfway between two rows) and the number 4 is 4 s (68). The step at @10:30:02.5 falls at 4.5
  // s, after the last check, so it shows that a step takes such a moment without touching the
  // values.
  const CommandResult passed = run_bench(
      {"check", scenario(R"("steps": [{"at": "@10:30:02.5", "set": {"power_available": 1}}],
                            "expect": [)" + airspeed_at + R"("10:30:00", "value": 64},
                                       )" + airspeed_at + R"("0:03", "value": 66},
                                       )" + airspeed_at + R"("10:30:01.5", "value": 67},
                                       )" + airspeed_at + R"(4, "value": 68}])")
                    .string()});
  EXPECT_EQ(passed.status, 0) << passed.out << passed.err;
  // The report repeats the moment as the scenario wrote it, so a reader can find it again in the
  // file.
  EXPECT_NE(passed.out.find("Tarvon_Airspeed element 2 value at 10:30:00: expected 64 +/- 0.01, got 64"),
            std::string::npos)
      << passed.out;
  EXPECT_NE(passed.out.find("value at 0:03: expected 66 +/- 0.01, got 66"), std::string::npos) << passed.out;
  EXPECT_NE(passed.out.find("4 checks, 4 passed, 0 failed"), std::string::npos) << passed.out;

  const std::string file = (folder_ / "scenario.json").string();
  // Text with three parts may be a clock time or a time into the flight, so its refusal gives both
  // ranges. 0:06 has two parts and is measured against the flight alone, which ends at 0:05. Text
  // that is no time gets the accepted forms.
  const struct {
    std::string at;
    std::string error;
  } refused[] = {
      {R"("11:00:00")", R"(: expect[0].at "11:00:00": neither into the flight, which runs from 0:00:00 to )"
                        "0:00:05, nor on its log's clock, which runs from 10:29:58 to 10:30:03\n"},
      {R"("0:06")", R"(: expect[0].at "0:06": after the flight's end: it runs from 0:00 to 0:05)"},
      {R"("half past ten")",
       R"(: expect[0].at: expected a number, found a string that is no time ("half past ten"); as text, a time is )"
       "h:mm:ss or mm:ss into the flight (1:05:30, 5:30), or the log's clock time hh:mm:ss (10:30:00)\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.at);
    const CommandResult result = run_bench({"check", scenario(R"("expect": [)" + airspeed_at + c.at + R"(, "value": 0}])").string()});
    EXPECT_EQ(result.status, 2) << result.out;
    EXPECT_EQ(result.err.rfind("gauge-bench: " + file + ":1:", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
  }
}

// The order matters, as each run builds on the files the last one left: the golden is made,
// matched, altered, reported as different and made again.
TEST_F(CheckCommandTest, ASnapshotFailsWithADiffAndUpdateRewritesIt) {
  // The golden's folder does not exist yet, so the first --update has to create that as well.
  const fs::path file = scenario(
      R"("snapshots": [{"at": 1, "gauge": "Tarvon_Airspeed", "png": "golden/airspeed.png", "tolerance": 2}])");
  const fs::path golden = folder_ / "golden/airspeed.png";
  ASSERT_EQ(run_bench({"check", file.string(), "--update"}).status, 0);
  ASSERT_TRUE(fs::exists(golden));
  EXPECT_EQ(run_bench({"check", file.string()}).status, 0);

  // One pixel of the golden changed by more than the tolerance, one within it.
  render::GaugeImage changed = read_png(golden);
  // A 1 by 1 rectangle at whole coordinates covers exactly one pixel and leaves its neighbours
  // alone. Grey runs from 0 for black to 1 for white.
  const auto paint = [&](int x, int y, double grey) {
    render::CairoContext context(cairo_create(changed.surface()));
    cairo_set_source_rgb(context.get(), grey, grey, grey);
    cairo_rectangle(context.get(), x, y, 1, 1);
    cairo_fill(context.get());
  };
  // The gauge must be darker than white here by more than the tolerance of 2, or the change would
  // go unnoticed. Choose another spot if the artwork changes.
  paint(20, 170, 1.0);
  changed.save_png(golden);
  const CommandResult failed = run_bench({"check", file.string()});
  EXPECT_EQ(failed.status, 1) << failed.out;
  EXPECT_NE(failed.out.find("1 pixels differ"), std::string::npos) << failed.out;
  const render::GaugeImage diff = read_png(folder_ / "golden/airspeed.diff.png");
  EXPECT_EQ(diff.pixel(20, 170), (render::Rgba{255, 0, 0, 255}));
  // Without this neighbour, a diff painted red all over would pass too.
  EXPECT_NE(diff.pixel(21, 170), (render::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(read_png(folder_ / "golden/airspeed.actual.png").width(), changed.width());

  // The second --update writes the present picture over the altered golden. The diff and actual
  // pictures must go as well, or they would suggest a failure that is over.
  ASSERT_EQ(run_bench({"check", file.string(), "--update"}).status, 0);
  EXPECT_EQ(run_bench({"check", file.string()}).status, 0);
  EXPECT_FALSE(fs::exists(folder_ / "golden/airspeed.diff.png"));
  EXPECT_FALSE(fs::exists(folder_ / "golden/airspeed.actual.png"));
}

// Whether every tag opened is closed in order; enough to catch a broken writer.
bool well_formed(const std::string& xml) {
  std::vector<std::string> open;
  for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    const size_t end = xml.find('>', at);
    if (end == std::string::npos) return false;
    const std::string tag = xml.substr(at + 1, end - at - 1);
    if (tag.starts_with("?")) continue;
    // Takes the name up to the first space or slash: "testcase name=..." gives "testcase". For a
    // closing tag the start and the length both shift past the slash, so "/testsuite" gives
    // "testsuite". If neither character follows, find_first_of returns npos and substr stops at
    // the end of the tag.
    const std::string name = tag.substr(tag.starts_with("/") ? 1 : 0, tag.find_first_of(" /", 1) - (tag.starts_with("/") ? 1 : 0));
    if (tag.starts_with("/")) {
      // A closing tag must match the innermost open one. The test for an empty stack comes first
      // because back() may not be called on an empty vector.
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
    } else if (!tag.ends_with("/")) {
      open.push_back(name);
    }
    // A raw < inside a tag means that a value was not escaped: classname="a<b" is caught here,
    // while a&lt;b passes.
    if (xml.substr(at + 1, end - at - 1).find('<') != std::string::npos) return false;
  }
  // Text without any tag passes too, so the caller must also look for the elements it expects.
  return open.empty();
}

TEST_F(CheckCommandTest, WritesJUnitXmlOfEveryCheck) {
  const fs::path junit = folder_ / "results.xml";
  // The file name carries < and &, which XML must escape. The first check passes with 50 at 1 s;
  // the second fails, because at 2 s the airspeed is 100 and not 1 +/- 0.5.
  const CommandResult result = run_bench(
      {"check",
       scenario(R"("expect": [{"at": 1, "gauge": "Tarvon_Airspeed", "element": 2, "value": 50, "tolerance": 0.01},
                              {"at": 2, "gauge": "Tarvon_Airspeed", "element": 2, "value": 1, "tolerance": 0.5}])",
                "a<b&c.json")
           .string(),
       "--junit", junit.string()});
  EXPECT_EQ(result.status, 1);
  // The results must be written even though a check failed and the status is 1.
  const std::string xml = file_text(junit);
  EXPECT_TRUE(well_formed(xml)) << xml;
  EXPECT_NE(xml.find("<testsuites tests=\"2\" failures=\"1\">"), std::string::npos) << xml;
  // A passed check has nothing inside its element and closes itself with />; a failed one holds a
  // failure element.
  EXPECT_NE(xml.find("classname=\"a&lt;b&amp;c\" name=\"Tarvon_Airspeed element 2 value at 1 s\"/>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<failure message=\"expected 1 +/- 0.5, got 100\">"), std::string::npos) << xml;
}

}  // namespace check_command_test
}  // namespace bench::testing
