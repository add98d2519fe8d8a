// `gauge-bench run` as other tools read it: its JSON object after a list of
// steps, and its refusals (exit status 2, one line on standard error, nothing
// on standard output).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <nlohmann/json.hpp>

#include "command_runner.h"
#include "module_builds.h"

namespace bench::testing {
namespace run_command_test {

using nlohmann::json;

// Runs gauge-bench run through run_bench and compares its output with worked values for one
// airspeed gauge. The parameter is a build of that gauge, so the same expectations have to hold
// for each backend. Most tests go through run(), which puts the module path first, keeps the steps
// in their given order, appends --json and returns the parsed object. The summary test calls
// run_bench itself because it reads plain text, and the refusals stand outside the fixture and use
// the native build.
class RunCommandTest : public ::testing::TestWithParam<ModuleBuild> {
 protected:
  // The JSON object of a successful run of the airspeed gauge; standard
  // error holds nothing but notes on steps that found no live instance.
  json run(std::vector<std::string> steps, std::string* notes = nullptr) {
    std::vector<std::string> arguments{"run", GetParam().path.string()};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    arguments.push_back("--json");
    const CommandResult result = run_bench(arguments);
    // ASSERT macros can't be used in a function that returns a value, so a failed run goes on to
    // the parse below, which throws on empty output and so ends the test.
    EXPECT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.err);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. An
    // empty standard error passes with no iterations.
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("gauge-bench: run: note: ", 0), 0u) << line;
    if (notes != nullptr) *notes = result.err;
    return json::parse(result.out);
  }
};

TEST_P(RunCommandTest, ReportsTheGaugeItsValuesAndItsLife) {
  const json report = run({"--set", "0x301=1", "--set", "0x3D=95.5", "--frames", "2"});
  EXPECT_EQ(report["module"], "Tarvon_Airspeed");
  EXPECT_EQ(report["format"], GetParam().backend);
  EXPECT_EQ(report["tooltip"], "Airspeed");
  ASSERT_EQ(report["elements"].size(), 2u);
  // Whole-object equality also pins the absence of other keys: a static element carries no value
  // or angle.
  EXPECT_EQ(report["elements"][0], (json{{"index", 1}, {"kind", "static"}, {"resource", 0x1700}}));
  const json& needle = report["elements"][1];
  EXPECT_EQ(needle["index"], 2);
  EXPECT_EQ(needle["kind"], "needle");
  EXPECT_EQ(needle["resource"], 0x1200);
  EXPECT_EQ(needle["value"], 95.5);
  // The scale is linear here, rising from 107.9 degrees at 90 knots by 212.4 degrees per 90 knots:
  // 95.5 gives 107.9 + 12.98 = 120.88. At 160 knots it gives 273.1, which agrees with the next
  // test's table.
  EXPECT_NEAR(needle["angle"].get<double>(), 107.9 + 5.5 / 90 * 212.4, 0.1);
  EXPECT_EQ(report["click_areas"], json::array());
  EXPECT_EQ(report["key_events"], json::array());
  EXPECT_EQ(report["sound"], (json{{"loads", 1}, {"releases", 1}, {"terminate_calls", 1}}));
  EXPECT_EQ(report["faults"], json::array());
}

TEST_P(RunCommandTest, NeedleValueAndAngleFollowTheSteps) {
  struct Case {
    std::vector<std::string> steps;
    json value;  // null: no frame ran, so no value and no angle
    json angle;  // a number is checked to 0.1 degrees
    bool faulted;
  };
  // 61 and 0x3D are the same token in decimal and hex. Infinite speeds end at 0 and 160, the
  // limits of the reading. JSON has no NaN, so that reading comes as a string with a null angle,
  // and it counts as one fault.
  const std::vector<Case> cases = {
      {{}, nullptr, nullptr, false},
      {{"--set", "0x3D=60", "--frames", "2"}, 0.0, 0.42, false},  // no power
      {{"--set", "0x301=1", "--set", "61=60", "--frames", "2"}, 60.0, 50.1, false},
      {{"--set", "0x301=1", "--set", "0x3D=inf", "--frames", "2"}, 160.0, 273.06, false},
      {{"--set", "0x301=1", "--set", "0x3D=-inf", "--frames", "2"}, 0.0, 0.42, false},
      {{"--set", "0x301=1", "--set", "0x3D=nan", "--frames", "2"}, "nan", nullptr, true},
      // Steps run in command-line order: a token set after the last frame is not shown.
      {{"--set", "0x301=1", "--set", "0x3D=90", "--frames", "2", "--set", "0x3D=20"}, 90.0, 107.9, false},
      {{"--set", "0x301=1", "--frames", "1", "--set", "0x3D=20", "--frames", "1"}, 20.0, 12.1, false},
      {{"--kill-instance", "--frames", "3"}, nullptr, nullptr, false},
      {{"--set", "0x301=1", "--set", "0x3D=90", "--frames", "0"}, nullptr, nullptr, false},
  };
  for (const auto& [steps, value, angle, faulted] : cases) {
    std::string name;
    for (const auto& step : steps) name += step + " ";
    const json report = run(steps);
    const json& needle = report["elements"][1];
    // A null in the table has two meanings. As the value, it demands that both keys are missing;
    // as the angle beside a value, it demands a key that is present and null. A const json must
    // not be indexed with a missing key, hence contains.
    if (value.is_null()) {
      EXPECT_FALSE(needle.contains("value")) << name;
      EXPECT_FALSE(needle.contains("angle")) << name;
    } else {
      EXPECT_EQ(needle["value"], value) << name;
      if (angle.is_null())
        EXPECT_TRUE(needle["angle"].is_null()) << name;
      else
        EXPECT_NEAR(needle["angle"].get<double>(), angle.get<double>(), 0.1) << name;
    }
    EXPECT_EQ(report["faults"].size(), faulted ? 1u : 0u) << name << report["faults"];
  }
}

TEST_P(RunCommandTest, InstancesAndTheSoundLibraryAreCounted) {
  struct Case {
    std::vector<std::string> steps;
    json sound;
  };
  // The second --kill-instance finds nothing to kill, and the counts must stay at one rather than
  // double. With no-terminate, the load is still matched by a release although no terminate call
  // is counted.
  const std::vector<Case> cases = {
      {{"--frames", "2"}, {{"loads", 1}, {"releases", 1}, {"terminate_calls", 1}}},
      {{"--kill-instance", "--kill-instance"}, {{"loads", 1}, {"releases", 1}, {"terminate_calls", 1}}},
      {{"--sound", "absent", "--frames", "2"}, {{"loads", 0}, {"releases", 0}, {"terminate_calls", 0}}},
      {{"--sound", "no-terminate", "--frames", "2"}, {{"loads", 1}, {"releases", 1}, {"terminate_calls", 0}}},
  };
  for (const auto& [steps, sound] : cases) {
    const json report = run(steps);
    EXPECT_EQ(report["sound"], sound) << steps.front();
  }
}

TEST_P(RunCommandTest, StepsThatFindNoLiveInstanceSaySo) {
  const std::string note = "gauge-bench: run: note: ";
  struct Case {
    std::vector<std::string> steps;
    std::string notes;
  };
  // Each case gives the whole of standard error, so order, count and line ends are pinned. In the
  // last one, --frames 0 asks for no frame and leaves no note, though no instance lives; the click
  // and the second kill each leave theirs.
  const std::vector<Case> cases = {
      {{"--frames", "2", "--kill-instance", "--add-instance", "--frames", "1"}, ""},
      {{"--kill-instance", "--frames", "2"},
       note + "--frames 2: no instance lives, so no frame ran; the values shown are older\n"},
      {{"--kill-instance", "--frames", "0", "--click", "55,290", "--kill-instance"},
       note + "--click 55,290: no instance lives, so nothing was clicked\n" + note +
           "--kill-instance: no instance lives, so none was killed\n"},
  };
  for (const auto& [steps, expected] : cases) {
    std::string notes;
    run(steps, &notes);
    EXPECT_EQ(notes, expected) << steps.front();
  }
}

TEST_P(RunCommandTest, DrawsAPictureWhereverItStandsInTheSteps) {
  const auto directory = std::filesystem::temp_directory_path() /
                         ("run-pictures-" + GetParam().backend + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  const auto slow = directory / "slow.png", fast = directory / "fast.png", again = directory / "again.png";
  run({"--set", "0x301=1", "--set", "0x3D=60", "--frames", "2", "--png", slow.string(), "--set", "0x3D=150",
       "--frames", "1", "--png", fast.string(), "--set", "0x3D=60", "--frames", "1", "--png", again.string()});
  // Equality alone would also pass if the needle never moved, so the pictures at 60 and 150 must
  // differ first. Going back to 60 must then give the same bytes, whatever was drawn in between.
  EXPECT_NE(file_text(slow), file_text(fast));
  EXPECT_EQ(file_text(slow), file_text(again));
  std::filesystem::remove_all(directory);
}

TEST_P(RunCommandTest, AClickOutsideEveryClickAreaSendsNothing) {
  // The first test shows that this gauge reports no click areas, so both points lie outside.
  const json report = run({"--set", "0x301=1", "--frames", "1", "--click", "55,290", "--click", "0,0"});
  EXPECT_EQ(report["key_events"], json::array());
}

TEST_P(RunCommandTest, DrawsThePictureWithoutTouchingTheReport) {
  const auto picture = std::filesystem::temp_directory_path() /
                       ("run-command-" + GetParam().backend + "-" + std::to_string(::getpid()) + ".png");
  const json report = run({"--set", "0x301=1", "--set", "0x3D=95.5", "--frames", "2", "--png", picture.string()});
  EXPECT_EQ(report["elements"][1]["value"], 95.5);
  std::ifstream file(picture, std::ios::binary);
  // Zeroed so that a missing or short file leaves NUL bytes, which fail the comparison below
  // instead of reading indeterminate memory.
  char signature[8] = {};
  file.read(signature, 8);
  // A PNG file begins with the byte 0x89 and then these three letters, hence the offset of one.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  std::filesystem::remove(picture);
}

// The summary for people says once that the gauge reads the power token and
// finds it off; the JSON object stays as it is (every run() above parses it whole).
TEST_P(RunCommandTest, TheSummaryNotesOnceThatThePowerTokenIsOff) {
  struct Case {
    std::string module;
    std::vector<std::string> steps;
    std::string power;  // the value the note names; empty: no note
  };
  const std::vector<Case> cases = {
      {"Tarvon_Airspeed", {"--frames", "2"}, "0"},
      {"Tarvon_Airspeed", {"--set", "0x301=0.5", "--frames", "2"}, "0.5"},  // the gauge truncates it to 0
      {"Tarvon_Airspeed", {"--set", "0x301=1", "--frames", "2"}, ""},
      {"Tarvon_Airspeed", {"--set", "0x301=-1", "--frames", "2"}, ""},
      {"Tarvon_Airspeed", {}, ""},                 // no frame: nothing was read
      {"Tarvik_Attitude", {"--frames", "2"}, ""},  // it never reads the power token
  };
  for (const auto& [module, steps, power] : cases) {
    // Only the parameter's directory is used, so the attitude gauge comes from beside the airspeed
    // build under test. Leaving out --json gives the text summary.
    std::vector<std::string> arguments{"run", (GetParam().path.parent_path() / (module + ".gau")).string()};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    const CommandResult result = run_bench(arguments);
    std::string name = module;
    for (const auto& step : steps) name += " " + step;
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;
    size_t notes = 0;
    // Counts each occurrence of the word, not just the power note, so an unrelated note in these
    // cases would fail too.
    for (size_t at = result.out.find("note:"); at != std::string::npos; at = result.out.find("note:", at + 1)) ++notes;
    EXPECT_EQ(notes, power.empty() ? 0u : 1u) << name << "\n" << result.out;
    if (!power.empty()) {
      const std::string note = "  note: this gauge reads the power token 0x301, which is " + power +
                               ": a gauge with a power gate shows 0 until --set 0x301=1\n";
      EXPECT_NE(result.out.find(note), std::string::npos) << name << "\n" << result.out;
    }
  }
}

// The tests above hard-code this gauge's tokens, elements and angles, so builds of another module
// can't simply join this list.
INSTANTIATE_TEST_SUITE_P(Airspeed, RunCommandTest, ::testing::ValuesIn(builds_of("Tarvon_Airspeed")), build_name);

TEST(RunCommandErrors, ARefusedRunSaysWhyOnOneLineAndPrintsNothing) {
  const std::string module = native_module("Tarvon_Airspeed").string();
  const auto not_a_module = std::filesystem::temp_directory_path() / "run-command-not-a-module.gau";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the bench opens it.
  std::ofstream(not_a_module) << "plain text\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string named;  // the message names what is wrong
  };
  // 4294967296 is 2^32, one more than an unsigned 32-bit number can hold. In the last case a valid
  // --frames step comes before the bad picture path, and standard output must still stay empty.
  const std::vector<Case> cases = {
      {{"run", module, "--set", "0x3G=1", "--json"}, "0x3G"},
      {{"run", module, "--set", "4294967296=1", "--json"}, "4294967296"},
      {{"run", module, "--set", "61", "--json"}, "TOKEN=VALUE"},
      {{"run", module, "--set", "61=fast", "--json"}, "fast"},
      {{"run", module, "--set", "61=", "--json"}, "61="},
      {{"run", module, "--frames", "-1", "--json"}, "--frames"},
      {{"run", module, "--frames", "two", "--json"}, "two"},
      {{"run", module, "--click", "5", "--json"}, "--click"},
      {{"run", module, "--click", "5,y", "--json"}, "5,y"},
      {{"run", module, "--sound", "loud", "--json"}, "loud"},
      {{"run", module, "--loud", "--json"}, "--loud"},
      {{"run", "/nonexistent/Gauge.gau", "--json"}, "Gauge"},
      {{"run", not_a_module.string(), "--json"}, "run-command-not-a-module"},
      {{"run", module, "--frames", "1", "--png", "/nonexistent/picture.png", "--json"}, "picture.png"},
  };
  for (const auto& [arguments, named] : cases) {
    const CommandResult result = run_bench(arguments);
    EXPECT_EQ(result.status, 2) << named;
    EXPECT_EQ(result.out, "") << named;
    EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  std::filesystem::remove(not_a_module);
}

}  // namespace run_command_test
}  // namespace bench::testing
