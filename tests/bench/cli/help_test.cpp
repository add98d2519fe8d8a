// What a new user types first: help, the version, or nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "command_runner.h"

namespace bench::testing {
namespace help_test {

// The match is literal and case-sensitive, spaces included, so texts with a newline or leading
// blanks also check the layout.
bool says(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(HelpTest, TheProgramExplainsItselfAndEachCommand) {
  const CommandResult version = run_bench({"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the output
  // begins with the program's name and a space.
  EXPECT_EQ(version.out.rfind("gauge-bench ", 0), 0u) << version.out;

  const CommandResult help = run_bench({"help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"describe", "run", "panel", "replay", "help"}) EXPECT_TRUE(says(help.out, command)) << command;
  // The newline and the two blanks stand for an entry in the list of commands; the word may still
  // appear elsewhere in the help.
  EXPECT_FALSE(says(help.out, "\n  worker ")) << "the worker mode is the bench's own";

  const CommandResult run = run_bench({"help", "run"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--set TOKEN=VALUE", "--frames N", "--click X,Y", "--png FILE", "--json", "--sound"}) {
    EXPECT_TRUE(says(run.out, option)) << option << "\n" << run.out;
  }

  const CommandResult panel = run_bench({"help", "panel"});
  EXPECT_EQ(panel.status, 0);
  for (const char* part : {"--strict", "warning", "1 it was written and --strict was given"})
    EXPECT_TRUE(says(panel.out, part)) << part << "\n" << panel.out;

  const CommandResult replay = run_bench({"help", "replay"});
  EXPECT_EQ(replay.status, 0);
  for (const char* option : {"TIMELINE.csv", "--video OUT", "--rate FPS", "--from T", "--to T", "--gauges DIR",
                             "--window N|all", "--screen WxH", "settles"}) {
    EXPECT_TRUE(says(replay.out, option)) << option << "\n" << replay.out;
  }
}

TEST(HelpTest, AMissingOrUnknownCommandIsRefusedWithUsage) {
  const CommandResult nothing = run_bench({});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_TRUE(says(nothing.err, "Usage: gauge-bench")) << nothing.err;
  EXPECT_TRUE(says(nothing.err, "a command is required")) << nothing.err;

  const CommandResult unknown = run_bench({"help", "fly"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(says(unknown.err, "no command 'fly'")) << unknown.err;

  // A first word that names no command: the commands, and the one a slip of the fingers meant.
  const struct {
    const char* word;
    const char* said;
  } words[] = {
      {"nosuch",
       "gauge-bench: no command 'nosuch'; the commands are describe, run, panel, replay, serve, sweep, check, "
       "help (gauge-bench help COMMAND tells one)\n"},
      {"rnu", "no command 'rnu' (did you mean run?)"},
      {"Panel", "no command 'Panel' (did you mean panel?)"},
      {"Tarvik_VSI.gau", "no command 'Tarvik_VSI.gau'; the commands are"},
  };
  for (const auto& [word, said] : words) {
    // The flag is passed along to show that a refusal leaves standard output empty even when JSON
    // is asked for.
    const CommandResult result = run_bench({word, "--json"});
    EXPECT_EQ(result.status, 2) << word;
    EXPECT_TRUE(says(result.err, said)) << result.err;
    EXPECT_EQ(result.out, "") << word;
  }
}

// A bench run from its build names the files of the source tree that it ships
// (the READMEs, the feeds' files): each must be there, as named.
TEST(HelpTest, TheFilesItNamesAreInTheSourceTree) {
  // The macro's path must not end in a slash: parent_path() would then return the aircraft folder
  // itself.
  const std::filesystem::path source = std::filesystem::path(GAUGE_AIRCRAFT_FOLDER).parent_path();
  // Group 1 is what may stand before a path, group 2 the path itself. The last character of a
  // feeds or docs path cannot be a full stop, so a sentence ending in "docs/commands.md." yields
  // "docs/commands.md".
  const std::regex shipped_path(R"((^|[ (`=])((feeds/|docs/)[A-Za-z0-9_./-]*[A-Za-z0-9_/-]|[A-Za-z0-9_./-]*README\.md))");
  std::vector<std::string> named;
  for (const char* command : {"", "describe", "run", "panel", "replay", "serve", "sweep", "check"}) {
    const CommandResult help = run_bench(*command ? std::vector<std::string>{"help", command}
                                                  : std::vector<std::string>{"help"});
    // The iterator keeps pointing into the text it searches, so the result must stay in a named
    // variable while the loop runs.
    for (std::sregex_iterator match(help.out.begin(), help.out.end(), shipped_path), end; match != end; ++match) {
      named.push_back((*match)[2]);
    }
  }
  // Without these known names the last loop would pass on an empty list, for example if the
  // pattern stopped matching.
  for (const char* expected : {"docs/file-formats.md", "docs/commands.md", "docs/http-api.md",
                               "feeds/flightgear/Protocol/gauge-bench.xml"}) {
    EXPECT_NE(std::find(named.begin(), named.end(), expected), named.end()) << expected;
  }
  for (const std::string& path : named) EXPECT_TRUE(std::filesystem::exists(source / path)) << path;
}

}  // namespace help_test
}  // namespace bench::testing
