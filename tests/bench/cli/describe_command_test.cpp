// `gauge-bench describe`: what a gauge is and what it reads, as one JSON
// object for tools and as text for people, the same for both builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "command_runner.h"
#include "module_builds.h"

namespace bench::testing {
namespace describe_command_test {

using nlohmann::json;

// The numbers in moves are the one-based element numbers that the report gives as "index", so 2
// means kinds[1] of the expectation. An empty vector becomes an empty JSON array, not null, which
// is how a token that is known and refreshed but moves nothing is expected.
json token(uint32_t number, const char* name, const char* unit, std::vector<int> moves) {
  return {{"token", number}, {"name", name}, {"unit", unit}, {"moves", moves}};
}
// A token the catalogue does not know (the gauges refresh it and read nothing of it).
json unknown(uint32_t number) {
  // The name and unit are keys holding null, not absent keys: JSON objects compare key by key, so
  // a report that left them out would not be equal. json::array() matters too, since an empty
  // json{} would be null.
  return {{"token", number}, {"name", nullptr}, {"unit", nullptr}, {"moves", json::array()}};
}

// The annunciator's 39 tokens, in its refresh order, with the lights each one
// moves: the lights by their conditions, the cover plate by the power. AMPS
// (element 10) follows its current only after 20 frames below -1.
json annunciator_tokens() {
  // JSON arrays compare position by position, so this order is part of the expectation; the token
  // 0 in ninth place is an entry like the others, not an end mark.
  const std::vector<uint32_t> order{0x301, 0x377, 0x378, 0x142, 0x234, 0x23E, 0x231, 0x23B, 0,     0x232,
                                    0x23C, 0x240, 0x236, 0x272, 0x285, 0x233, 0x23D, 0x281, 0x294, 0x43,
                                    0x44,  0x17E, 0x2F0, 0x2EF, 0x338, 0x17A, 0x145, 0x30C, 0x143, 0x130,
                                    0x131, 0x12F, 0x364, 0x387, 0x2DE, 0x14C, 0x388, 0x389, 0xD};
  // Only the lookup by number counts here, not the order of the entries. The 12 tokens listed
  // leave 27 of the 39 to become unknown ones. Several tokens may move one element: both tanks'
  // fuel moves 6, and the voltage warning and the voltage both move 7.
  const std::map<uint32_t, json> read{
      {0x301, token(0x301, "power_available", "bool", {11})},
      {0x43, token(0x43, "stall_warning", "bool", {2})},
      {0x44, token(0x44, "overspeed_warning", "bool", {3})},
      {0x142, token(0x142, "brakes", "simulator units", {4})},
      {0x231, token(0x231, "oil_temperature", "degrees Rankine", {5})},
      {0x130, token(0x130, "front_tank_fuel", "gallons", {6})},
      {0x12F, token(0x12F, "rear_tank_fuel", "gallons", {6})},
      {0x17E, token(0x17E, "voltage_warning", "bool", {7})},
      {0x2F0, token(0x2F0, "electrical_voltage", "volts", {7})},
      {0x232, token(0x232, "oil_pressure", "pounds per square foot", {8})},
      {0x17A, token(0x17A, "vacuum_warning", "bool", {9})},
      {0x2EF, token(0x2EF, "electrical_current", "amperes", {10})},
  };
  json tokens = json::array();
  for (uint32_t number : order) tokens.push_back(read.contains(number) ? read.at(number) : unknown(number));
  return tokens;
}

// A token's value as a cause gives it.
json reading(uint32_t number, const char* name, double value, const char* unit, const char* symbol, json instrument) {
  // The instrument key is expected in each reading, holding null where the instrument reads the
  // catalogue's own unit. Numbers compare by value across JSON's integer and floating types, so a
  // value passed here as 21.0 equals a 21 in the report.
  return {{"token", number}, {"name", name},     {"value", value},
          {"unit", unit},    {"symbol", symbol}, {"instrument", std::move(instrument)}};
}

// One gauge's expectation, shared by all its builds. The length of kinds also fixes how many
// elements the report must have, and tokens is compared whole, order included.
struct Expected {
  int width, height;
  std::vector<std::string> kinds;  // the elements' kinds, in chain order
  size_t click_areas;
  json tokens;
};

// What describe says of each gauge, whichever build it comes from.
const std::map<std::string, Expected>& expectations() {
  // Built on the first call and kept until the program ends, so the references that callers take
  // from it stay valid. A braced json of several token objects becomes an array, because its items
  // are objects and not pairs starting with a string; a gauge without tokens needs json::array(),
  // as an empty json{} would be null.
  static const std::map<std::string, Expected> expected{
      {"Tarvon_Airspeed",
       {342,
        338,
        {"static", "needle"},
        0,
        json{token(0x3D, "airspeed", "knots", {2}), unknown(0x40), token(0x301, "power_available", "bool", {2}),
             unknown(0x74)}}},
      // Two needles, each with its own token, both behind the power gate,
      // which stands third after an unread token 0.
      {"Tarvik_Oil",
       {342,
        338,
        {"static", "needle", "needle"},
        0,
        json{unknown(0), token(0x231, "oil_temperature", "degrees Rankine", {2}),
             token(0x301, "power_available", "bool", {2, 3}),
             token(0x232, "oil_pressure", "pounds per square foot", {3})}}},
      // No power gate: bank turns both layers, pitch moves the card alone.
      {"Tarvik_Attitude",
       {342,
        338,
        {"static", "sprite", "sprite"},
        0,
        json{token(0x50, "bank", "degrees", {2, 3}), token(0x4E, "pitch", "degrees", {3})}}},
      // Refreshes the power and vertical speed tokens and reads neither.
      {"Tarvik_TurnCoordinator",
       {342,
        400,
        {"static", "needle", "icon", "needle"},
        0,
        json{token(0x22C, "vertical_speed", "feet per second", {}), token(0x301, "power_available", "bool", {}),
             unknown(0x78), unknown(0x41), token(0x45, "inclinometer_ball", "simulator units", {2}),
             token(0x46, "turn_rate", "simulator units", {4})}}},
      {"Tarvik_FuelSelector", {342, 338, {"static", "icon"}, 4, json::array()}},
      {"Tarvik_Annunciator",
       {323,
        107,
        {"static", "string", "string", "string", "string", "string", "string", "string", "string", "string", "icon"},
        0,
        annunciator_tokens()}},
  };
  return expected;
}

// A module becomes a test by having an entry in expectations(): each of its builds is one
// parameter, and the map's sorted keys keep the order the same from run to run.
std::vector<ModuleBuild> described_builds() {
  std::vector<ModuleBuild> builds;
  for (const auto& [module, expected] : expectations()) {
    for (const ModuleBuild& build : builds_of(module)) builds.push_back(build);
  }
  return builds;
}

// GoogleTest needs names that are unique within the suite and made of letters, digits and
// underscores. The stem alone would repeat for two builds of one module, so the backend is added.
std::string module_and_build(const ::testing::TestParamInfo<ModuleBuild>& info) {
  return info.param.path.stem().string() + "_" + info.param.backend;
}

class DescribeCommandTest : public ::testing::TestWithParam<ModuleBuild> {
 protected:
  // The checks are EXPECT, since ASSERT cannot be used in a function that returns a value. After a
  // failed command the result still comes back, and parsing its output may then throw, which
  // GoogleTest also reports as a failure of this test.
  CommandResult describe(bool as_json) {
    std::vector<std::string> arguments{"describe", GetParam().path.string()};
    if (as_json) arguments.push_back("--json");
    CommandResult result = run_bench(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result;
  }
};

TEST_P(DescribeCommandTest, TellsTheBackgroundTheElementsAndWhatEachTokenMoves) {
  // The file's stem is the key into expectations(), and the report must give the same name for the
  // module and for its gauge.
  const std::string module = GetParam().path.stem().string();
  const Expected& expected = expectations().at(module);
  const json report = json::parse(describe(true).out);
  EXPECT_EQ(report["module"], module);
  EXPECT_EQ(report["gauge"], module);
  // The build shows up here: the format must be the backend of the build under test, while the
  // sizes, kinds and tokens below are compared with values common to all builds of the module.
  EXPECT_EQ(report["format"], GetParam().backend);
  EXPECT_EQ(report["background"]["width"], expected.width);
  EXPECT_EQ(report["background"]["height"], expected.height);
  // The background is the bitmap of the first element in the chain, so both places must name one
  // resource.
  EXPECT_EQ(report["background"]["resource"], report["elements"][0]["resource"]);
  // This has to stop the test on a mismatch, because the loop below indexes the report's array by
  // the expected count.
  ASSERT_EQ(report["elements"].size(), expected.kinds.size());
  for (size_t index = 0; index < expected.kinds.size(); ++index) {
    // Positions count from 0 and the reported index from 1: the element at position 0 carries
    // index 1.
    EXPECT_EQ(report["elements"][index]["index"], index + 1);
    EXPECT_EQ(report["elements"][index]["kind"], expected.kinds[index]) << index;
  }
  EXPECT_EQ(report["click_areas"].size(), expected.click_areas);
  EXPECT_EQ(report["tokens"], expected.tokens);
}

INSTANTIATE_TEST_SUITE_P(Gauges, DescribeCommandTest, ::testing::ValuesIn(described_builds()), module_and_build);

// The elements and click areas in the shapes `run --json` gives them, with the
// values of a powered frame.
TEST(DescribeCommandShapes, ElementsAndClickAreasAsTheRunReportsThem) {
  for (const ModuleBuild& build : builds_of("Tarvik_Altimeter")) {
    const CommandResult described = run_bench({"describe", build.path.string(), "--json"});
    // describe gets no setting, yet must show the values of a powered frame, so the run it is
    // compared with has to switch the power on itself through token 0x301, power_available.
    const CommandResult ran = run_bench({"run", build.path.string(), "--set", "0x301=1", "--frames", "2", "--json"});
    ASSERT_EQ(described.status, 0) << described.err;
    ASSERT_EQ(ran.status, 0) << ran.err;
    const json description = json::parse(described.out), report = json::parse(ran.out);
    // The elements are compared whole, values and states included, so a field added to one
    // command's output and not to the other's fails here.
    EXPECT_EQ(description["elements"], report["elements"]) << build.backend;
    EXPECT_EQ(description["click_areas"], report["click_areas"]) << build.backend;
    EXPECT_EQ(description["tokens"].size(), 5u) << build.backend;
  }
}

TEST(DescribeCommandText, NamesEachTokenItsUnitAndWhatItMoves) {
  for (const ModuleBuild& build : builds_of("Tarvon_Airspeed")) {
    const CommandResult result = run_bench({"describe", build.path.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    // Each text is sought with its leading spaces and column padding, so the layout is checked as
    // well as the words. Those ending in a newline must also end their line; the needle's line may
    // go on after the pivot.
    for (const char* line :
         {"background: bitmap 0x1700, 342 x 338 pixels\n", "   2 needle  bitmap 0x1200 at (173, 168) pivot (10, 11)",
          "  0x3D    airspeed, knots: moves 2\n", "  0x40    not in the catalogue: moves nothing\n",
          "  0x301   power_available, bool: moves 2\n"}) {
      EXPECT_NE(result.out.find(line), std::string::npos) << build.backend << ": " << line << "\n" << result.out;
    }
  }
}

// A moment of a real Cessna 172S flight: both tanks under the 25 gallons
// that light FUEL LOW, oil pressure at 74 psi, above the 70 that light OIL
// PRS, the rest normal. Each light names what it follows there, with the
// values in the catalogue's unit and the instrument's; the background
// follows nothing.
TEST(DescribeCommandCauses, EachLightNamesTheTokensItFollowsWithTheirValuesThere) {
  // The settings use catalogue names where other tests use numbers, and values are in the
  // catalogue's units: 10656 pounds per square foot is 10656 / 144 = 74 psi. No power setting is
  // given.
  const std::vector<std::string> flight{"--set", "front_tank_fuel=19.5",  "--set", "rear_tank_fuel=21",
                                        "--set", "oil_pressure=10656",    "--set", "oil_temperature=640",
                                        "--set", "electrical_voltage=28", "--set", "electrical_current=4"};
  const json gallons = nullptr;  // the instrument reads the catalogue's unit
  // The value is 73.95264, a little under 74 because 0.00694 is a rounded 1/144. It is written as
  // a product because JSON numbers compare exactly, and a literal such as 73.95 would not be
  // equal.
  const json psi = {{"unit", "pounds per square inch"},
                    {"symbol", "psi"},
                    {"value", 10656 * 0.00694},
                    {"factor", 0.00694},
                    {"shift", 0}};
  for (const ModuleBuild& build : builds_of("Tarvik_Annunciator")) {
    std::vector<std::string> arguments{"describe", build.path.string(), "--json"};
    arguments.insert(arguments.end(), flight.begin(), flight.end());
    const CommandResult result = run_bench(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const json report = json::parse(result.out);
    // Array positions are one below the element numbers: position 5 is element 6, FUEL LOW, and
    // position 7 is element 8, OIL PRS. Both must be lit, so that the causes below are those of
    // burning lights.
    EXPECT_EQ(report["elements"][5]["lit"], true) << build.backend;
    EXPECT_EQ(report["elements"][7]["lit"], true) << build.backend;
    const json& causes = report["causes"];
    // There is one cause for each element, in the same order. The check must stop the test, as
    // fixed positions are read next.
    ASSERT_EQ(causes.size(), report["elements"].size()) << build.backend;
    const json& fuel_low = causes[5];
    const json& oil_prs = causes[7];
    EXPECT_EQ(fuel_low["index"], 6) << build.backend;
    // The order is part of the expectation: the front tank comes before the rear one.
    EXPECT_EQ(fuel_low["follows"], json::array({reading(0x130, "front_tank_fuel", 19.5, "gallons", "gal", gallons),
                                                reading(0x12F, "rear_tank_fuel", 21, "gallons", "gal", gallons)}))
        << build.backend;
    EXPECT_EQ(oil_prs["follows"],
              json::array({reading(0x232, "oil_pressure", 10656, "pounds per square foot", "lb/ft²", psi)}))
        << build.backend;
    EXPECT_EQ(report["elements"][0]["kind"], "static");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. An element that follows nothing still has its entry, with an empty list.
    EXPECT_EQ(causes[0], (json{{"index", 1}, {"follows", json::array()}, {"changes_alone", false}})) << build.backend;

    // Only the flag is taken out, so the text form is asked about exactly the same moment of
    // flight.
    arguments.erase(std::find(arguments.begin(), arguments.end(), "--json"));
    const CommandResult text = run_bench(arguments);
    ASSERT_EQ(text.status, 0) << text.err;
    // A reading whose instrument is null is printed once, in the catalogue's unit; the oil
    // pressure has a conversion, so the instrument's value follows in brackets, 73.95264 shown as
    // 73.95.
    for (const char* line :
         {"   1 static  no token\n", "   6 string  front_tank_fuel 19.5 gal, rear_tank_fuel 21 gal\n",
          "   8 string  oil_pressure 10656 lb/ft² (73.95 psi)\n"})
      EXPECT_NE(text.out.find(line), std::string::npos) << build.backend << ": " << line << "\n" << text.out;
  }
}

TEST(DescribeCommandErrors, ASettingThatCannotBeReadIsNamed) {
  const ModuleBuild build = builds_of("Tarvik_Annunciator").front();
  struct Case {
    const char* setting;
    const char* named;
  };
  // Three ways to go wrong: no equals sign, a name that is not in the catalogue, and a value that
  // is not a number. The message must quote the part at fault, and standard output stays empty
  // even though JSON was asked for.
  for (const auto& [setting, named] :
       {Case{"oil_pressure", "expected TOKEN=VALUE"}, Case{"oil_pres=10656", "the token 'oil_pres'"},
        Case{"oil_pressure=high", "the value 'high'"}}) {
    const CommandResult result = run_bench({"describe", build.path.string(), "--set", setting, "--json"});
    EXPECT_EQ(result.status, 2) << setting;
    EXPECT_EQ(result.out, "") << setting;
    EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
  }
}

TEST(DescribeCommandErrors, AModuleThatCannotBeLoadedLeavesStandardOutputEmpty) {
  const auto not_a_module = std::filesystem::temp_directory_path() / "describe-command-not-a-module.gau";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the bench opens it.
  std::ofstream(not_a_module) << "plain text\n";
  // One path exists but holds no module, the other does not exist; both must end the same way, in
  // either output form.
  for (const std::filesystem::path& module : {not_a_module, not_a_module.parent_path() / "missing.gau"}) {
    for (bool as_json : {false, true}) {
      std::vector<std::string> arguments{"describe", module.string()};
      if (as_json) arguments.push_back("--json");
      const CommandResult result = run_bench(arguments);
      EXPECT_EQ(result.status, 2) << module;
      EXPECT_EQ(result.out, "") << module;
      EXPECT_NE(result.err.find(module.filename().string()), std::string::npos) << result.err;
      // Exactly one line of message: a second line, or a missing newline at the end, fails.
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
  }
  std::filesystem::remove(not_a_module);
}

}  // namespace describe_command_test
}  // namespace bench::testing
