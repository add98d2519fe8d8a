// What the commands say when something is not as the user thought: the
// reason, and what to do instead, each message read as the user reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_runner.h"
#include "module_builds.h"

namespace bench::testing {
namespace messages_test {

namespace fs = std::filesystem;

// Runs the bench with arguments that cannot work or that have no effect, and checks the message
// for each. Requests that cannot be carried out end with status 2, while those that are merely
// pointless end with 0 and an explanation. The cases share one temporary folder whose contents
// provoke the errors, and the folder is listed at the end to show which files the commands left
// behind.
TEST(Messages, SayWhyAndWhatToDo) {
  // The process number keeps test processes that run at the same time out of each other's folders.
  const fs::path folder = fs::temp_directory_path() / ("messages-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "a_file") << "not a folder";
  // A folder with a picture's name, so that a path which looks writable is not.
  fs::create_directories(folder / "shots.png");
  const std::string airspeed = native_module("Tarvon_Airspeed").string();
  // Deliberately not created: two cases write below it, and the check after the loop shows that
  // the bench did not create it either.
  const std::string missing = (folder / "nodir").string();
  const std::string note = "gauge-bench: run: note: ";
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    int status;
    // A text that ends in a newline also fixes the end of the message; the others are fragments
    // from its middle.
    std::string said;  // on standard error, or for sweep's summary on standard output
  };
  const std::vector<Case> cases = {
      {"a picture into a folder that is not there",
       {"run", airspeed, "--frames", "1", "--png", missing + "/x.png"},
       2,
       "gauge-bench: cannot write " + missing + "/x.png: no folder " + missing + "\n"},
      {"a picture under a file",
       {"run", airspeed, "--frames", "1", "--png", (folder / "a_file" / "x.png").string()},
       2,
       (folder / "a_file").string() + " is not a folder"},
      {"a picture named as a folder",
       {"run", airspeed, "--frames", "1", "--png", (folder / "shots.png").string()},
       2,
       "cannot write " + (folder / "shots.png").string() + ": a folder has that name"},
      {"a sweep's plot into a folder that is not there",
       {"sweep", airspeed, "--token", "airspeed", "--steps", "4", "--plot", missing + "/plot.png"},
       2,
       "gauge-bench: --plot: cannot write " + missing + "/plot.png: no folder " + missing + "\n"},
      {"a picture before any frame",
       {"run", airspeed, "--png", (folder / "early.png").string()},
       0,
       note + "--png " + (folder / "early.png").string() +
           ": no frame has run, so the gauge is drawn before its callbacks placed anything (needles at rest, texts "
           "empty); --frames 1 before --png runs one\n"},
      {"a click beside every click area",
       {"run", airspeed, "--frames", "1", "--click", "5,5"},
       0,
       note + "--click 5,5: no click area holds that point, so nothing was clicked (describe lists the click areas)\n"},
      {"a sweep of a token the gauge does not read",
       {"sweep", airspeed, "--token", "oil_temperature", "--steps", "4"},
       0,
       "  no findings\n  the gauge never looked up oil_temperature during the sweep, so nothing it draws can follow "
       "it (describe lists the tokens it reads)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result = run_bench(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Only a sweep that succeeds is read from standard output. The sweep with the bad plot path
    // ends with 2, so its message is looked for on standard error, like those of the run cases.
    const std::string& said = c.arguments.front() == "sweep" && c.status == 0 ? result.out : result.err;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  }
  // Nothing half-written where a picture could not go.
  EXPECT_FALSE(fs::exists(missing));
  std::vector<std::string> left;
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // early.png belongs here: drawing before any frame earns a note but still writes the picture.
  // The other two were made above, so the failed cases left nothing.
  EXPECT_EQ(left, (std::vector<std::string>{"a_file", "early.png", "shots.png"}));
  fs::remove_all(folder);
}

}  // namespace messages_test
}  // namespace bench::testing
