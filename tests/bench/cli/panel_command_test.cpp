// `gauge-bench panel DIR`: every module of a directory on one picture, a
// module that cannot be loaded skipped with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "command_runner.h"
#include "module_builds.h"

namespace bench::testing {
namespace panel_command_test {

namespace fs = std::filesystem;

// Runs the panel command on a temporary folder of modules and checks what is drawn, skipped or
// refused. The fixture makes a fresh folder for each test and removes it afterwards; a test fills
// it with a working module, a broken one or both. The picture is written into that same folder.
class PanelCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(directory); }
  // Symbolic links are removed without being followed, so the built module and its bitmaps
  // survive.
  void TearDown() override { fs::remove_all(directory); }

  // The native airspeed module and its bitmaps, linked into the directory.
  void add_airspeed() {
    const fs::path module = native_module("Tarvon_Airspeed");
    fs::create_symlink(module, directory / module.filename());
    // The bitmaps' folder is linked beside the module under the same stem. The path is copied
    // first because replace_extension changes the object it is called on.
    fs::create_directory_symlink(fs::path(module).replace_extension(".resources"),
                                 directory / "Tarvon_Airspeed.resources");
  }

  // Declared before picture, which is built from it: members are initialised in the order of their
  // declaration.
  fs::path directory = fs::temp_directory_path() / ("panel-command-" + std::to_string(getpid()));
  fs::path picture = directory / "panel.png";
};

TEST_F(PanelCommandTest, DrawsWhatLoadsAndSkipsWhatDoesNot) {
  add_airspeed();
  std::ofstream(directory / "Broken.gau") << "not a module\n";
  const CommandResult result = run_bench({"panel", directory.string(), "--png", picture.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("Broken.gau"), std::string::npos) << result.err;
  // The module that loads must not be mentioned, so a message about a file means trouble with that
  // file.
  EXPECT_EQ(result.err.find("Tarvon_Airspeed"), std::string::npos) << result.err;
  EXPECT_GT(fs::file_size(picture), 1000u);
}

TEST_F(PanelCommandTest, AFolderTakesTokenSettingsButNoWindowChoice) {
  add_airspeed();
  EXPECT_EQ(run_bench({"panel", directory.string(), "--png", picture.string(), "--set", "0x3D=40"}).status, 0);
  // Each choice is an option with its value. They choose among the windows of a panel file or add
  // folders to search, and a plain folder of modules has no such file, so each is refused with
  // status 2.
  for (const std::vector<std::string>& choice :
       {std::vector<std::string>{"--window", "0"}, {"--screen", "800x600"}, {"--gauges", directory.string()}}) {
    std::vector<std::string> arguments{"panel", directory.string(), "--png", (directory / "other.png").string()};
    arguments.insert(arguments.end(), choice.begin(), choice.end());
    const CommandResult result = run_bench(arguments);
    EXPECT_EQ(result.status, 2) << choice[0];
    EXPECT_NE(result.err.find("need a panel file"), std::string::npos) << result.err;
  }
}

TEST_F(PanelCommandTest, FailsWhenNothingCanBeDrawn) {
  std::ofstream(directory / "Broken.gau") << "not a module\n";
  // A folder whose one module is broken and a folder that does not exist end alike: status 2, no
  // picture and nothing on standard output.
  for (const fs::path& scanned : {directory, directory / "missing"}) {
    const CommandResult result = run_bench({"panel", scanned.string(), "--png", picture.string()});
    EXPECT_EQ(result.status, 2) << scanned;
    EXPECT_FALSE(fs::exists(picture)) << scanned;
    EXPECT_EQ(result.out, "") << scanned;
  }
}

}  // namespace panel_command_test
}  // namespace bench::testing
