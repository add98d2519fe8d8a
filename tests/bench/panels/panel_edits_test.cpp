// Edits of panel files as text, on files with the quirks real ones have
// (quirky_panels/): each edit changes exactly its own lines, written in the
// file's style, and every other byte stays; an edit the reader would read as
// something else is refused with the line to blame.
#include "panels/panel_edits.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "panels/panel_lines.h"
#include "panels/panel_reader.h"
#include "panels/unified_diff.h"

namespace bench::panels {
namespace panel_edits_test {

// Reads a fixture's raw bytes, on which most of the tests here run their edits. An edit takes the
// whole text and returns the whole new text, so the tests compare texts: changed_lines boils the
// difference down to the lines removed and added, and read_panel shows what the reader makes of
// the result. Refused edits are caught as PanelEditError and their messages compared. The file is
// opened as binary so that CR LF line ends come through as they are.
std::string fixture(std::string_view name) {
  std::ifstream file(std::string(GAUGE_QUIRKY_PANELS) + "/" + std::string(name), std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The undo test moves and reorders gauges[1] of the first window in every one of these, so a
// fixture listed here needs at least two gauges in that window.
const std::vector<std::string_view> fixtures = {"banner_aligned.cfg", "windows_crlf.cfg", "gaps_repeats.cfg",
                                                "bom_unpadded.cfg", "trailing_comments.cfg"};

// The lines a diff removes and adds, each with its mark, without the headers.
std::vector<std::string> changed_lines(std::string_view before, std::string_view after) {
  // Lines are split at '\n' alone, so a line that ends in CR LF keeps its '\r' here, and the
  // expected lists for such files spell it out. An empty line added shows as a bare "+".
  std::vector<std::string> changed;
  const std::string diff = unified_diff(before, after, "panel.cfg");
  size_t start = 0;
  while (start < diff.size()) {
    const size_t end = diff.find('\n', start);
    const std::string line = diff.substr(start, end - start);
    start = end + 1;
    // The headers are told by their "a/" and "b/" as well, so that a removed line which itself
    // starts with "--" is not lost: "-- x" shows in the diff as "--- x" and is still counted.
    // Context lines and "@@" lines start with neither mark and fall out.
    if ((line.starts_with('-') && !line.starts_with("--- a/")) ||
        (line.starts_with('+') && !line.starts_with("+++ b/")))
      changed.push_back(line);
  }
  return changed;
}

// The edits can leave other bytes alone only if splitting a text into lines and joining it again
// loses nothing.
TEST(PanelEdits, TheLinesOfAFileGiveBackItsBytes) {
  for (const std::string_view name : fixtures) {
    const std::string text = fixture(name);
    EXPECT_EQ(PanelLines(text).bytes(), text) << name;
  }
  // The edge cases of the split: no text at all, a last line without an end, a '\r' with no '\n'
  // after it, a byte-order mark with nothing behind it, and both kinds of line end in one text.
  for (const std::string_view text : {"", "\n", "a", "a\r", "\r\n\r\n", "a\nb", "\xEF\xBB\xBF", "x\r\ny\nz\r\n"}) {
    EXPECT_EQ(PanelLines(text).bytes(), text) << printable(text);
  }
}

using Edit = std::function<std::string(std::string_view)>;

// One edit and the full list of lines it may change. The fixture's name and `what` only label a
// failure.
struct EditCase {
  std::string_view fixture;
  std::string_view what;
  Edit edit;
  std::vector<std::string> changed;  // as changed_lines gives them
};

// Each edit starts from the fixture's own text, not from the result of the edit before, so the
// cases do not depend on their order.
TEST(PanelEdits, EachEditChangesOnlyItsOwnLinesInTheFilesStyle) {
  const std::vector<EditCase> cases = {
      // Numbers lined up by padding keep their column, and so does the comment; a
      // single space stays one.
      {"banner_aligned.cfg",
       "a gauge moved and resized",
       [](auto text) { return change_place(text, 0, 1, {.x = 1000, .y = 5, .width = 64}); },
       {"-gauge01=Tarvik_Attitude!Tarvik_Attitude,               320,  66, 256, 253   // the big one",
        "+gauge01=Tarvik_Attitude!Tarvik_Attitude,              1000,   5, 64, 253    // the big one"}},
      {"banner_aligned.cfg",
       "a gauge added after the last",
       [](auto text) {
         // The values are module, gauge, x, y, width and height, in that order. No number is
         // given: the window's gauges end at gauge02, so the new one becomes gauge03, and its 864
         // is padded to the column of the lines above.
         return add_place(text, 0, {"Tarvik_VSI", "Tarvik_VSI", 864, 66, 256, 253});
       },
       {"+gauge03=Tarvik_VSI!Tarvik_VSI,                         864,  66, 256, 253"}},
      {"banner_aligned.cfg",
       "the last gauge removed",
       [](auto text) { return remove_place(text, 0, 2); },
       {"-gauge02=Tarvik_Altimeter!Tarvik_Altimeter,             592,  66, 256, 253"}},
      {"banner_aligned.cfg",
       "the first gauge removed: the others move down",
       [](auto text) { return remove_place(text, 0, 0); },
       {"-gauge00=Tarvon_Airspeed!Tarvon_Airspeed,                48,  66, 256, 253",
        "-gauge01=Tarvik_Attitude!Tarvik_Attitude,               320,  66, 256, 253   // the big one",
        "-gauge02=Tarvik_Altimeter!Tarvik_Altimeter,             592,  66, 256, 253",
        "+gauge00=Tarvik_Attitude!Tarvik_Attitude,               320,  66, 256, 253   // the big one",
        "+gauge01=Tarvik_Altimeter!Tarvik_Altimeter,             592,  66, 256, 253"}},
      {"banner_aligned.cfg",
       "the last gauge drawn first",
       [](auto text) { return reorder_place(text, 0, 2, 0); },
       {"-gauge00=Tarvon_Airspeed!Tarvon_Airspeed,                48,  66, 256, 253",
        "-gauge01=Tarvik_Attitude!Tarvik_Attitude,               320,  66, 256, 253   // the big one",
        "-gauge02=Tarvik_Altimeter!Tarvik_Altimeter,             592,  66, 256, 253",
        "+gauge01=Tarvon_Airspeed!Tarvon_Airspeed,                48,  66, 256, 253",
        "+gauge02=Tarvik_Attitude!Tarvik_Attitude,               320,  66, 256, 253   // the big one",
        "+gauge00=Tarvik_Altimeter!Tarvik_Altimeter,             592,  66, 256, 253"}},
      {"banner_aligned.cfg",
       "a window key set, one added, one removed",
       [](auto text) {
         // One call does all three: a key the section has is rewritten where it stands, a key it
         // lacks is added, and std::nullopt takes a key's line out.
         return change_window(text, 1, {{"size_mm", "500,250"}, {"visible", "0"}, {"ident", std::nullopt}});
       },
       {"-size_mm=400,200", "+size_mm=500,250", "-ident=10100", "+visible=0"}},
      {"banner_aligned.cfg",
       "a window added at the end",
       [](auto text) {
         // The title is no key of the window's section: it goes to the list of titles as Window02,
         // while the other keys open a section [Window02] after a blank line. Both parts must
         // carry the same number, the next after 00 and 01.
         return add_window(text, {{"title", "GPS"}, {"size_mm", "300,200"}, {"visible", "0"}});
       },
       {"+Window02=GPS", "+", "+[Window02]", "+size_mm=300,200", "+visible=0"}},
      {"banner_aligned.cfg",
       "the first window removed: the other moves down",
       [](auto text) { return remove_window(text, 0); },
       // (the diff keeps "[Window00]" and shows "[Window01]" go, which comes to the same)
       {"-Window00=Main Panel", "-Window01=Radio Stack", "+Window00=Radio Stack", "-file=panel_background.bmp",
        "-size_mm=1660,700", "-position=7", "-ident=MAIN_PANEL", "-", "-// Flight instruments",
        "-gauge00=Tarvon_Airspeed!Tarvon_Airspeed,                48,  66, 256, 253",
        "-gauge01=Tarvik_Attitude!Tarvik_Attitude,               320,  66, 256, 253   // the big one",
        "-gauge02=Tarvik_Altimeter!Tarvik_Altimeter,             592,  66, 256, 253", "-", "-[Window01]"}},

      // Tabs, CR LF and Windows-1252 bytes: written the same way, passed through untouched.
      {"windows_crlf.cfg",
       "another maker's gauge resized",
       [](auto text) { return change_place(text, 0, 1, {.width = 200, .height = 150}); },
       {"-gauge01\t=\tfs9gps!gps_500,\t300,\t200\r", "+gauge01\t=\tfs9gps!gps_500,\t300,\t200,\t200,\t150\r"}},
      {"windows_crlf.cfg",
       "a gauge added",
       [](auto text) {
         // With width and height not given, the line ends after y, with no empty places or commas
         // for them. The tabs and the '\r' come from the file's own lines.
         return add_place(text, 0, {"Tarvik_Oil", "Tarvik_Oil", 1, 2});
       },
       {"+gauge03\t=\tTarvik_Oil!Tarvik_Oil,\t1,\t2\r"}},
      {"windows_crlf.cfg",
       "a title set",
       [](auto text) {
         // The title is passed as the bytes to be written: \x96 must arrive in the file as that
         // one byte, not turned into UTF-8.
         return change_window(text, 1, {{"title", "Funk \x96 Nav"}});
       },
       {"-Window01=Funkger\xe4te \x93GPS\x94\r", "+Window01=Funk \x96 Nav\r"}},
      {"windows_crlf.cfg",
       "a key added in upper case, as the section writes them",
       [](auto text) {
         // The style is the section's, not the whole file's: [Window01] of this fixture writes
         // "size_mm=300,120" in lower case without tabs, yet the key added to window 00 gets
         // capitals and a tab on each side of '='.
         return change_window(text, 0, {{"position", "7"}});
       },
       {"+POSITION\t=\t7\r"}},
      {"windows_crlf.cfg",
       "the last window removed",
       [](auto text) { return remove_window(text, 1); },
       {"-Window01=Funkger\xe4te \x93GPS\x94\r", "-\r", "-[Window01]\r", "-size_mm=300,120\r",
        "-background_color=16,16,16\r", "-visible=0\r", "-gauge00=Bendix_King!KX155,0,0,300,60\r"}},

      // Passed-over lines stay passed over; a parameter keeps its ';' and '//'.
      {"gaps_repeats.cfg",
       "a side set where it was empty, the parameter kept",
       [](auto text) { return change_place(text, 0, 1, {.width = 50}); },
       {"-gauge01=Tarvik_CHT_EGT!Tarvik_CHT_EGT, 120, 10, , 90, x // a trailing // remark",
        "+gauge01=Tarvik_CHT_EGT!Tarvik_CHT_EGT, 120, 10, 50, 90, x // a trailing // remark"}},
      {"gaps_repeats.cfg",
       "a side cleared before a parameter",
       [](auto text) { return change_place(text, 0, 0, {.clear_height = true}); },
       {"-gauge00=Tarvik_Oil!Tarvik_Oil, 10, 10, 100, 100, a;b", "+gauge00=Tarvik_Oil!Tarvik_Oil, 10, 10, 100, , a;b"}},
      {"gaps_repeats.cfg",
       "the last gauge removed before a gap",
       [](auto text) { return remove_place(text, 0, 2); },
       {"-gauge02=Tarvik_Fuelflow!Tarvik_Fuelflow, 230, 10"}},
      {"gaps_repeats.cfg",
       "a gauge added to a window, a height without a width",
       [](auto text) {
         // The place of the width stays empty between its commas. Without it, 100 would stand
         // third after the names and be read as the width.
         return add_place(text, 1, {"Tarvik_Oil", "Tarvik_Oil", 0, 200, std::nullopt, 100});
       },
       {"+gauge01=Tarvik_Oil!Tarvik_Oil, 0, 200, , 100"}},
      {"gaps_repeats.cfg",
       "a window key set: the first of a repeated key",
       [](auto text) {
         // The list has a single pair of lines, so the repeat of size_mm further down must stay as
         // it is.
         return change_window(text, 0, {{"size_mm", "1024,768"}});
       },
       {"-size_mm=800,600", "+size_mm=1024,768"}},

      // Trailing ';' comments, commas in them, after a space or a tab: they stay as they were.
      {"trailing_comments.cfg",
       "the gauge of a module not installed moved",
       [](auto text) { return change_place(text, 0, 4, {.x = 300, .y = 420}); },
       {"-gauge04=RXP_GNS530!GNS530, 290,400,220,160  ; RealityXP, not installed yet\r",
        "+gauge04=RXP_GNS530!GNS530, 300,420,220,160  ; RealityXP, not installed yet\r"}},
      {"trailing_comments.cfg",
       "a gauge given a size it had from its bitmap",
       [](auto text) { return change_place(text, 0, 3, {.width = 300, .height = 290}); },
       {"-gauge03=Tarvik_VSI!Tarvik_VSI, 864,66 ;sized by its bitmap\r",
        "+gauge03=Tarvik_VSI!Tarvik_VSI, 864,66,300,290 ;sized by its bitmap\r"}},
      {"trailing_comments.cfg",
       "a side cleared before a tab and a comment",
       [](auto text) { return change_place(text, 0, 1, {.clear_height = true}); },
       {"-gauge01=Tarvik_Attitude!Tarvik_Attitude, 320,66,256,253\t;a tab before it\r",
        "+gauge01=Tarvik_Attitude!Tarvik_Attitude, 320,66,256\t;a tab before it\r"}},
      {"trailing_comments.cfg",
       "a gauge with a parameter and a comment moved",
       [](auto text) { return change_place(text, 0, 5, {.y = 400}); },
       {"-gauge05=Tarvik_Oil!Tarvik_Oil, 1250,66,256,253, a;b ; the parameter keeps its own\r",
        "+gauge05=Tarvik_Oil!Tarvik_Oil, 1250,400,256,253, a;b ; the parameter keeps its own\r"}},
      {"trailing_comments.cfg",
       "a side set where it was empty before a comment: a space keeps it one",
       [](auto text) { return change_place(text, 0, 6, {.height = 200}); },
       {"-gauge06=Tarvik_Fuelflow!Tarvik_Fuelflow, 1250,400,200, ;the height from its bitmap\r",
        "+gauge06=Tarvik_Fuelflow!Tarvik_Fuelflow, 1250,400,200, 200 ;the height from its bitmap\r"}},
      {"trailing_comments.cfg",
       "window keys and a title set on lines with comments",
       [](auto text) {
         // One call changes lines in two sections. "Main" is six characters shorter than "Main
         // Panel", so the spaces before ';' grow from 10 to 16 and the comment keeps its column;
         // the single space after the size stays single.
         return change_window(text, 0, {{"title", "Main"}, {"size_mm", "1600,700"}});
       },
       {"-Window00=Main Panel          ; spans the screen\r", "+Window00=Main                ; spans the screen\r",
        "-size_mm=1660,700 ; as the bitmap will be\r", "+size_mm=1600,700 ; as the bitmap will be\r"}},

      // Unpadded numbers, a byte-order mark and spaces around '=' and ','.
      {"bom_unpadded.cfg",
       "a gauge added",
       [](auto text) {
         // Only the height is missing here, so the line ends after the width, 70. The number is
         // written without a leading zero, as Gauge2, because the file's own lines read Gauge0.
         return add_place(text, 0, {"Tarvik_Oil", "Tarvik_Oil", 5, 6, 70});
       },
       {"+Gauge2 = Tarvik_Oil!Tarvik_Oil , 5 , 6 , 70"}},
      {"bom_unpadded.cfg",
       "a side cleared at the end: its comma goes",
       [](auto text) { return change_place(text, 0, 0, {.clear_height = true}); },
       {"-Gauge0 = Tarvik_VSI!Tarvik_VSI , 10 , 20 , 100 , 100", "+Gauge0 = Tarvik_VSI!Tarvik_VSI , 10 , 20 , 100"}},
      {"bom_unpadded.cfg",
       "a window added, in the file's key style",
       [](auto text) {
         // The key is asked for as size_mm and written as Size_mm; the title's line and the
         // section's heading both use the one-digit number.
         return add_window(text, {{"title", "Zwei"}, {"size_mm", "10,10"}});
       },
       {"+Window1 = Zwei", "+", "+[Window1]", "+Size_mm = 10,10"}},
  };
  // The two names in the trace tell which case failed, as the loop shares its checks among them
  // all.
  for (const EditCase& edit_case : cases) {
    SCOPED_TRACE(fmt::format("{}: {}", edit_case.fixture, edit_case.what));
    const std::string text = fixture(edit_case.fixture);
    std::string edited;
    // An edit that throws leaves nothing to compare, so the ASSERT ends the test there; a wrong
    // result in the checks below lets the other cases go on.
    ASSERT_NO_THROW(edited = edit_case.edit(text));
    // The whole list is compared, in order, so a line changed anywhere else in the file fails the
    // case too.
    EXPECT_EQ(changed_lines(text, edited), edit_case.changed) << unified_diff(text, edited, "panel.cfg");
    // Lines that look right are not enough: the reader must also take the edited text without an
    // error.
    EXPECT_NO_THROW(read_panel(edited, "panel.cfg"));
  }
}

TEST(PanelEdits, AFileKeepsItsMissingFinalNewlineAndItsByteOrderMark) {
  // The text ends without a newline. What is added at the end must first end that last line, or
  // "size_mm=1,1" would run into the new one, and must then leave its own last line without a
  // newline.
  const std::string text = "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=1,1";
  EXPECT_EQ(add_window(text, {{"title", "New"}, {"size_mm", "2,2"}}),
            "[Window Titles]\nWindow00=Main\nWindow01=New\n\n[Window00]\nsize_mm=1,1\n\n[Window01]\nsize_mm=2,2");
  // The section has no gauge whose style could be copied, so the line shows the plain form: a
  // two-digit number, then a comma and a space before each value.
  EXPECT_EQ(add_place(text, 0, {"A", "B", 0, 0}), text + "\ngauge00=A!B, 0, 0");
  const std::string with_mark = fixture("bom_unpadded.cfg");
  // The mark has to stay the very first bytes of the text, in front of the comment the file opens
  // with.
  EXPECT_TRUE(change_place(with_mark, 0, 1, {.x = 1}).starts_with("\xEF\xBB\xBF// Panel"));
}

// Each edit is undone by the same function with the old values, which a user can do only if
// padding taken or given by the first edit comes back with the second.
TEST(PanelEdits, AnEditUndoneGivesBackTheSameBytes) {
  for (const std::string_view name : fixtures) {
    SCOPED_TRACE(name);
    const std::string text = fixture(name);
    const PanelFile panel = read_panel(text, name);
    const GaugePlace& place = panel.windows[0].gauges[1];
    // 7777 and -3 are chosen to differ in length from usual places: where numbers are padded, the
    // padding shrinks or grows for them and must be restored exactly.
    const std::string moved = change_place(text, 0, 1, {.x = 7777, .y = -3});
    // Without this check, an edit that did nothing at all would pass as perfectly undone.
    EXPECT_EQ(read_panel(moved, name).windows[0].gauges[1].x, 7777);
    EXPECT_EQ(change_place(moved, 0, 1, {.x = place.x, .y = place.y}), text);
    // Moving place 0 to 1 turns the order A B into B A, and moving 1 to 0 turns it back.
    const std::string reordered = reorder_place(text, 0, 0, 1);
    EXPECT_EQ(reorder_place(reordered, 0, 1, 0), text);
  }
}

// Here the edited text goes through the reader, and the values it reads are compared in place of
// the lines.
TEST(PanelEdits, WhatTheReaderReadsAfterAnEditIsTheEdit) {
  const std::string text = fixture("banner_aligned.cfg");
  // Starts at -1, which is no number of a gauge or window, so an edit that fails to report the
  // number it gave is noticed.
  int number = -1;
  const PanelFile added = read_panel(add_place(text, 1, {"A", "B", -5, 8, std::nullopt, 40}, &number), "panel.cfg");
  EXPECT_EQ(number, 1);
  // The whole place is compared. Its line, 27, is counted in the edited text, and the width left
  // out here must be read as absent, not as 0.
  EXPECT_EQ(added.windows[1].gauges[1],
            (GaugePlace{.number = 1, .line = 27, .module = "A", .gauge = "B", .x = -5, .y = 8, .height = 40}));
  // Moving place 0 to 2 draws the airspeed last and brings the two others forward by one: the
  // attitude, once second, is now first.
  const PanelFile reordered = read_panel(reorder_place(text, 0, 0, 2), "panel.cfg");
  EXPECT_EQ(reordered.windows[0].gauges[2].module, "Tarvon_Airspeed");
  EXPECT_EQ(reordered.windows[0].gauges[0].module, "Tarvik_Attitude");
  // `number` now reports a window: the file has 00 and 01, so the new one is 02.
  const PanelFile window_added = read_panel(add_window(text, {{"title", "GPS"}, {"ident", "GPS_PANEL"}}, &number), "p");
  EXPECT_EQ(number, 2);
  EXPECT_EQ(window_added.windows[2].title, "GPS");
  EXPECT_EQ(window_added.windows[2].ident, "GPS_PANEL");
  // Window 01 becomes window 00 and must bring its own title and its one gauge along, not take
  // over those of the window removed.
  const PanelFile removed = read_panel(remove_window(text, 0), "panel.cfg");
  ASSERT_EQ(removed.windows.size(), 1u);
  EXPECT_EQ(removed.windows[0].title, "Radio Stack");
  EXPECT_EQ(removed.windows[0].gauges.size(), 1u);
}

// The reader stops at a gap in the numbers and passes over a repeated one. An edit that closes the
// gap or frees the number would make such a line count, a change nobody asked for, so it must
// throw instead of returning a text.
TEST(PanelEdits, AnEditThatWouldBringInAPassedOverLineIsRefused) {
  const std::string text = fixture("gaps_repeats.cfg");
  const struct {
    std::string_view what;
    Edit edit;
    std::string_view message;
  } cases[] = {
      {"gauge02 filling the gap before gauge04",
       [](auto text) {
         return add_place(text, 0, {"A", "B", 0, 0});
       },
       "adding a gauge to window 00 is refused: gauge04 of window 00 would be read from line 13"},
      {"gauge1, a repeat of gauge01, taking its number", [](auto text) { return remove_place(text, 0, 0); },
       "removing gauge00 of window 00 is refused: gauge01 of window 00 would be read from line 11"},
      {"Window02 filling the gap before Window03",
       [](auto text) {
         return add_window(text, {{"title", "T"}});
       },
       "adding a window is refused: window 03 would be read from line 19"},
  };
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.what);
    try {
      refused.edit(text);
      ADD_FAILURE() << "not refused";
    } catch (const PanelEditError& error) {
      // Only the start is compared, so a message may go on after the part given here.
      EXPECT_TRUE(std::string_view(error.what()).starts_with(refused.message)) << error.what();
    }
  }
}

TEST(PanelEdits, AWrongEditNamesWhatIsWrong) {
  // All but the last case edit this valid file. The last ignores it and brings a text whose size
  // is no number: a file the reader cannot read is not edited, and the message points to column 9,
  // just after the eight characters of "size_mm=".
  const std::string text = fixture("banner_aligned.cfg");
  const struct {
    Edit edit;
    std::string_view message;
  } cases[] = {
      {[](auto text) { return change_place(text, 2, 0, {.x = 1}); },
       "there is no window 02 in panel.cfg: its windows are 00 to 01"},
      {[](auto text) { return remove_place(text, 1, 1); },
       "there is no gauge01 of window 01: its gauges are gauge00 to gauge00"},
      {[](auto text) { return change_place(text, 0, 0, {.width = -5}); },
       "the width of gauge00 of window 00 must be at least 1, not -5"},
      {[](auto text) { return change_place(text, 0, 0, {.width = 9000}); },
       "changing gauge00 of window 00: panel.cfg:18:66: expected the gauge's width from 1 to 8192, found '9000'"},
      {[](auto text) { return change_place(text, 0, 0, {.height = 5, .clear_height = true}); },
       "changing gauge00 of window 00: a side cannot be both given and cleared"},
      {[](auto text) { return reorder_place(text, 0, 0, 3); },
       "moving gauge00 of window 00 to 3: there is no place 3 in the drawing order of 3 gauges"},
      {[](auto text) {
         // Written as it is, the name would end its line and start a second one that reads as a
         // section heading. The message shows the line break as \x0A, so it stays on one line
         // itself.
         return add_place(text, 0, {"Evil\n[Window00]", "X", 0, 0});
       },
       "the module's name 'Evil\\x0A[Window00]' cannot be written in panel.cfg: it holds a line break"},
      {[](auto text) {
         // The space belongs to the gauge's name, so the message quotes the two names joined, as
         // 'A! X', where it can be seen.
         return add_place(text, 0, {"A", " X", 0, 0});
       },
       "adding a gauge to window 00: 'A! X' needs a module and a gauge name without spaces around them"},
      {[](auto text) {
         // A comma ends the names on a gauge's line, so what follows it would be read as the first
         // value.
         return add_place(text, 0, {"A,B", "X", 0, 0});
       },
       "the module's name 'A,B' cannot be written in panel.cfg: it holds ','"},
      {[](auto text) {
         // The reader would take the title to end before the comment, so the title read back would
         // not be the one given.
         return change_window(text, 0, {{"title", "a // b"}});
       },
       "the title 'a // b' cannot be written in panel.cfg: '//' would start a comment"},
      {[](auto text) {
         // It is the space before ';' that matters: the fixtures hold "a;b" as a plain value.
         return change_window(text, 0, {{"title", "a ;b"}});
       },
       "the title 'a ;b' cannot be written in panel.cfg: ';' at its start or after a space would start a comment"},
      {[](auto text) {
         // In the line the ';' would follow the '!' and no space; the name is refused for its own
         // first character all the same.
         return add_place(text, 0, {"A", ";B", 0, 0});
       },
       "the gauge's name ';B' cannot be written in panel.cfg: ';' at its start or after a space would start a "
       "comment"},
      {[](auto text) {
         // Keys are checked against a known list, so a misspelt key is an error and not a new
         // line.
         return change_window(text, 0, {{"zorder", "1"}});
       },
       "changing window 00: 'zorder' is not a window key the bench writes"},
      {[](auto text) {
         // std::nullopt removes other keys, but a window is listed by its title's line, so taking
         // the title away would take the window with it.
         return change_window(text, 0, {{"title", std::nullopt}});
       },
       "changing window 00: a window's title cannot be removed; remove the window"},
      {[](auto text) {
         return change_window(text, 0, {{"position", "9"}});
       },
       "changing window 00: panel.cfg:14:10: expected position from 0 to 8, found '9'"},
      {[](auto text) {
         // A size alone is not enough: without a title there is nothing to write in the list of
         // titles.
         return add_window(text, {{"size_mm", "1,1"}});
       },
       "adding a window: a new window needs a title"},
      {[](auto) { return remove_window("[Window Titles]\nWindow00=M\n[Window00]\nsize_mm=x\n", 0); },
       "removing window 00: panel.cfg:4:9: expected a number"},
  };
  for (const auto& wrong : cases) {
    try {
      wrong.edit(text);
      ADD_FAILURE() << "no error for " << wrong.message;
    } catch (const PanelEditError& error) {
      // As above, the message needs only to begin like this. An exception of another type is not
      // caught and fails the test.
      EXPECT_TRUE(std::string_view(error.what()).starts_with(wrong.message)) << error.what();
    }
  }
}

TEST(PanelEdits, AnEmptyFileGetsItsFirstWindowAndGauge) {
  int window = -1;
  // An empty text has no line ends to follow, and CR LF is used. The list of titles is created
  // too, with no blank line in front of it, and the last line gets its end.
  const std::string one_window = add_window("", {{"title", "Main"}, {"size_mm", "100,100"}}, &window);
  EXPECT_EQ(window, 0);
  EXPECT_EQ(one_window, "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nsize_mm=100,100\r\n");
  // The second edit works on the result of the first and must follow the line ends it finds there.
  EXPECT_EQ(add_place(one_window, 0, {"A", "B", 1, 2, 3, 4}),
            "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nsize_mm=100,100\r\ngauge00=A!B, 1, 2, 3, 4\r\n");
  // A titled window without a section gets one for its first key.
  EXPECT_EQ(change_window("[Window Titles]\nWindow00=Main\n", 0, {{"size_mm", "5,5"}}),
            "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=5,5\n");
}

}  // namespace panel_edits_test
}  // namespace bench::panels
