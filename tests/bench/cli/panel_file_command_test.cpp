// `gauge-bench panel panel.cfg`: gauges where the file places them at the
// sizes it gives, what cannot be drawn as placeholders without failing the
// command, the window choices, and the aircraft's own panels.
#include <gauge/bmp.h>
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
namespace panel_file_command_test {

namespace fs = std::filesystem;

constexpr render::Rgba blue{0, 0, 255, 255};
constexpr render::Rgba green{0, 160, 0, 255};

// The subtraction is done in int, so 0 minus 255 gives a distance of 255 and does not wrap. The
// limit is inclusive, and alpha counts like the colours.
bool near(render::Rgba a, render::Rgba b, int levels) {
  const auto close = [levels](uint8_t x, uint8_t y) { return std::abs(x - y) <= levels; };
  return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue) && close(a.alpha, b.alpha);
}

// The mark of a placeholder's frame. The ranges leave room for the exact shade but exclude the
// blue and green window backgrounds, and a transparent pixel never counts.
bool is_red(render::Rgba pixel) {
  return pixel.alpha == 255 && pixel.red > 150 && pixel.green < 90 && pixel.blue < 90;
}

// Each test gets a folder of its own, deleted with its contents afterwards. The process id in its
// name keeps test processes that run at the same time apart.
class PanelFileCommand : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder); }
  void TearDown() override { fs::remove_all(folder); }

  // Writing again replaces the earlier panel, so one test can go through several. The temporary
  // stream closes the file before the bench is started.
  void write_panel(const std::string& text) const { std::ofstream(panel) << text; }

  // `gauge-bench panel` on the panel file with the native modules as gauges folder, then `arguments`.
  CommandResult draw(std::vector<std::string> arguments = {}) const { return draw_file(panel, std::move(arguments)); }
  // The extra arguments come last, so a further --gauges adds a folder searched after the native
  // modules, and the picture always goes to the same path. A test that must know whether a run
  // wrote it has to remove it first.
  CommandResult draw_file(const fs::path& file, std::vector<std::string> arguments = {}) const {
    std::vector<std::string> command{"panel", file.string(), "--png", picture.string(), "--gauges", native_modules};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_bench(command);
  }

  // Members are initialised in the order they are declared, and panel and picture are built from
  // folder, so folder has to stay above them.
  const fs::path folder = fs::temp_directory_path() / ("panel-file-command-" + std::to_string(getpid()));
  const fs::path panel = folder / "panel.cfg";
  const fs::path picture = folder / "picture.png";
  // The folder is found through one module; the other gauges that the panels name are looked for
  // beside it.
  const std::string native_modules = native_module("Tarvik_VSI").parent_path().string();
};

// One window of `width` x `height` filled with blue, then `gauges`.
std::string blue_window(int width, int height, const std::string& gauges) {
  return "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\nsize_mm=" + std::to_string(width) + "," +
         std::to_string(height) + "\nbackground_color=0,0,255\n" + gauges;
}

TEST_F(PanelFileCommand, DrawsAGaugeInTheBoxItsLineGives) {
  // The vertical speed indicator alone, at its own size, and where it covers its background.
  const fs::path alone = folder / "alone.png";
  // The picture is read straight after this, so a failed run must stop the test.
  ASSERT_EQ(run_bench({"run", native_module("Tarvik_VSI").string(), "--set", "0x301=1", "--frames", "2", "--png",
                       alone.string()})
                .status,
            0);
  const render::GaugeImage own = read_png(alone);
  // The gauge may have transparent margins, so the place to look for on a panel is not the box
  // itself but the part of it that is not transparent.
  const model::Box covered = bounds(own, {0, 0, own.width(), own.height()}, [](render::Rgba pixel) { return pixel.alpha > 0; });
  // Guards the comparisons below: an almost empty picture would make them say little.
  ASSERT_GT(covered.width, 300);

  struct Case {
    std::string place;
    model::Box box;
  };
  const Case cases[] = {
      {"40, 30", {40, 30, own.width(), own.height()}},
      {"40,30,171,169", {40, 30, 171, 169}},
      {"40,30,171", {40, 30, 171, 169}},   // the height keeps the background's aspect
      {"40,30,,169", {40, 30, 171, 169}},  // and the width
      {"100, 50, 400, 200", {100, 50, 400, 200}},
      {"0,0,,,a parameter", {0, 0, own.width(), own.height()}},
  };
  // In the last case the empty width and height leave the gauge at its own size, and the field
  // after them is a parameter, which must not be taken for a number.
  for (const auto& [place, box] : cases) {
    write_panel(blue_window(600, 450, "gauge00=Tarvik_VSI!Tarvik_VSI, " + place + "\n"));
    const CommandResult result = draw();
    ASSERT_EQ(result.status, 0) << place << "\n" << result.err;
    EXPECT_EQ(result.err, "") << place;
    const render::GaugeImage drawn = read_png(picture);
    ASSERT_EQ(drawn.width(), 600) << place;
    ASSERT_EQ(drawn.height(), 450) << place;
    // The window's blue shows through wherever the gauge is transparent, so what is not blue is
    // the gauge.
    const model::Box found = bounds(drawn, {0, 0, 600, 450}, [](render::Rgba pixel) { return pixel != blue; });
    // The two directions scale apart, since a 400 x 200 box stretches unevenly. If the gauge were
    // 342 wide, a box of 171 would give 0.5, and a covered part starting at 10 would be expected
    // at 40 + 10 * 0.5 = 45. The tolerance of 2 pixels takes up rounding and softened edges.
    const double x_scale = static_cast<double>(box.width) / own.width();
    const double y_scale = static_cast<double>(box.height) / own.height();
    EXPECT_NEAR(found.x, box.x + covered.x * x_scale, 2) << place;
    EXPECT_NEAR(found.y, box.y + covered.y * y_scale, 2) << place;
    EXPECT_NEAR(found.width, covered.width * x_scale, 2) << place;
    EXPECT_NEAR(found.height, covered.height * y_scale, 2) << place;
  }

  // A box partly beyond the window's edges shows the part that lies on it,
  // as the whole box shows it at (100, 50): at the gauge's own size exactly,
  // stretched within the rounding of the filter's weights.
  for (const auto& [width, height] : {std::pair{own.width(), own.height()}, std::pair{200, 190}}) {
    const std::string size = ", " + std::to_string(width) + ", " + std::to_string(height) + "\n";
    write_panel(blue_window(600, 450, "gauge00=Tarvik_VSI!Tarvik_VSI, 100, 50" + size));
    ASSERT_EQ(draw().status, 0);
    const render::GaugeImage whole = read_png(picture);
    // The first corner puts the box over the left and bottom edges, the second over the right and
    // top ones. At 200 x 190, for example, they show 100 columns by 150 rows and 100 columns by
    // 130 rows.
    for (const model::Point corner : {model::Point{-100, 300}, model::Point{500, -60}}) {
      const std::string place = std::to_string(corner.x) + ", " + std::to_string(corner.y) + size;
      write_panel(blue_window(600, 450, "gauge00=Tarvik_VSI!Tarvik_VSI, " + place));
      ASSERT_EQ(draw().status, 0) << place;
      const render::GaugeImage drawn = read_png(picture);
      int differing = 0;
      // Only the part of the box inside the window is visited. Each pixel is compared with the
      // same spot of the gauge in the whole picture: for the corner (-100, 300), window pixel (0,
      // 300) is the gauge's (100, 0), found at (200, 50) there.
      for (int y = std::max(0, corner.y); y < std::min(450, corner.y + height); ++y)
        for (int x = std::max(0, corner.x); x < std::min(600, corner.x + width); ++x)
          differing += !near(drawn.pixel(x, y), whole.pixel(x - corner.x + 100, y - corner.y + 50),
                             width == own.width() ? 0 : 1);
      EXPECT_EQ(differing, 0) << place;
    }
  }
}

TEST_F(PanelFileCommand, AModuleInTwoPlacesShowsTheSameInBoth) {
  // The second line writes the names in other letter cases and leaves out the size, so the test
  // also needs names to match in any case and the default size to be 342 x 338.
  write_panel(blue_window(700, 350,
                          "gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 0, 0, 342, 338\n"
                          "gauge01=tarvon_airspeed!TARVON_AIRSPEED, 350, 0\n"));
  const CommandResult result = draw({"--set", "0x3D=65"});
  ASSERT_EQ(result.status, 0) << result.err;
  const render::GaugeImage drawn = read_png(picture);
  int differing = 0;
  // The second copy starts at column 350, so equal pixels lie 350 columns apart; the 8 columns
  // between the two are not looked at.
  for (int y = 0; y < 338; ++y)
    for (int x = 0; x < 342; ++x) differing += drawn.pixel(x, y) != drawn.pixel(350 + x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(PanelFileCommand, TokenSettingsChangeTheCruiseState) {
  write_panel(blue_window(342, 338, "gauge00=Tarvon_Airspeed!Tarvon_Airspeed, 0, 0\n"));
  ASSERT_EQ(draw().status, 0);
  const render::GaugeImage cruising = read_png(picture);
  // Both settings mean the same token, as 61 is 0x3D in decimal, so both ways of writing the
  // number are accepted. Which of the two values wins is not checked, only that the picture
  // changes.
  ASSERT_EQ(draw({"--set", "0x3D=40", "--set", "61=45"}).status, 0);
  const render::GaugeImage slower = read_png(picture);
  int differing = 0;
  for (int y = 0; y < 338; ++y)
    for (int x = 0; x < 342; ++x) differing += cruising.pixel(x, y) != slower.pixel(x, y);
  // The threshold asks for a visible change, such as a moved needle, and not a few stray pixels.
  EXPECT_GT(differing, 100);
  const CommandResult bad = draw({"--set", "0x3D"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--set 0x3D: expected TOKEN=VALUE"), std::string::npos) << bad.err;
}

TEST_F(PanelFileCommand, WhatCannotBeDrawnIsAPlaceholderAndTheRestIsDrawn) {
  // The panel's own folder is searched first: it holds a module under a name
  // whose gauge it does not hold.
  fs::create_symlink(native_module("Tarvik_VSI"), folder / "Tarvon_Airspeed.gau");
  const std::string wild_folder = fs::path(GAUGE_WILD_MODULE).parent_path().string();
  write_panel(blue_window(800, 200,
                          "gauge00=tarvik_vsi!Tarvik_VSI, 0, 0, 200, 200\n"
                          "gauge01=Nowhere!Nowhere, 200, 0, 200, 200\n"
                          "gauge02=Tarvon_Airspeed!Tarvon_Airspeed, 400, 0, 200, 200\n"
                          "gauge03=WildGauge!Wild, 600, 0, 200, 200\n"));
  // Token 0x10 at 1: the wild gauge's needle aborts its worker.
  const CommandResult result = draw({"--gauges", wild_folder, "--set", "0x10=1"});
  ASSERT_EQ(result.status, 0) << result.err;
  for (const std::string& note :
       {panel.string() + ":8: Nowhere!Nowhere: no module Nowhere.gau in " + folder.string() + ", " + native_modules +
            ", " + wild_folder + "; drawn as a placeholder",
        panel.string() + ":9: Tarvon_Airspeed!Tarvon_Airspeed: " + (folder / "Tarvon_Airspeed.gau").string() +
            " holds the gauge 'Tarvik_VSI', not 'Tarvon_Airspeed'; drawn as a placeholder",
        (fs::path(wild_folder) / "WildGauge.gau").string() + ": "})
    EXPECT_NE(result.err.find("gauge-bench: panel: note: " + note), std::string::npos) << note << "\n" << result.err;
  for (const std::string& warning : {panel.string() + ":8: warning: gauge01 Nowhere!Nowhere: module not found",
                                     panel.string() + ":9: warning: gauge02 Tarvon_Airspeed!Tarvon_Airspeed: no such "
                                                      "gauge in the module"})
    EXPECT_NE(result.err.find(warning + "\n"), std::string::npos) << warning << "\n" << result.err;
  // Three notes and two warnings. The module that aborts while drawing gets a note but no layout
  // warning, since its file and its gauge were found.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 5) << result.err;

  const render::GaugeImage drawn = read_png(picture);
  EXPECT_FALSE(is_red(drawn.pixel(1, 100))) << "the vertical speed indicator is drawn";
  EXPECT_NE(drawn.pixel(100, 100), blue);
  // Each box covers columns left to left + 199, so these points lie one pixel in from either side,
  // on the frame. With three boxes, each kind of failure is seen to give a placeholder.
  for (int left : {200, 400, 600}) {
    EXPECT_TRUE(is_red(drawn.pixel(left + 1, 100))) << left;  // the placeholder's frame
    EXPECT_TRUE(is_red(drawn.pixel(left + 198, 100))) << left;
  }
}

// A hand-written panel whose lines carry trailing comments (';' and '//',
// commas in them), one of them on the line of a module not installed.
TEST_F(PanelFileCommand, DrawsAPanelWhoseLinesCarryTrailingComments) {
  // The copy takes the name panel.cfg in the test's folder, so that the messages name that path
  // and modules are searched from there.
  fs::copy_file(fs::path(GAUGE_QUIRKY_PANELS) / "trailing_comments.cfg", panel);
  const CommandResult result = draw();
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string warning = panel.string() + ":13: warning: gauge04 RXP_GNS530!GNS530: module not found\n";
  EXPECT_NE(result.err.find(warning), std::string::npos) << result.err;
  const render::GaugeImage drawn = read_png(picture);
  ASSERT_EQ(drawn.width(), 1660);
  EXPECT_GT(drawn.pixel(176, 192).alpha, 0) << "the airspeed indicator, its line's comment passed over";
  // The placeholder's frame, in the box 290,400 220x160 that the commented line gives.
  EXPECT_TRUE(is_red(drawn.pixel(290, 480)));
  // The box is 220 wide, so column 509 is its last and 511 lies beyond it. A width misread because
  // of the comment would move this edge. Row 480 is halfway down the box, 400 + 80.
  EXPECT_TRUE(is_red(drawn.pixel(290 + 219, 480)));
  EXPECT_FALSE(is_red(drawn.pixel(290 + 221, 480)));
}

TEST_F(PanelFileCommand, WarnsOfLayoutSlipsAfterTheNotesAndStrictFailsOnThem) {
  // The slips are on purpose, the misspelt key included. The first two boxes share the square from
  // 50 to 99, the third starts at 400 in a window 300 wide, and the fourth line's key is not a
  // gauge at all.
  write_panel(blue_window(300, 200,
                          "gauge00=Tarvik_VSI!Tarvik_VSI, 0, 0, 100, 100\n"
                          "gauge01=tarvik_vsi!TARVIK_VSI, 50, 50, 100, 100\n"
                          "gauge02=Tarvik_VSI!Tarvik_VSI, 400, 0, 100, 100\n"
                          "guage03=Tarvik_VSI!Tarvik_VSI, 200, 0, 100, 100\n"));
  const std::vector<std::string> warnings = {
      panel.string() + ":8: warning: gauge01 tarvik_vsi!TARVIK_VSI at 50,50 size 100x100 overlaps gauge00 "
                       "Tarvik_VSI!Tarvik_VSI (line 7) at 0,0 size 100x100",
      panel.string() + ":9: warning: gauge02 Tarvik_VSI!Tarvik_VSI at 400,0 size 100x100 lies wholly outside its "
                       "window (300x200): it is never seen"};
  const std::string note =
      "gauge-bench: panel: note: " + panel.string() + ":10: 'guage03' is not read: probably a misspelt 'gauge03'\n";
  for (const bool strict : {false, true}) {
    // Without this the second pass would find the picture of the first.
    fs::remove(picture);
    const CommandResult result = draw(strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{});
    EXPECT_EQ(result.status, strict ? 1 : 0) << result.err;
    EXPECT_TRUE(fs::exists(picture)) << "the picture is written all the same";
    EXPECT_EQ(result.err, note + warnings[0] + "\n" + warnings[1] + "\n");
  }

  // Layouts that must not warn: a small gauge wholly on a larger one's face (150 to 189 within 0
  // to 199), and a neighbour that starts at column 200, right where the first one ends, so
  // touching edges do not overlap.
  write_panel(blue_window(300, 200,
                          "gauge00=Tarvik_VSI!Tarvik_VSI, 0, 0, 200, 200\n"
                          "gauge01=Tarvik_VSI!Tarvik_VSI, 150, 150, 40, 40 // on the first one's face\n"
                          "gauge02=Tarvik_VSI!Tarvik_VSI, 200, 0, 100, 100\n"));
  const CommandResult clean = draw({"--strict"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
}

TEST_F(PanelFileCommand, FollowsWindowsPathsFromThePanelFolderInAnyLetterCase) {
  const fs::path aircraft = folder / "Tarvik";
  fs::create_directories(aircraft / "panel" / "Art");
  fs::create_directories(aircraft / "Gauges");
  fs::create_symlink(native_module("Tarvik_VSI"), aircraft / "Gauges" / "Tarvik_VSI.gau");
  // The resources folder is linked beside the module under the matching name, as it is in the
  // native modules' folder.
  fs::create_directory_symlink(fs::path(native_module("Tarvik_VSI")).replace_extension(".resources"),
                               aircraft / "Gauges" / "Tarvik_VSI.resources");
  // Each pixel has palette index 1, the same colour as the constant green, so the stretched
  // background can be checked by exact equality.
  gauge::bmp::IndexedBitmap background{60, 40, {{0, 0, 0}, {0, 160, 0}}, std::vector<uint8_t>(60 * 40, 1)};
  gauge::bmp::write_file(aircraft / "panel" / "Art" / "Day.bmp", background);
  const fs::path file = aircraft / "panel" / "panel.cfg";
  std::ofstream(file) << "[Window Titles]\nWindow00=Main\n[Window00]\nfile=art\\DAY.bmp\nsize_mm=600,400\n"
                         "gauge00=..\\gauges\\tarvik_vsi!Tarvik_VSI, 0, 0, 300, 300\n"
                         "gauge01=C:\\Gauges\\Tarvik_VSI!Tarvik_VSI, 300, 0, 300, 300\n";
  // The command gets the folder and not the file, and no --gauges, so the first module can be
  // found only by following its relative path.
  const CommandResult result = run_bench({"panel", (aircraft / "panel").string(), "--png", picture.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string absolute_note = "gauge-bench: panel: note: " + file.string() +
                                    ":7: C:\\Gauges\\Tarvik_VSI: the bench looks a module up only from the panel's "
                                    "folder and the gauges folders";
  EXPECT_NE(result.err.find(absolute_note), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(file.string() + ":7: warning: gauge01 C:\\Gauges\\Tarvik_VSI!Tarvik_VSI: module not found"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 3) << result.err;  // and the placeholder's note
  const render::GaugeImage drawn = read_png(picture);
  // Both gauges end at row 299, so (590, 390) shows the bare background.
  EXPECT_EQ(drawn.pixel(590, 390), green) << "the background from Art";
  EXPECT_NE(drawn.pixel(150, 150), green) << "the vertical speed indicator from Gauges";
  EXPECT_FALSE(is_red(drawn.pixel(150, 150)));
  EXPECT_TRUE(is_red(drawn.pixel(301, 150))) << "a placeholder";
}

TEST_F(PanelFileCommand, FollowsAnAliasToAnotherAircraftsPanelOrSaysWhereItLeadsNowhere) {
  // The aircraft folders lie side by side, because an alias names another aircraft's folder as
  // seen from the one that holds them all.
  fs::create_directories(folder / "Tarvik Base" / "panel");
  fs::create_directories(folder / "Tarvik Floats" / "panel");
  fs::create_directories(folder / "Tarvik Skis" / "panel");
  const fs::path base = folder / "Tarvik Base" / "panel" / "panel.cfg";
  std::ofstream(base) << blue_window(120, 100, "gauge00=Tarvik_VSI!Tarvik_VSI, 0, 0, 100, 100\n");
  const fs::path floats = folder / "Tarvik Floats" / "panel" / "panel.cfg";
  std::ofstream(floats) << "// the base model's panel\n[fltsim]\nalias=tarvik base\\PANEL\n";
  const CommandResult result = draw_file(floats);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "gauge-bench: panel: note: " + floats.string() + ":3: [fltsim] alias=tarvik base\\PANEL: the "
                            "panel is that of " + base.string() + "\n");
  // The width of 120 comes from the base aircraft's window, as the floats' own file has no window.
  EXPECT_EQ(read_png(picture).width(), 120);

  const fs::path skis = folder / "Tarvik Skis" / "panel" / "panel.cfg";
  std::ofstream(skis) << "[fltsim]\nalias=Tarvik Wheels\\panel\n";
  const CommandResult nowhere = draw_file(skis);
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_NE(nowhere.err.find(skis.string() + ":2: [fltsim] alias=Tarvik Wheels\\panel: the file says to use the panel "
                                             "folder of another aircraft, and there is no panel.cfg there"),
            std::string::npos)
      << nowhere.err;

  // This overwrites the base panel, so it has to come after the checks that draw it. The two files
  // now name each other, and following them must end in an error and not go on forever.
  std::ofstream(base) << "[fltsim]\nalias=Tarvik Floats\\panel\n";
  const CommandResult circle = draw_file(floats);
  EXPECT_EQ(circle.status, 2);
  EXPECT_NE(circle.err.find("(do they lead in a circle?)"), std::string::npos) << circle.err;
}

TEST_F(PanelFileCommand, FailsWhenNothingCanBeDrawn) {
  // The only gauge cannot be found. A placeholder is accepted when something else on the panel is
  // drawn; here nothing would be, so the command fails and leaves no picture.
  write_panel("[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=100,100\ngauge00=Nowhere!Nowhere,0,0\n");
  const CommandResult result = draw();
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("Nowhere!Nowhere: no module"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("gauge-bench: panel: nothing in " + panel.string() + " could be drawn"), std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(picture));
  EXPECT_EQ(result.out, "");
}

TEST_F(PanelFileCommand, AnUnreadableLineFailsNamingItsLineAndColumn) {
  write_panel(blue_window(600, 450, "gauge00=Tarvik_VSI!Tarvik_VSI, 10, 20, abc\n"));
  const CommandResult result = draw();
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "gauge-bench: " + panel.string() + ":7:40: expected a number for the gauge's width, found 'abc'\n");
  EXPECT_FALSE(fs::exists(picture));
}

TEST_F(PanelFileCommand, DrawsTheWindowsAskedFor) {
  write_panel(R"([Window Titles]
Window00=Main Panel
Window01=Radio
Window02=Hidden

[Window00]
size_mm=400,300
background_color=0,0,255
ident=MAIN_PANEL
position=7
[Window01]
size_mm=200,100
background_color=0,160,0
position=2
[Window02]
size_mm=100,100
background_color=255,255,255
visible=0
)");
  struct Case {
    std::vector<std::string> arguments;
    int width;
    int height;
  };
  // A hidden window is drawn when it is asked for by number or with all. For all, the width is 400
  // + 200 + 100 and four gaps of 24, which makes 820, and the height follows the tallest window,
  // 300, and comes to 376.
  const Case cases[] = {
      {{}, 400, 300},
      {{"--window", "1"}, 200, 100},
      {{"--window", "02"}, 100, 100},
      {{"--window", "all"}, 24 + 400 + 24 + 200 + 24 + 100 + 24, 24 + 300 + 28 + 24},
      {{"--screen", "800x600"}, 800, 600},
  };
  for (const auto& [arguments, width, height] : cases) {
    const CommandResult result = draw(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const render::GaugeImage drawn = read_png(picture);
    EXPECT_EQ(drawn.width(), width) << arguments.size();
    EXPECT_EQ(drawn.height(), height) << arguments.size();
  }
  // On the screen the main window spans it, the radio takes its share at the
  // top right, and the hidden window is not shown.
  ASSERT_EQ(draw({"--screen", "800x600"}).status, 0);
  const render::GaugeImage screen = read_png(picture);
  // The main window goes from 400 x 300 to 800 x 600, a factor of 2, so the 200 x 100 radio
  // becomes 400 x 200. At the top right it covers columns 400 to 799 and rows 0 to 199, and the
  // points below lie on either side of its edges.
  EXPECT_EQ(screen.pixel(10, 590), blue);
  EXPECT_EQ(screen.pixel(399, 0), blue);
  EXPECT_EQ(screen.pixel(400, 0), green);
  EXPECT_EQ(screen.pixel(799, 199), green);
  EXPECT_EQ(screen.pixel(799, 200), blue);
  // The hidden window is white. Every seventh pixel is enough to hit any white block of 7 x 7 or
  // more.
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 800; x += 7) ASSERT_NE(screen.pixel(x, y), (render::Rgba{255, 255, 255, 255})) << x << ", " << y;

  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--window", "3"}, "has no window 03; its windows are 00 to 02"},
      {{"--window", "first"}, "--window first: expected a window's number"},
      {{"--screen", "800"}, "--screen 800: expected WIDTHxHEIGHT"},
      {{"--screen", "0x600"}, "--screen 0x600: expected WIDTHxHEIGHT"},
      {{"--screen", "800x600", "--window", "1"}, "excludes"},
      {{"--gauges", (folder / "absent").string()}, "not a folder"},
  };
  // The picture is removed before each try, so its absence afterwards shows that the refused
  // command wrote nothing. In the last case one bad gauges folder is enough, although the usual
  // one is given too.
  for (const auto& [arguments, words] : refused) {
    fs::remove(picture);
    const CommandResult result = draw(arguments);
    EXPECT_EQ(result.status, 2) << words;
    EXPECT_NE(result.err.find(words), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(picture)) << words;
  }
}

TEST_F(PanelFileCommand, StretchesTheWindowBackgroundItFindsWhateverItsLetterCase) {
  // 40 x 30: the left half red, the right half pure black.
  gauge::bmp::IndexedBitmap background{40, 30, {{0, 0, 0}, {200, 0, 0}}, std::vector<uint8_t>(40 * 30, 0)};
  // Pixels are stored row by row, 40 to a row; this sets the left 20 of each row to palette entry
  // 1.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) background.pixels[y * 40 + x] = 1;
  // The name is in capitals here while the panel asks for panel.bmp.
  gauge::bmp::write_file(folder / "PANEL.BMP", background);
  struct Case {
    std::string size_mm;
    int width;
    int height;
  };
  // Without a size the window takes the bitmap's own 40 x 30. A width alone keeps the aspect, 80 *
  // 30 / 40 = 60, and both numbers stretch the picture unevenly.
  for (const auto& [size_mm, width, height] :
       {Case{"", 40, 30}, Case{"size_mm=80", 80, 60}, Case{"size_mm=80,30", 80, 30}}) {
    write_panel("[Window Titles]\nWindow00=Main\n[Window00]\nfile=panel.bmp\n" + size_mm + "\n");
    const CommandResult result = draw();
    ASSERT_EQ(result.status, 0) << result.err;
    const render::GaugeImage drawn = read_png(picture);
    EXPECT_EQ(drawn.width(), width) << size_mm;
    EXPECT_EQ(drawn.height(), height) << size_mm;
    // The two points lie near opposite corners, well away from the middle where stretching may mix
    // the colours.
    EXPECT_EQ(drawn.pixel(2, 2), (render::Rgba{200, 0, 0, 255})) << size_mm;
    EXPECT_EQ(drawn.pixel(width - 3, height - 3).alpha, 0) << size_mm << ": pure black is transparent";
  }
  // The size alone would be enough to lay out a window, but a background that the file names and
  // that cannot be found is still an error.
  write_panel("[Window Titles]\nWindow00=Main\n[Window00]\nfile=other.bmp\nsize_mm=50,50\n");
  const CommandResult missing = draw();
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("window 00 'Main': no background other.bmp in " + folder.string()), std::string::npos)
      << missing.err;
}

TEST(AircraftPanels, DrawEveryGaugeTheyPlaceWithNothingToNote) {
  const fs::path out = fs::temp_directory_path() / ("aircraft-panel-" + std::to_string(getpid()) + ".png");
  const std::string native_modules = native_module("Tarvik_VSI").parent_path().string();
  for (const char* folder : {"panel", "panel.wheeled"}) {
    const fs::path panel = fs::path(GAUGE_AIRCRAFT_FOLDER) / folder / "panel.cfg";
    for (const char* window : {"0", "all"}) {
      // With --strict a layout warning would give status 1, and the empty standard error rules out
      // notes as well, so no gauge of these panels may end up as a placeholder.
      const CommandResult result =
          run_bench({"panel", panel.string(), "--gauges", native_modules, "--window", window, "--png", out.string(),
                     "--strict"});
      EXPECT_EQ(result.status, 0) << folder << " " << window;
      EXPECT_EQ(result.err, "") << folder << " " << window;
    }
    // This run is without --strict, and only its status is checked.
    const CommandResult screen = run_bench(
        {"panel", panel.string(), "--gauges", native_modules, "--screen", "1600x1200", "--png", out.string()});
    EXPECT_EQ(screen.status, 0) << screen.err;
  }
  // The checks above are all EXPECT, so a failure does not skip the remaining combinations or this
  // removal.
  fs::remove(out);
}

}  // namespace panel_file_command_test
}  // namespace bench::testing
