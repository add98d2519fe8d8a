// `gauge-bench sweep`: its JSON object, its plots, and its refusals (exit
// status 2, one line on standard error, nothing on standard output).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "command_runner.h"
#include "module_builds.h"
#include "png_picture.h"

namespace bench::testing {
namespace sweep_command_test {

using nlohmann::json;
namespace fs = std::filesystem;

// Runs gauge-bench sweep over a range of one token and checks the JSON report, the text summary,
// the plot files and the refusals. Most expectations follow from arithmetic on the range: a step
// is (to - from) / steps wide, both ends are sampled, and a pinned finding spans the values for
// which the needle stays at an end of its dial. This path is set before the tests run, and every
// test but the altimeter one uses it.
const std::string airspeed = native_module("Tarvon_Airspeed").string();

TEST(SweepCommand, ReportsEachValueAndTheStopsAsOneJsonObject) {
  const CommandResult result =
      run_bench({"sweep", airspeed, "--token", "airspeed", "--from", "-40", "--to", "280", "--steps", "80", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const json report = json::parse(result.out);
  EXPECT_EQ(report["token"], (json{{"token", 0x3D}, {"name", "airspeed"}, {"unit", "knots"}, {"read", true}}));
  // No --set 0x301=1 is passed here, unlike in the run tests, yet the sweep has to report the
  // gauge as powered.
  EXPECT_EQ(report["powered"], true);
  // 320 knots in 80 steps is 4 knots a step, and counting both ends gives 81 values. Sample i
  // stands at -40 + 4 * i, so sample 50 is the first at 160.
  ASSERT_EQ(report["token_values"].size(), 81u);
  const json& needle = report["elements"][1];
  EXPECT_EQ(needle["kind"], "needle");
  EXPECT_EQ(needle["changes"], true);
  EXPECT_EQ(report["elements"][0]["changes"], false);
  EXPECT_EQ(needle["samples"][50]["values"], json::array({160.0}));
  EXPECT_EQ(needle["samples"][20]["angle"], needle["samples"][20]["angle"].get<double>());
  const json& findings = report["findings"];
  ASSERT_EQ(findings.size(), 2u) << findings.dump(1);
  EXPECT_EQ(findings[0]["kind"], "pinned");
  EXPECT_EQ(findings[0]["from"], -40.0);
  EXPECT_EQ(findings[0]["to"], 0.0);
  EXPECT_EQ(findings[1]["from"], 160.0);
  EXPECT_EQ(findings[1]["to"], 280.0);
}

TEST(SweepCommand, SaysEachFindingOnALineOfItsOwn) {
  const CommandResult result = run_bench({"sweep", airspeed, "--token", "0x3D", "--from", "0", "--to", "200",
                                          "--steps", "10"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("  finding: element 2 (needle) stays pinned at "), std::string::npos) << result.out;
  // 0 to 200 in 10 steps is 20 knots a step, so 160, 180 and 200 are the three pinned values.
  EXPECT_NE(result.out.find("for airspeed 160 to 200 knots (3 values)\n"), std::string::npos) << result.out;
  // This sweep reaches the end of the dial with its last value only, which must not count as
  // pinned.
  const std::string clean = run_bench({"sweep", airspeed, "--token", "0x3D", "--to", "160"}).out;
  EXPECT_EQ(clean.find("finding:"), std::string::npos) << clean;
  EXPECT_NE(clean.find("  no findings\n"), std::string::npos) << clean;
}

TEST(SweepCommand, PlotsEachElementThatChangesAsPngOrSvg) {
  const fs::path folder = fs::temp_directory_path() / ("sweep-plot-" + std::to_string(getpid()));
  fs::create_directories(folder);
  ASSERT_EQ(run_bench({"sweep", airspeed, "--token", "airspeed", "--plot", (folder / "a.png").string()}).status, 0);
  const render::GaugeImage plot = read_png(folder / "a.png");
  EXPECT_EQ(plot.width(), 1120);
  EXPECT_EQ(plot.height(), 44 + 250);  // the title and one row: only the needle changes
  ASSERT_EQ(run_bench({"sweep", airspeed, "--token", "airspeed", "--plot", (folder / "a.svg").string()}).status, 0);
  EXPECT_NE(file_text(folder / "a.svg").find("<svg"), std::string::npos);
  fs::remove_all(folder);
}

// The altimeter's hundreds needle turns once per 1000 feet: 500 feet a step
// is half a revolution, beyond which the sweep sees a turn the wrong way.
TEST(SweepCommand, SaysWhenItsStepsAreTooCoarseForANeedle) {
  const std::string altimeter = native_module("Tarvik_Altimeter").string();
  struct Case {
    std::string to;
    json coarse;  // elements too coarsely stepped
  };
  // No --steps is given, so the default applies. The warning text expected below implies about 100
  // steps: 51000 feet then makes 510 feet a step, or 183.6 degrees of the hundreds needle, while
  // 20000 feet makes 200 feet, or 72 degrees.
  for (const auto& [to, coarse] : {Case{"20000", json::array()}, Case{"51000", json::array({4})}}) {
    SCOPED_TRACE(to);
    const CommandResult result =
        run_bench({"sweep", altimeter, "--token", "altitude", "--from", "0", "--to", to, "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json report = json::parse(result.out);
    // Starts as an array because a default json is null, which would not equal the empty array
    // expected for 20000 feet.
    json elements = json::array();
    for (const json& step : report["coarse_steps"]) {
      elements.push_back(step["element"]);
      EXPECT_GT(step["degrees"].get<double>(), 180) << step;
      EXPECT_GE(step["steps_needed"].get<int>(), 204) << step;  // 51000 feet at 250 feet a step at most
    }
    EXPECT_EQ(elements, coarse);
    // A step of 183.6 degrees forward looks the same as 176.4 back, so element 4 must get the
    // warning but no finding built on that apparent reversal.
    for (const json& finding : report["findings"]) EXPECT_NE(finding["element"], 4) << finding;  // no false turns back
  }
  const CommandResult text = run_bench({"sweep", altimeter, "--token", "altitude", "--from", "0", "--to", "51000"});
  // The text stops after 18 so that the remaining digits of the angle stay free.
  EXPECT_NE(text.out.find("  warning: element 4 (needle) turns up to 18"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("more than half a revolution"), std::string::npos) << text.out;
}

TEST(SweepCommand, RefusesWhatItCannotSweep) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--token", "fast"}, "--token fast: expected a token number"},
      {{"--token", "0x999"}, "--token 0x999: not in the catalogue, so --from and --to are needed"},
      {{"--token", "airspeed", "--from", "5", "--to", "5"}, "a sweep needs a range"},
      {{"--token", "airspeed", "--steps", "0"}, "--steps"},
      {{"--token", "airspeed", "--set", "0x3D"}, "expected TOKEN=VALUE"},
      {{"--token", "airspeed", "--plot", "/tmp/x.gif"}, "/tmp/x.gif: expected a plot file ending in .png or .svg"},
  };
  // Without --json, a refusal must keep the plain summary off standard output as well.
  for (const auto& bad : cases) {
    std::vector<std::string> arguments{"sweep", airspeed};
    arguments.insert(arguments.end(), bad.arguments.begin(), bad.arguments.end());
    const CommandResult result = run_bench(arguments);
    EXPECT_EQ(result.status, 2) << bad.error;
    EXPECT_NE(result.err.find(bad.error), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << bad.error;
  }
}

}  // namespace sweep_command_test
}  // namespace bench::testing
