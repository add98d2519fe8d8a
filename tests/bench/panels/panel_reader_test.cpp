// Reading panel files: what a well-formed file becomes, the quirks of real
// files (read, or passed over with a note), and for each malformed line the
// error with its line and column.
#include "panels/panel_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench::panels {
namespace panel_reader_test {

// A file whose one window, Window00, holds `lines` from line 5 on.
std::string one_window(std::string_view lines) {
  return "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\n" + std::string(lines);
}

// Reads `lines` as the body of Window00 and returns a copy of the window, as the PanelFile dies
// here. The count is checked with EXPECT because gtest's ASSERT needs a function returning void;
// the empty PanelWindow keeps front() from being called on an empty vector.
PanelWindow only_window(std::string_view lines) {
  const PanelFile panel = read_panel(one_window(lines), "panel.cfg");
  EXPECT_EQ(panel.windows.size(), 1u) << lines;
  return panel.windows.empty() ? PanelWindow{} : panel.windows.front();
}

// The notes that hold every one of `words`.
std::vector<std::string> notes_with(const PanelFile& panel, std::initializer_list<std::string_view> words) {
  std::vector<std::string> found;
  // A note is kept if every word occurs somewhere in it, in any order but in exactly this letter
  // case. A test that expects one note therefore checks size() == 1, which also catches a note
  // given twice.
  std::copy_if(panel.notes.begin(), panel.notes.end(), std::back_inserter(found), [&](const std::string& note) {
    return std::all_of(words.begin(), words.end(),
                       [&](std::string_view word) { return note.find(word) != std::string::npos; });
  });
  return found;
}

// One note to a line, for the failure messages: a count that is off says little without the notes
// themselves.
std::string all_notes(const PanelFile& panel) {
  std::string text;
  for (const std::string& note : panel.notes) text += note + "\n";
  return text;
}

TEST(PanelReader, ReadsEveryWindowAndItsGaugesAsTheFileGivesThem) {
  const PanelFile panel = read_panel(R"(// Main panel and display of the aircraft
[Window Titles]
Window00=Main Panel
window01 = Display

[WINDOW00]
FILE=panel_background.bmp
File_1024 = panel_background_1024.bmp
size_mm=1600,700
position=7
ident=MAIN_PANEL
gauge00=Tarvon_Airspeed!Tarvon_Airspeed,  40, 60, 256, 253
gauge01=Tarvik_FuelQTY!Tarvik_FuelQTY, 900,60,171        // keeps its aspect
Gauge02 = Tarvik_FuelQTY ! Tarvik_FuelQTY , 1100 , 60 , , , rear

[Window01]
background_color=10,20,30
size_mm=800
visible=0
position=2
ident=10050
window_pos=0.5,0.25
window_size=0.4
window_size_ratio=1.5
gauge00=Pelmora_MDbckgrnd!Pelmora_MDbckgrnd,0,0
)",
                                     "panel.cfg");
  // The window's line is that of its section (6), not of its title (3). Each gauge gives number,
  // line, module, gauge, x, y, width, height and parameter. gauge01 stops after its width, so its
  // height is nullopt; Gauge02 leaves both fields empty between commas, yet "rear" still lands in
  // the parameter.
  const PanelWindow main{
      .number = 0,
      .title = "Main Panel",
      .line = 6,
      .file = "panel_background.bmp",
      .file_1024 = "panel_background_1024.bmp",
      .size_mm = DesignSize{1600, 700},
      .ident = "MAIN_PANEL",
      .position = 7,
      .gauges = {{0, 12, "Tarvon_Airspeed", "Tarvon_Airspeed", 40, 60, 256, 253, ""},
                 {1, 13, "Tarvik_FuelQTY", "Tarvik_FuelQTY", 900, 60, 171, std::nullopt, ""},
                 {2, 14, "Tarvik_FuelQTY", "Tarvik_FuelQTY", 1100, 60, std::nullopt, std::nullopt, "rear"}}};
  // A pair with only its first number, such as size_mm=800 or window_size=0.4, keeps the second as
  // nullopt rather than 0 or a copy of the first. A numeric ident stays text: "10050".
  const PanelWindow display{.number = 1,
                            .title = "Display",
                            .line = 16,
                            .size_mm = DesignSize{800, std::nullopt},
                            .background_color = Colour{10, 20, 30},
                            .visible = false,
                            .ident = "10050",
                            .position = 2,
                            .window_pos = ScreenFractions{0.5, 0.25},
                            .window_size = ScreenFractions{0.4, std::nullopt},
                            .window_size_ratio = 1.5,
                            .gauges = {{0, 25, "Pelmora_MDbckgrnd", "Pelmora_MDbckgrnd", 0, 0}}};
  // Must stop the test on a wrong count, since the next lines index both windows.
  ASSERT_EQ(panel.windows.size(), 2u);
  EXPECT_EQ(panel.windows[0], main);
  EXPECT_EQ(panel.windows[1], display);
  EXPECT_EQ(panel.notes, std::vector<std::string>{}) << all_notes(panel);
  // Compared as a pointer: main_window() points into panel.windows, so its result is good only
  // while the panel lives and its windows are not moved.
  EXPECT_EQ(panel.main_window(), &panel.windows[0]);
}

TEST(PanelReader, WithoutKeysAWindowHasTheDefaults) {
  const PanelWindow window = only_window("");
  // The expected window takes its other fields from PanelWindow's own defaults, so this comparison
  // would still hold if a default changed. The four checks after it pin the values themselves.
  EXPECT_EQ(window, (PanelWindow{.number = 0, .title = "Main Panel", .line = 4}));
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(window.position, 0);
  EXPECT_EQ(window.window_size_ratio, 1.0);
  EXPECT_FALSE(window.size_mm);
}

// After Module!Gauge the commas alone decide what a field is: x, y, width, height, then the
// parameter.
TEST(PanelReader, ReadsGaugeLinesByPositionOfTheirFields) {
  struct Case {
    std::string_view line;
    GaugePlace place;  // number and line left 0: set below
  };
  // An empty width or height counts as not given: "1,2,,40" has a height of 40 and no width.
  // Everything after the fifth comma is one parameter, so "a, b ,c" keeps its commas and inner
  // spaces and loses only those around it. "x;y" is kept whole, while in "x ; y, z" the space
  // before ';' starts a comment and leaves "x". The last row takes the limits themselves: -8192
  // and 8192 for a coordinate, 1 and 8192 for a size.
  const Case cases[] = {
      {"gauge00=A!B,1,2", {.module = "A", .gauge = "B", .x = 1, .y = 2}},
      {"gauge00=A!B, -3, +4", {.module = "A", .gauge = "B", .x = -3, .y = 4}},
      {"gauge00=A!B,1,2,30", {.module = "A", .gauge = "B", .x = 1, .y = 2, .width = 30}},
      {"gauge00=A!B,1,2,,40", {.module = "A", .gauge = "B", .x = 1, .y = 2, .height = 40}},
      {"gauge00=A!B,1,2,30,40", {.module = "A", .gauge = "B", .x = 1, .y = 2, .width = 30, .height = 40}},
      {"gauge00=A!B,1,2,30,", {.module = "A", .gauge = "B", .x = 1, .y = 2, .width = 30}},
      {"gauge00=A!B,1,2,30,40,7",
       {.module = "A", .gauge = "B", .x = 1, .y = 2, .width = 30, .height = 40, .parameter = "7"}},
      {"gauge00=A!B,0,0,,,param", {.module = "A", .gauge = "B", .parameter = "param"}},
      {"gauge00=A!B,0,0,,,a, b ,c", {.module = "A", .gauge = "B", .parameter = "a, b ,c"}},
      {"gauge00=A!B,0,0,,,x;y", {.module = "A", .gauge = "B", .parameter = "x;y"}},
      // A trailing comment, commas and all, ends the value before it.
      {"gauge00=RXP_GNS530!GNS530, 290,290,220,160  ; RealityXP, not installed yet",
       {.module = "RXP_GNS530", .gauge = "GNS530", .x = 290, .y = 290, .width = 220, .height = 160}},
      {"gauge00=A!B,1,2\t;a tab before it", {.module = "A", .gauge = "B", .x = 1, .y = 2}},
      {"gauge00=A!B,0,0,,,x ; y, z", {.module = "A", .gauge = "B", .parameter = "x"}},
      {"gauge00=A!B,1,2 // old; ; new", {.module = "A", .gauge = "B", .x = 1, .y = 2}},
      {"gauge00=My Module!My Gauge , 5 , 6", {.module = "My Module", .gauge = "My Gauge", .x = 5, .y = 6}},
      {"\tgauge00\t=\tA!B\t,\t5,6\t", {.module = "A", .gauge = "B", .x = 5, .y = 6}},
      {"gauge00=A!B,1,2 // the B gauge", {.module = "A", .gauge = "B", .x = 1, .y = 2}},
      {"gauge00=A!B,1,2,30,40,  p  ",
       {.module = "A", .gauge = "B", .x = 1, .y = 2, .width = 30, .height = 40, .parameter = "p"}},
      {"GAUGE00=A!B,1,2", {.module = "A", .gauge = "B", .x = 1, .y = 2}},
      {"gauge00=A!B,-8192,8192,8192,1",
       {.module = "A", .gauge = "B", .x = -8192, .y = 8192, .width = 8192, .height = 1}},
  };
  for (const auto& [line, expected] : cases) {
    const PanelWindow window = only_window(line);
    ASSERT_EQ(window.gauges.size(), 1u) << line;
    GaugePlace place = expected;
    place.line = 5;
    EXPECT_EQ(window.gauges[0], place) << line;
  }
}

TEST(PanelReader, ReadsWindowKeysInAnyLetterCaseAndSpacing) {
  struct Case {
    std::string_view line;
    PanelWindow window;  // title and line as only_window gives them
  };
  const PanelWindow defaults{.number = 0, .title = "Main Panel", .line = 4};
  // Builds an expected window from the defaults plus one change. Comparing whole windows then also
  // fails a key that sets a field besides its own.
  const auto with = [&](auto change) {
    PanelWindow window = defaults;
    change(window);
    return window;
  };
  // Letter case is ignored in keys but kept in values: "Panel.BMP" and "main_panel" come back as
  // written. An empty file= is accepted and leaves the default, unlike an empty size_mm= or
  // visible=, which are errors.
  const Case cases[] = {
      {"file=Panel.BMP   ", with([](auto& w) { w.file = "Panel.BMP"; })},
      {"file=", defaults},
      {"size_mm = 1024", with([](auto& w) {
         w.size_mm = DesignSize{1024, std::nullopt};
       })},
      {"SIZE_MM=1024,768", with([](auto& w) {
         w.size_mm = DesignSize{1024, 768};
       })},
      {"size_mm=1024, ", with([](auto& w) {
         // A comma with only a space after it gives no height, the same as no comma at all.
         w.size_mm = DesignSize{1024, std::nullopt};
       })},
      {"background_color=0,0,255", with([](auto& w) {
         // 0 and 255 are the ends of the range a colour part may take; 256 is refused in the table
         // of errors below.
         w.background_color = Colour{0, 0, 255};
       })},
      {"visible=0", with([](auto& w) { w.visible = false; })},
      {"Ident=main_panel", with([](auto& w) { w.ident = "main_panel"; })},
      {"ident=10000", with([](auto& w) { w.ident = "10000"; })},
      {"position=8", with([](auto& w) { w.position = 8; })},
      {"window_pos=0.0,0.65", with([](auto& w) {
         w.window_pos = ScreenFractions{0.0, 0.65};
       })},
      {"window_pos=.25", with([](auto& w) {
         // A fraction may start with its decimal point, and the second number may be left out.
         w.window_pos = ScreenFractions{0.25, std::nullopt};
       })},
      {"window_size=1,0.5", with([](auto& w) {
         // 1 is the largest fraction allowed. Unlike window_pos, window_size refuses 0.
         w.window_size = ScreenFractions{1.0, 0.5};
       })},
      {"window_size_ratio=0.75", with([](auto& w) { w.window_size_ratio = 0.75; })},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(only_window(line), expected) << line;
  // The ident keeps its lower case as read, so is_main_panel() has to compare without regard to
  // case.
  EXPECT_TRUE(only_window("Ident=main_panel").is_main_panel());
}

TEST(PanelReader, ReadsTheQuirksOfRealFiles) {
  // A banner, a BOM, CR LF line ends, ';' comment lines, trailing spaces and
  // tabs, a key before any section, sections and keys of features the bench
  // does not have.
  const std::string text =
      "\xEF\xBB\xBF//////////////////////////////////////////////\r\n"
      "// Panel for the Tarvik   (c) nobody\r\n"
      "//////////////////////////////////////////////\r\n"
      "version=2\r\n"
      "; an INI comment\r\n"
      "[Window Titles]\r\n"
      "Window00=Main Panel   \t\r\n"
      "\r\n"
      "[Window00]\r\n"
      "file=panel.bmp  // the day bitmap\r\n"
      "nomenu=1\r\n"
      "zorder=3\r\n"
      "gauge00=Tarvik_VSI!Tarvik_VSI, 10, 20  \r\n"
      "\r\n"
      "[Vcockpit01]\r\n"
      "file=$vc01\r\n"
      "size_mm=abc\r\n"
      "texture00=$vc01\r\n"
      "\r\n"
      "[Views]\r\n"
      "VIEW_FORWARD_DIR=10.0, 0.0, 0.0\r\n"
      "[Color]\r\n"
      "Day=255,255,255\r\n";
  // The BOM stands before the first banner line and is no part of its text; otherwise that line
  // would not start with "//" and would be refused as neither key nor section.
  const PanelFile panel = read_panel(text, "panel.cfg");
  ASSERT_EQ(panel.windows.size(), 1u);
  EXPECT_EQ(panel.windows[0].title, "Main Panel");
  EXPECT_EQ(panel.windows[0].file, "panel.bmp");
  ASSERT_EQ(panel.windows[0].gauges.size(), 1u);
  // The line ends in two spaces and CR LF after the 20; any of them left in the value would spoil
  // the last number.
  EXPECT_EQ(panel.windows[0].gauges[0].y, 20);
  // A key before the first section, unused keys and unused sections are each noted with their
  // line, and none of them stops the reading.
  for (std::string_view note :
       {"panel.cfg:4: 'version' stands before any section", "panel.cfg:11: key 'nomenu' is not used",
        "panel.cfg:12: key 'zorder' is not used", "panel.cfg:15: section [Vcockpit01] is not used",
        "panel.cfg:20: section [Views] is not used", "panel.cfg:22: section [Color] is not used"})
    EXPECT_EQ(notes_with(panel, {note}).size(), 1u) << note << "\n" << all_notes(panel);
  // Exactly six: an unused section gets one note for itself and none for its keys. Its values are
  // not read either, as size_mm=abc in [Vcockpit01] would be an error in a window's section.
  EXPECT_EQ(panel.notes.size(), 6u) << all_notes(panel);
}

TEST(PanelReader, ATrailingCommentEndsTheValueOnEveryKindOfLine) {
  // Comments follow a section heading, a title, a pair of numbers and a name, the last after a
  // tab. Only a space or tab before the ';' makes it a comment, which is what keeps "GPS;Radio"
  // whole.
  const PanelFile panel = read_panel(
      "[Window Titles]   ; the windows\r\n"
      "Window00=Main Panel ; spans the screen\r\n"
      "Window01=GPS;Radio\r\n"
      "[Window00] ; main\r\n"
      "size_mm=100,50 ; as the bitmap will be\r\n"
      "ident=MAIN_PANEL\t;a tab before it\r\n"
      "[Window01]\r\n"
      "size_mm=10,10\r\n",
      "panel.cfg");
  ASSERT_EQ(panel.windows.size(), 2u);
  EXPECT_EQ(panel.windows[0].title, "Main Panel");
  EXPECT_EQ(panel.windows[0].size_mm, (DesignSize{100, 50}));
  EXPECT_EQ(panel.windows[0].ident, "MAIN_PANEL");
  EXPECT_EQ(panel.windows[1].title, "GPS;Radio");  // no space before it: part of the title
  // A comment is dropped without a note, and so must not show up as an unused key or as text after
  // a section.
  EXPECT_EQ(panel.notes, std::vector<std::string>{}) << all_notes(panel);
}

TEST(PanelReader, NamesAKeyTheBenchDoesNotUseOnceWhereverItStands) {
  const PanelFile panel = read_panel(
      "[Window Titles]\nWindow00=A\nWindow01=B\n[Window00]\nnomenu=1\nNOMENU=1\n[Window01]\nnomenu=0\n", "p.cfg");
  EXPECT_EQ(notes_with(panel, {"nomenu"}), std::vector<std::string>{"p.cfg:5: key 'nomenu' is not used by the bench"})
      << all_notes(panel);
}

TEST(PanelReader, StopsEachNumberingAtItsFirstGapAndNotesWhatItPassesOver) {
  // Window02 and gauge02 are left out, so each numbering ends at 01 although an 03 follows.
  const PanelFile panel = read_panel(R"([Window Titles]
Window00=Main
Window01=Radio
Window03=GPS

[Window00]
gauge00=A!A,0,0
gauge01=B!B,0,0
gauge03=D!D,0,0
[Window01]
size_mm=100
[Window03]
size_mm=100
)",
                                     "panel.cfg");
  ASSERT_EQ(panel.windows.size(), 2u);
  EXPECT_EQ(panel.windows[1].title, "Radio");
  ASSERT_EQ(panel.windows[0].gauges.size(), 2u);
  EXPECT_EQ(panel.windows[0].gauges[1].module, "B");
  EXPECT_EQ(notes_with(panel, {"panel.cfg:4: Window03 is not read", "no Window02"}).size(), 1u) << all_notes(panel);
  EXPECT_EQ(notes_with(panel, {"panel.cfg:12: section [Window03] is not read"}).size(), 1u) << all_notes(panel);
  EXPECT_EQ(notes_with(panel, {"panel.cfg:9: gauge03 of [Window00] is not read", "no gauge02"}).size(), 1u)
      << all_notes(panel);
  // The third note is for gauge03. The size_mm key inside the unread [Window03] adds none.
  EXPECT_EQ(panel.notes.size(), 3u) << all_notes(panel);
}

TEST(PanelReader, ReadsTheFirstOfRepeatedKeysSectionsAndNumbers) {
  // Numbers are compared by value, not by their digits: window0 repeats Window00, and gauge1
  // repeats gauge01. The gauges also stand out of order, 01 before 00, to show that the file's
  // order does not decide theirs.
  const PanelFile panel = read_panel(R"([Window Titles]
Window00=Main
window0=Other
[Window00]
file=first.bmp
FILE=second.bmp
gauge01=B!B,0,0
gauge00=A!A,0,0
gauge1=C!C,0,0
[window00]
file=third.bmp
)",
                                     "panel.cfg");
  ASSERT_EQ(panel.windows.size(), 1u);
  const PanelWindow& window = panel.windows[0];
  EXPECT_EQ(window.title, "Main");
  EXPECT_EQ(window.file, "first.bmp");
  ASSERT_EQ(window.gauges.size(), 2u);
  EXPECT_EQ(window.gauges[0].module, "A");  // in the order of their numbers
  EXPECT_EQ(window.gauges[1].module, "B");
  for (std::string_view note : {"panel.cfg:3: 'window0' numbers window 00 again (first at line 2)",
                                "panel.cfg:6: 'FILE' is given again in [Window00] (first at line 5)",
                                "panel.cfg:9: 'gauge1' numbers gauge01 of [Window00] again (first at line 7)",
                                "panel.cfg:10: section [window00] is given again (first at line 4)"})
    EXPECT_EQ(notes_with(panel, {note}).size(), 1u) << note << "\n" << all_notes(panel);
  // The repeated section is passed over whole: file=third.bmp neither replaces first.bmp nor gets
  // a note of its own.
  EXPECT_EQ(panel.notes.size(), 4u) << all_notes(panel);
}

TEST(PanelReader, KeepsTheRepeatedGaugeNumbersForTheWarnings) {
  const PanelWindow window = only_window("gauge00=A!A,0,0\ngauge01=B!B,0,0\ngauge1=C!C,0,0\ngauge001=D!D,0,0\n");
  EXPECT_EQ(window.repeated_gauges, (std::vector<RepeatedGauge>{{1, 7, 6}, {1, 8, 6}}));
}

TEST(PanelReader, ReadsWindowsPathsRelativeToThePanelFolderAndNotesAbsoluteOnes) {
  struct Case {
    std::string_view line;
    std::string file;       // file= as read
    std::string module;     // gauge00's module as read
    std::string_view name;  // its name without folders
    std::string_view note;  // empty: none
  };
  // Relative paths keep their slashes and ".." as written. The two absolute ones differ: a file
  // with a drive letter is noted and left empty, while a module starting with a backslash is noted
  // but keeps its full path.
  const Case cases[] = {
      {"file=Art\\Panel.bmp", "Art\\Panel.bmp", "", "", ""},
      {"file=..\\Shared\\Panel.bmp", "..\\Shared\\Panel.bmp", "", "", ""},
      {"file=art/panel.bmp", "art/panel.bmp", "", "", ""},
      {"file=C:\\Panels\\Panel.bmp", "", "", "", "panel.cfg:5: file=C:\\Panels\\Panel.bmp is not read"},
      {"gauge00=..\\Gauges\\Tarvik_VSI!Tarvik_VSI, 1, 2", "", "..\\Gauges\\Tarvik_VSI", "Tarvik_VSI", ""},
      {"gauge00=Vendor\\GPS!Main, 1, 2", "", "Vendor\\GPS", "GPS", ""},
      {"gauge00=\\Gauges\\GPS!Main, 1, 2", "", "\\Gauges\\GPS", "GPS",
       "panel.cfg:5: \\Gauges\\GPS: the bench looks a module up only from the panel's folder"},
  };
  for (const Case& c : cases) {
    const PanelFile panel = read_panel(one_window(c.line), "panel.cfg");
    ASSERT_EQ(panel.windows.size(), 1u) << c.line;
    const PanelWindow& window = panel.windows[0];
    EXPECT_EQ(window.file, c.file) << c.line;
    // A row without a gauge expects "", so one table can hold both the file= and the gauge rows.
    EXPECT_EQ(window.gauges.empty() ? "" : window.gauges[0].module, c.module) << c.line;
    EXPECT_EQ(window.gauges.empty() ? "" : window.gauges[0].module_name(), c.name) << c.line;
    // An empty note stands for no notes at all, not just for none that was looked for.
    if (c.note.empty()) {
      EXPECT_TRUE(panel.notes.empty()) << c.line << "\n" << all_notes(panel);
    } else {
      EXPECT_EQ(notes_with(panel, {c.note}).size(), 1u) << c.line << "\n" << all_notes(panel);
    }
  }
}

TEST(PanelReader, SaysWhatANearMissOfAKnownKeyOrSectionProbablyMeant) {
  // Near misses stand among keys, numbered keys and sections. nomenu and [Vcockpit01] resemble
  // nothing known, so they get the plain "not used" note.
  const PanelFile panel = read_panel(R"([Window Titles]
Window00=Main
Windw01=Radio
[Window00]
guage00=A!A,0,0
gauge01=B!B,0,0
gaueg02=C!C,0,0
sizemm=100,100
postion=3
nomenu=1
[Windw01]
size_mm=100
[Window Title]
Window01=Radio
[Vcockpit01]
file=$vc
)",
                                     "panel.cfg");
  // The guess is only told, never acted on: 'guage00' is not read as gauge00. A numbered name
  // keeps its number in the guess, so 'gaueg02' suggests 'gauge02'.
  for (std::string_view note : {"panel.cfg:3: 'Windw01' is not read: probably a misspelt 'window01'",
                                "panel.cfg:5: 'guage00' is not read: probably a misspelt 'gauge00'",
                                "panel.cfg:7: 'gaueg02' is not read: probably a misspelt 'gauge02'",
                                "panel.cfg:8: 'sizemm' is not read: probably a misspelt 'size_mm'",
                                "panel.cfg:9: 'postion' is not read: probably a misspelt 'position'",
                                "panel.cfg:10: key 'nomenu' is not used by the bench",
                                "panel.cfg:11: section [Windw01] is not read: probably a misspelt [Window01]",
                                "panel.cfg:13: section [Window Title] is not read: probably a misspelt [Window Titles]",
                                "panel.cfg:15: section [Vcockpit01] is not used by the bench"})
    EXPECT_EQ(notes_with(panel, {note}).size(), 1u) << note << "\n" << all_notes(panel);
  // Nine notes are listed above. The tenth is for gauge01: with guage00 unread there is no
  // gauge00, so the numbering ends before it starts.
  EXPECT_EQ(panel.notes.size(), 10u) << all_notes(panel);  // and gauge01 after the gap
}

TEST(PanelReader, ReadsAnAliasToAnotherAircraftsPanel) {
  const PanelFile panel = read_panel("// uses the base model's panel\n[fltsim]\nalias=Tarvik Base\\panel\n", "p.cfg");
  EXPECT_EQ(panel.alias, "Tarvik Base\\panel");
  EXPECT_EQ(panel.alias_line, 3);
  // An alias alone makes a complete file: neither the missing titles nor the missing windows are
  // noted.
  EXPECT_TRUE(panel.windows.empty());
  EXPECT_TRUE(panel.notes.empty()) << all_notes(panel);
}

TEST(PanelReader, ShowsWindows1252TitlesAsUtf8InMessages) {
  struct Case {
    std::string_view title;
    std::string_view shown;
  };
  // A title that is valid UTF-8 as a whole is left alone; otherwise every byte is taken as
  // Windows-1252. In the last row C3 A9 would be one letter in UTF-8, but the lone C3 after it
  // makes the title invalid, so three letters come out. A hex escape swallows any hex digits after
  // it, so a row needs another character there, such as the space after \x96.
  const Case cases[] = {
      {"Main \x96 Day", "Main \u2013 Day"},                 // an en dash in 1252
      {"Caf\xE9 \x80 \x93Quoted\x94", "Caf\u00E9 \u20AC \u201CQuoted\u201D"},
      {"Caf\u00E9", "Caf\u00E9"},                           // already UTF-8
      {"Bell\x07\x81", "Bell\\x07\\x81"},                   // control characters stay escaped
      {"\xC3\xA9\xC3", "\u00C3\u00A9\u00C3"},                // not UTF-8 after all: each byte in 1252
  };
  for (const Case& c : cases) EXPECT_EQ(printable_title(c.title), c.shown) << printable(c.title);
  // The title is 51 bytes long, and only its first 40 characters are shown before the dots.
  EXPECT_EQ(printable_title(std::string(50, 'x') + "\xE9"), std::string(40, 'x') + "...");
  // The same conversion has to reach the notes: byte 96 in the file appears as a UTF-8 en dash in
  // the message.
  const PanelFile panel = read_panel("[Window Titles]\nWindow00=Haupt\x96Tafel\n", "p.cfg");
  EXPECT_EQ(notes_with(panel, {"window 00 'Haupt\u2013Tafel' has no section"}).size(), 1u) << all_notes(panel);
}

TEST(PanelReader, KnowsTheMainWindowByItsIdentOrElseTakesTheFirst) {
  // The window with the ident is the second one, so simply taking the first would fail here.
  const PanelFile with_ident = read_panel(
      "[Window Titles]\nWindow00=GPS\nWindow01=Main\n[Window00]\nident=225\n[Window01]\nident=MAIN_PANEL\n", "p.cfg");
  ASSERT_NE(with_ident.main_window(), nullptr);
  EXPECT_EQ(with_ident.main_window()->title, "Main");
  const PanelFile without = read_panel("[Window Titles]\nWindow00=GPS\nWindow01=Main\n[Window00]\n[Window01]\n", "p");
  ASSERT_NE(without.main_window(), nullptr);
  EXPECT_EQ(without.main_window()->title, "GPS");
  // With no windows there is no first one to fall back on, so callers must be ready for nullptr.
  EXPECT_EQ(read_panel("", "p").main_window(), nullptr);
  // Both calls point to the same element of the panel's windows. Number 2 is one past the last
  // window and gives nullptr.
  EXPECT_EQ(with_ident.window(1), with_ident.main_window());
  EXPECT_EQ(with_ident.window(2), nullptr);
}

TEST(PanelReader, ATitledWindowWithoutItsSectionIsNoted) {
  const PanelFile panel = read_panel("[Window Titles]\nWindow00=Main\n", "panel.cfg");
  ASSERT_EQ(panel.windows.size(), 1u);
  EXPECT_EQ(panel.windows[0].line, 0);
  EXPECT_EQ(panel.notes, std::vector<std::string>{"panel.cfg:2: window 00 'Main' has no section [Window00]"});
}

TEST(PanelReader, NamesTheLineColumnAndWhatWasExpectedOfEveryUnreadableLine) {
  // Lines and columns both count from 1.
  struct Case {
    std::string_view lines;  // from line 5 of a file with Window00
    int line;
    int column;
    std::string_view problem;
  };
  // A column points at the first character of the refused text, or one past the end where
  // something is missing: "gauge00=A!B, 10" has 15 characters, so its missing y is at 16. A number
  // too large to hold is reported as out of range, not as no number. The gauge03 row has no
  // gauge00 before it, yet its bad width still throws: a gauge beyond a gap has to be well formed
  // too.
  const Case cases[] = {
      {"gauge00=A!B, 10, 20, abc", 5, 22, "expected a number for the gauge's width, found 'abc'"},
      {"gauge00=A!B, 10, 20, 30, x", 5, 26, "expected a number for the gauge's height, found 'x'"},
      {"gauge00=A!B, 10", 5, 16, "expected a number for the gauge's y, found nothing"},
      {"gauge00=A!B", 5, 12, "expected a number for the gauge's x, found nothing"},
      {"gauge00=A!B,,5", 5, 13, "expected a number for the gauge's x, found nothing"},
      {"gauge00=", 5, 9, "expected 'Module!Gauge', found nothing"},
      {"gauge00=AB, 10, 20", 5, 9, "expected 'Module!Gauge', found 'AB'"},
      {"gauge00= !B,1,2", 5, 10, "expected a module's name before '!', found nothing"},
      {"gauge00=A! ,1,2", 5, 11, "expected a gauge's name after '!', found nothing"},
      {"gauge00=A!B,1.5,2", 5, 13, "expected a whole number for the gauge's x, found '1.5'"},
      {"gauge00=A!B,1,2,0", 5, 17, "expected the gauge's width from 1 to 8192, found '0'"},
      {"gauge00=A!B,1,2,-5", 5, 17, "expected the gauge's width from 1 to 8192, found '-5'"},
      {"gauge00=A!B,1,2,10,9000", 5, 20, "expected the gauge's height from 1 to 8192, found '9000'"},
      {"gauge00=A!B,99999999999999999999,2", 5, 13,
       "expected the gauge's x from -8192 to 8192, found '99999999999999999999'"},
      {"gauge00=A!B,1,--2", 5, 15, "expected a number for the gauge's y, found '--2'"},
      {"gauge00=A!B,1,2,\xFF", 5, 17, "expected a number for the gauge's width, found '\\xFF'"},
      {"\n\ngauge03=A!B, 10, 20, 1e3", 7, 22, "expected a whole number for the gauge's width, found '1e3'"},
      {"size_mm=abc", 5, 9, "expected a number for size_mm's width, found 'abc'"},
      {"size_mm=", 5, 9, "expected a number for size_mm's width, found nothing"},
      {"size_mm=100,200,300", 5, 17, "expected nothing after size_mm's height, found '300'"},
      {"size_mm=0", 5, 9, "expected size_mm's width from 1 to 8192, found '0'"},
      {"background_color=10,20", 5, 23, "expected a number for the background colour's blue, found nothing"},
      {"background_color=10,20,256", 5, 24, "expected the background colour's blue from 0 to 255, found '256'"},
      {"background_color=10,20,30,40", 5, 27, "expected nothing after the background colour's blue, found '40'"},
      {"visible=yes", 5, 9, "expected 0 or 1 for visible, found 'yes'"},
      {"visible=", 5, 9, "expected 0 or 1 for visible, found nothing"},
      {"position=9", 5, 10, "expected position from 0 to 8, found '9'"},
      {"ident=MAIN PANEL", 5, 7, "expected a number or a name (such as MAIN_PANEL) for ident, found 'MAIN PANEL'"},
      {"ident=1st", 5, 7, "expected a number or a name (such as MAIN_PANEL) for ident, found '1st'"},
      {"window_pos=1.5,0", 5, 12, "expected window_pos's first number from 0 to 1, found '1.5'"},
      {"window_pos=0.5,x", 5, 16, "expected a number for window_pos's second number, found 'x'"},
      {"window_size=0", 5, 13, "expected window_size's first number above 0, up to 1, found '0'"},
      {"window_size=1,1,1", 5, 17, "expected nothing after window_size's second number, found '1'"},
      {"window_size_ratio=-1", 5, 19, "expected window_size_ratio above 0, up to 10, found '-1'"},
      {"window_size_ratio=nan", 5, 19, "expected a number for window_size_ratio, found 'nan'"},
      {"this line has no equals sign", 5, 1,
       "expected 'key=value' or a [section], found 'this line has no equals sign'"},
      {"  =5", 5, 3, "expected a key before '=', found nothing"},
      {"[Window01", 5, 10, "expected ']' to end the section's name, found nothing"},
      {"[Window01] x", 5, 12, "expected nothing after the section's name, found 'x'"},
      {"gauge00=A!B, 10, 20, 30, 160;x", 5, 26,
       "expected a number for the gauge's height, found '160;x' (a ';' starts a comment only after a space or tab)"},
      {"[ ]", 5, 3, "expected a section's name between '[' and ']', found nothing"},
      // Lines of sections the bench does not use must still be lines.
      {"[Vcockpit01]\npixel_size=256,256\njunk", 7, 1, "expected 'key=value' or a [section], found 'junk'"},
  };
  for (const auto& [lines, line, column, problem] : cases) {
    // Caught by hand rather than with EXPECT_THROW, since the message, line and column are all
    // compared.
    try {
      read_panel(one_window(lines), "panel.cfg");
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining rows are still tried.
      ADD_FAILURE() << "read without an error: " << lines;
    } catch (const PanelFileError& error) {
      // The message opens with file, line and column, and the checks after it make sure that
      // line() and column() agree with that text.
      EXPECT_EQ(error.what(), fmt::format("panel.cfg:{}:{}: {}", line, column, problem)) << lines;
      EXPECT_EQ(error.line(), line) << lines;
      EXPECT_EQ(error.column(), column) << lines;
    }
  }
}

TEST(PanelReader, ReadsAFileAndNamesItInErrorsAndNotes) {
  // The process id keeps test runs going on at the same time out of each other's files.
  const auto directory = std::filesystem::temp_directory_path() / ("panel-reader-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  const auto path = directory / "panel.cfg";
  // The stream is a temporary: it is closed at the end of this statement, so the text is in the
  // file before read_panel_file opens it.
  std::ofstream(path) << "[Window Titles]\nWindow00=Main\n[Window00]\nzorder=1\n";
  // The full path, as passed in, takes the place that "panel.cfg" has in the other tests.
  EXPECT_EQ(read_panel_file(path).notes, std::vector<std::string>{path.string() + ":4: key 'zorder' is not used by "
                                                                                  "the bench"});
  // Opening the file for writing empties it first, so nothing of the earlier text is left.
  std::ofstream(path) << "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=x\n";
  // The inner catch compares the message and throws the error on, so that EXPECT_THROW can still
  // check its type. Without the rethrow the check would fail, as nothing would leave the block.
  EXPECT_THROW(
      {
        try {
          read_panel_file(path);
        } catch (const PanelFileError& error) {
          EXPECT_EQ(std::string(error.what()),
                    path.string() + ":4:9: expected a number for size_mm's width, found 'x'");
          throw;
        }
      },
      PanelFileError);
  EXPECT_THROW(read_panel_file(directory / "missing.cfg"), std::runtime_error);
  // A folder exists and on Linux can even be opened as a stream, with only the reading failing. It
  // has to be an error and not pass for an empty panel.
  EXPECT_THROW(read_panel_file(directory), std::runtime_error);
  // The checks above are EXPECTs, which go on after a failure, so a failed one does not leave the
  // folder behind.
  std::filesystem::remove_all(directory);
}

}  // namespace panel_reader_test
}  // namespace bench::panels
