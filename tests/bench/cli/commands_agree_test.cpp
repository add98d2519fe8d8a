// The commands agree on what they take: a panel argument (panel, replay,
// check, serve), a module argument (describe, run, sweep), a module or a
// panel file given in the other's place, timelines as spreadsheets write
// them, and the names of picture outputs. Each rule is a table of cases run
// against every command it concerns, which must answer alike.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../server/served_panel.h"
#include "command_runner.h"
#include "module_builds.h"
#include "png_picture.h"
#include "small_panel.h"

namespace bench::testing {
namespace commands_agree_test {

namespace fs = std::filesystem;

// Climbing at 25 feet per second for a second: the needle's value is 1.5.
constexpr std::string_view climb = "time,power_available,vertical_speed\n0,1,25\n1,1,25\n";

// Standard error without the program's prefix, for comparing commands' answers.
std::string message_of(const CommandResult& result) {
  // The prefix is 13 characters long, its space included. Text without it is returned whole, so a
  // message printed another way shows up in the comparison instead of losing its first letters.
  std::string text = result.err;
  if (text.starts_with("gauge-bench: ")) text.erase(0, 13);
  return text;
}

// Lays out the things a user may name as a panel or a module, so that a test can give the same one
// to several commands and compare the answers. The folder goes after each test, so a picture or
// video found in it was written by that test.
class CommandsAgree : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder);
    std::ofstream(panel_file) << small_panel;
    fs::create_directories(panel_folder);
    std::ofstream(panel_folder / "panel.cfg") << small_panel;
    // This folder's name differs from the one above in letter case alone, so the fixture needs a
    // file system that tells the two apart.
    fs::create_directories(upper_case_panel_folder);
    std::ofstream(upper_case_panel_folder / "PANEL.CFG") << small_panel;
    fs::create_directories(module_folder);
    // One module goes in here, which is why the tests expect a single place on the panel; a test
    // that needs a second module links it itself.
    link_module(native_module("Tarvik_VSI"), module_folder);
    fs::create_directories(empty_folder);
    std::ofstream(timeline) << climb;
  }
  // remove_all deletes symbolic links without following them, so the built modules and their
  // bitmaps stay.
  void TearDown() override { fs::remove_all(folder); }

  // A native module and its bitmaps, linked into `into`.
  static void link_module(const fs::path& module, const fs::path& into) {
    // A link keeps its target as given and resolves a relative one from the link's own folder, so
    // the module's path must be absolute. The folder it goes into must exist already.
    fs::create_symlink(module, into / module.filename());
    // For Tarvik_VSI.gau this is Tarvik_VSI.resources in the same folder. It is linked under its
    // own name so that it lies beside the module again; a build without one gets the module alone.
    const fs::path resources = fs::path(module).replace_extension(".resources");
    if (fs::exists(resources)) fs::create_directory_symlink(resources, into / resources.filename());
  }

  // A scenario of `panel` through the climb, expecting the needle's 1.5, with "gauges" when given.
  fs::path scenario(const fs::path& panel, const std::string& gauges) const {
    // The same file is written over on each call. 25 feet per second is 25 * 60 = 1500 feet per
    // minute, for which the needle's value is 1.5. The timeline holds 25 throughout, so the check
    // does not hang on the moment chosen.
    const fs::path file = folder / "scenario.json";
    // An empty gauges text leaves the entry out altogether instead of writing an empty list, as a
    // folder of modules is refused when gauges folders come with it.
    std::ofstream(file) << R"({"panel": ")" << panel.string() << R"(", )"
                        << (gauges.empty() ? "" : R"("gauges": [")" + gauges + R"("], )") << R"("timeline": ")"
                        << timeline.string()
                        << R"(", "expect": [{"at": 0.5, "gauge": "Tarvik_VSI", "element": 2, "value": 1.5, )"
                           R"("tolerance": 0.001}]})";
    return file;
  }

  // `command` given `panel` as the panel argument, with the native modules as its
  // gauges folder unless `with_gauges` is false (a folder of modules takes none).
  CommandResult run_with_panel(const std::string& command, const fs::path& panel, bool with_gauges = true) const {
    const std::vector<std::string> gauges =
        with_gauges ? std::vector<std::string>{"--gauges", native_modules} : std::vector<std::string>{};
    std::vector<std::string> arguments;
    if (command == "panel") {
      arguments = {"panel", panel.string(), "--png", picture.string()};
    } else if (command == "replay") {
      arguments = {"replay", panel.string(), timeline.string(), "--video", video.string(), "--rate", "4"};
    } else if (command == "check") {
      // For check the gauges folder goes into the scenario file, so this branch returns before the
      // --gauges option is added below.
      return run_bench({"check", scenario(panel, with_gauges ? native_modules : "").string()});
    } else {
      // Port 0 lets the system pick a free one. run_bench waits for the command to end, so serve
      // may come through here just with a panel it must refuse; one that it accepts belongs in
      // ServedPanel.
      arguments = {"serve", panel.string(), "--port", "0"};
    }
    arguments.insert(arguments.end(), gauges.begin(), gauges.end());
    return run_bench(arguments);
  }

  // Must stay the first of these members: they are initialised in order of declaration, and the
  // paths below are built from this one.
  const fs::path folder = fs::temp_directory_path() / ("commands-agree-" + std::to_string(getpid()));
  const fs::path panel_file = folder / "small.cfg";
  const fs::path panel_folder = folder / "aircraft-panel";
  const fs::path upper_case_panel_folder = folder / "AIRCRAFT-PANEL";
  const fs::path module_folder = folder / "modules";
  const fs::path empty_folder = folder / "empty";
  const fs::path timeline = folder / "climb.csv";
  const fs::path picture = folder / "picture.png";
  const fs::path video = folder / "video.gif";
  const std::string native_modules = native_module("Tarvik_VSI").parent_path().string();
};

// In the refusal test the first command's message is the one the others are compared with, so a
// mismatch is reported against panel.
const char* const panel_commands[] = {"panel", "replay", "check", "serve"};

TEST_F(CommandsAgree, EveryPanelCommandTakesAPanelFileItsFolderOrAFolderOfModules) {
  // The flag marks the form that is run without a gauges folder and whose picture size is not
  // checked. It shares its name with the fixture's path, which is what the last row's second entry
  // means.
  const struct {
    std::string_view what;
    fs::path panel;
    bool module_folder;
  } forms[] = {
      {"a panel file", panel_file, false},
      {"a folder holding panel.cfg", panel_folder, false},
      {"a folder holding PANEL.CFG", upper_case_panel_folder, false},
      {"a folder of modules", module_folder, true},
  };
  for (const auto& form : forms) {
    for (const std::string command : {"panel", "replay", "check"}) {
      SCOPED_TRACE(std::string(form.what) + ", " + command);
      // Without this, a picture left by the form before could be read in place of one that this
      // run failed to write.
      fs::remove(picture);
      const CommandResult result = run_with_panel(command, form.panel, !form.module_folder);
      ASSERT_EQ(result.status, 0) << result.err;
      if (command == "check") EXPECT_NE(result.out.find("1 checks, 1 passed"), std::string::npos) << result.out;
      if (command == "panel" && !form.module_folder) {
        const render::GaugeImage drawn = read_png(picture);
        EXPECT_EQ(drawn.width(), 120) << "the panel file's window, not a grid of the folder's modules";
        EXPECT_EQ(drawn.height(), 100);
      }
    }
    // An accepted serve runs until it is stopped, so it is left out of the loop above and asked
    // over HTTP what it shows.
    SCOPED_TRACE(std::string(form.what) + ", serve");
    std::vector<std::string> serve{form.panel.string()};
    if (!form.module_folder) serve.insert(serve.end(), {"--gauges", native_modules});
    ServedPanel served(serve);
    const Json places = served.panel()["places"];
    ASSERT_EQ(places.size(), 1u) << places;
    EXPECT_EQ(places[0]["module"], "Tarvik_VSI");
    EXPECT_TRUE(places[0]["problem"].is_null()) << places;
    EXPECT_EQ(served.stop(), 0);
  }
}

TEST_F(CommandsAgree, EveryPanelCommandRefusesWhatIsNoPanelInTheSameWords) {
  // Opening a named pipe for reading waits until something opens it for writing, and here nothing
  // does. A command that opened the file before asking what it is would hang this test.
  const fs::path pipe = folder / "pipe.cfg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The message is how the answer must begin. Those that break off after a colon or semicolon
  // leave the rest of the line open.
  const struct {
    std::string_view what;
    fs::path panel;
    bool with_gauges;
    std::string message;
  } cases[] = {
      {"nothing there", folder / "missing", true,
       (folder / "missing").string() + ": no such file or folder; expected a panel file (panel.cfg)"},
      {"a module file", module_folder / "Tarvik_VSI.gau", true,
       (module_folder / "Tarvik_VSI.gau").string() + " is a gauge module, not a panel file; "},
      {"a folder with neither", empty_folder, true,
       empty_folder.string() + ": the folder holds neither a panel.cfg nor a .gau module"},
      {"a named pipe", pipe, true, pipe.string() + " is a named pipe, not a panel file"},
      {"a folder of modules with gauges folders", module_folder, true,
       module_folder.string() + " is a folder of modules: "},
  };
  for (const auto& c : cases) {
    // Starts empty for each case, since the cases have different messages, and is filled by the
    // first command compared.
    std::string first_message;
    for (const std::string command : panel_commands) {
      SCOPED_TRACE(std::string(c.what) + ", " + command);
      const CommandResult result = run_with_panel(command, c.panel, c.with_gauges);
      EXPECT_EQ(result.status, 2) << result.err;
      EXPECT_EQ(result.out, "");
      const std::string message = message_of(result);
      EXPECT_TRUE(message.starts_with(c.message)) << message;
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
      // Holds for all four commands, whether or not they were asked for a picture or video: a
      // refusal must come before any output is made.
      EXPECT_FALSE(fs::exists(picture) || fs::exists(video));
      // Alike but for the option that needs a panel file, which each command names as it takes it.
      if (c.what != "a folder of modules with gauges folders") {
        if (first_message.empty()) first_message = message;
        EXPECT_EQ(message, first_message);
      }
    }
  }
}

const char* const module_commands[] = {"describe", "run", "sweep"};

// describe and run need nothing but the module. sweep must also be told which token to vary and in
// how many steps.
CommandResult run_with_module(const std::string& command, const std::string& module,
                              const std::string& shell_prefix = "") {
  std::vector<std::string> arguments{command, module};
  if (command == "sweep") arguments.insert(arguments.end(), {"--token", "vertical_speed", "--steps", "1"});
  return run_bench(arguments, shell_prefix);
}

TEST_F(CommandsAgree, EveryModuleCommandFindsAModuleAsAPanelFileDoes) {
  for (const ModuleBuild& build : builds_of("Tarvik_VSI")) {
    // The builds share the file name Tarvik_VSI.gau, so each gets a folder of its own, named after
    // its backend.
    const fs::path own = folder / build.backend;
    fs::create_directories(own);
    link_module(build.path, own);
    // In the last row the command is started inside the folder and given a bare name. The && keeps
    // it from running elsewhere should the cd fail.
    const struct {
      std::string_view what;
      std::string module;
      std::string shell_prefix;
    } spellings[] = {
        {"the file", (own / "Tarvik_VSI.gau").string(), ""},
        {"another case, without .gau", (own / "tarvik_vsi").string(), ""},
        {"another case, with .GAU", (own / "TARVIK_VSI.GAU").string(), ""},
        {"a bare name in the working directory", "tarvik_VSI", "cd " + quoted(own.string()) + " &&"},
    };
    for (const auto& spelling : spellings) {
      for (const std::string command : module_commands) {
        SCOPED_TRACE(build.backend + ", " + std::string(spelling.what) + ", " + command);
        const CommandResult result = run_with_module(command, spelling.module, spelling.shell_prefix);
        EXPECT_EQ(result.status, 0) << result.err;
        // The answer must give the module's own spelling however it was typed: tarvik_vsi still
        // prints "Tarvik_VSI (native module)".
        EXPECT_TRUE(result.out.starts_with("Tarvik_VSI (" + build.backend + " module)")) << result.out;
      }
      // Leaves the loop over spellings, not the one over builds: a build that is not native is
      // tried by all three commands with the first spelling, the plain file.
      if (build.backend != "native") break;  // the spellings are the bench's, whatever the build: one will do
    }
  }
}

TEST_F(CommandsAgree, EveryModuleCommandRefusesWhatIsNoModuleInTheSameWords) {
  // A second module gives the suggestions something to choose between. The count of 2 and the list
  // of names in the messages below depend on it.
  fs::create_symlink(native_module("Tarvik_Oil"), module_folder / "Tarvik_Oil.gau");
  // Letter case aside, tarvik_vs lacks one letter of Tarvik_VSI, and Tarvik_Oll has one letter
  // wrong, so both get a suggestion. Altimeter is near neither name and gets the count instead.
  // The messages name the module without .gau even where it was typed.
  const struct {
    std::string_view what;
    std::string module;
    std::string message;
  } cases[] = {
      {"a name a letter short", (module_folder / "tarvik_vs").string(),
       "module tarvik_vs: no such file: tarvik_vs.gau in " + module_folder.string() +
           ", in any letter case; near it: " + (module_folder / "Tarvik_VSI.gau").string() + "\n"},
      {"a name a letter wrong", (module_folder / "Tarvik_Oll.gau").string(),
       "module Tarvik_Oll: no such file: Tarvik_Oll.gau in " + module_folder.string() +
           ", in any letter case; near it: " + (module_folder / "Tarvik_Oil.gau").string() + "\n"},
      {"a name near none", (module_folder / "Altimeter").string(),
       "module Altimeter: no such file: Altimeter.gau in " + module_folder.string() +
           ", in any letter case; none of the 2 modules there is near it\n"},
      {"a folder without modules", (empty_folder / "Tarvik_VSI").string(),
       "module Tarvik_VSI: no such file: Tarvik_VSI.gau in " + empty_folder.string() +
           ", in any letter case; no .gau module is there\n"},
      {"a panel file", panel_file.string(), panel_file.string() + " is a panel file, not a gauge module; "},
      {"a panel file named otherwise", (panel_folder / "panel.cfg").string(),
       (panel_folder / "panel.cfg").string() + " is a panel file, not a gauge module; "},
      {"a panel's folder", panel_folder.string(),
       panel_folder.string() + " is a directory holding a panel file, not a module file; "},
      {"a folder of modules", module_folder.string(),
       module_folder.string() + " is a directory of modules, not a module file; name one of them (Tarvik_Oil.gau, "
                                "Tarvik_VSI.gau), "},
  };
  for (const auto& c : cases) {
    std::string first_message;
    for (const std::string command : module_commands) {
      SCOPED_TRACE(std::string(c.what) + ", " + command);
      const CommandResult result = run_with_module(command, c.module);
      EXPECT_EQ(result.status, 2) << result.err;
      EXPECT_EQ(result.out, "");
      const std::string message = message_of(result);
      // A text ending in a newline fixes the message to the end of its line. The others fix its
      // start, and the comparison with the first command's message covers the rest.
      EXPECT_TRUE(message.starts_with(c.message)) << message;
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
      if (first_message.empty()) first_message = message;
      EXPECT_EQ(message, first_message);
    }
  }
}

TEST_F(CommandsAgree, EveryTimelineCommandReadsTimelinesAsSpreadsheetsWriteThem) {
  // Three spellings of the fixture's climb, 25 throughout for one second. The last begins with a
  // UTF-8 byte order mark, ends its lines with CR LF and parts its cells with semicolons, so the
  // comma in 25,00 marks decimals; taken for a separator it would make a cell too many.
  const struct {
    std::string_view what;
    std::string text;
  } timelines[] = {
      {"headers in any case", "Time,Power_Available,VERTICAL_SPEED:Linear\n0,1,25\n1,1,25\n"},
      {"quoted cells", "\"time\",\"power_available\",\"vertical_speed\"\n\"0\",\"1\",\"25\"\n\"1\",\"1\",\"25.0\"\n"},
      {"';' with decimal commas, an empty row",
       "\xEF\xBB\xBFTime;Power_Available;Vertical_Speed\r\n0;1;25,0\r\n;;\r\n1,0;1;\"25,00\"\r\n"},
  };
  for (const auto& t : timelines) {
    // Written over the fixture's own timeline, because that is the path run_with_panel gives to
    // both commands.
    std::ofstream(timeline) << t.text;
    for (const std::string command : {"replay", "check"}) {
      SCOPED_TRACE(std::string(t.what) + ", " + command);
      const CommandResult result = run_with_panel(command, panel_file);
      EXPECT_EQ(result.status, 0) << result.err;
      // Status 0 shows that the text was accepted; this shows that the numbers were read rightly
      // too, as the scenario expects the needle at 1.5.
      if (command == "check") EXPECT_NE(result.out.find("1 checks, 1 passed"), std::string::npos) << result.out;
    }
  }
  SCOPED_TRACE("serve");
  // One server takes the three texts in turn, so the second and third reach it with a timeline
  // already loaded.
  ServedPanel served({panel_file.string(), "--gauges", native_modules});
  for (const auto& t : timelines) {
    SCOPED_TRACE(t.what);
    const Reply loaded = served.post("/api/timeline?name=climb.csv", t.text, {}, "text/csv");
    EXPECT_EQ(loaded.status, 200) << loaded.body;
    // The two columns beside time come back as tokens in a fixed order, the same whatever the
    // header's letter case, its quotes or its ":Linear" ending.
    EXPECT_EQ(loaded.body["columns"], Json({"0x301", "0x22C"})) << loaded.body;
  }
  EXPECT_EQ(served.stop(), 0);
}

TEST_F(CommandsAgree, EveryPictureOutputIsCheckedByItsName) {
  const std::string vsi = native_module("Tarvik_VSI").string();
  // A row's arguments stop at the option that takes the output file, so that option must come
  // last; the path is added when the row runs. The last three rows show that an ending counts in
  // any letter case.
  const struct {
    std::string_view what;
    std::vector<std::string> arguments;
    std::string file;
    std::string message;  // after the file's name; empty: written
  } cases[] = {
      {"panel, a .jpg",
       {"panel", panel_file.string(), "--gauges", native_modules, "--png"},
       "x.jpg",
       ": expected a PNG picture ending in .png\n"},
      {"run, a .jpg", {"run", vsi, "--frames", "1", "--png"}, "x.jpg", ": expected a PNG picture ending in .png\n"},
      {"run, no extension", {"run", vsi, "--frames", "1", "--png"}, "x", ": expected a PNG picture ending in .png\n"},
      {"sweep, a .jpg",
       {"sweep", vsi, "--token", "vertical_speed", "--steps", "1", "--plot"},
       "x.jpg",
       ": expected a plot file ending in .png or .svg\n"},
      {"replay, a .jpg",
       {"replay", panel_file.string(), timeline.string(), "--gauges", native_modules, "--video"},
       "x.jpg",
       ": expected a video file ending in .mp4, .webm or .gif\n"},
      {"panel, .PNG", {"panel", panel_file.string(), "--gauges", native_modules, "--png"}, "X.PNG", ""},
      {"run, .Png", {"run", vsi, "--frames", "1", "--png"}, "X.Png", ""},
      {"sweep, .SVG", {"sweep", vsi, "--token", "vertical_speed", "--steps", "1", "--plot"}, "X.SVG", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = c.arguments;
    const fs::path file = folder / c.file;
    arguments.push_back(file.string());
    const CommandResult result = run_bench(arguments);
    // An empty message marks a row that must succeed, and the checks after this block are for
    // refusals alone.
    if (c.message.empty()) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_TRUE(fs::exists(file));
      continue;
    }
    EXPECT_EQ(result.status, 2);
    // Compared whole and not by its start, so a warning or a second line would fail the row.
    EXPECT_EQ(message_of(result), file.string() + c.message) << "said before any work, in one line";
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(file));
  }
}

}  // namespace commands_agree_test
}  // namespace bench::testing
