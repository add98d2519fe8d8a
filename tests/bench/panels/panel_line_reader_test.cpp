// The dialect's lines as the reader and the editor both take them: where a
// line ends, what it says and where its parts stand; and edits of files whose
// lines end in the odd ways files from the wild do, which the editor must
// read as the reader reads them.
#include "panels/panel_line_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

#include "panels/panel_edits.h"
#include "panels/panel_lines.h"
#include "panels/panel_reader.h"

namespace bench::panels {
namespace panel_line_reader_test {

// The lines as "text|end" with the ends spelt out, for short expectations.
std::vector<std::string> shown(const PanelFileBytes& file) {
  std::vector<std::string> lines;
  for (const PhysicalLine& line : file.lines) {
    const std::string end = line.end == "\r\n" ? "CRLF" : line.end == "\n" ? "LF" : line.end == "\r" ? "CR" : "";
    lines.push_back(fmt::format("{}|{}", printable(line.text), end));
  }
  return lines;
}

TEST(PanelLineReader, SplitsLinesAtLfWithTheCrBeforeItOrAtTheEndAsPartOfTheLineEnd) {
  const struct {
    std::string_view bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb", {"a|LF", "b|"}},
      {"a\r\nb\r\n", {"a|CRLF", "b|CRLF"}},
      {"a\r\r\nb", {"a\\x0D|CRLF", "b|"}},  // only the CR next to the LF ends the line
      {"a\rb\n", {"a\\x0Db|LF"}},           // a lone CR inside a line is part of it
      {"a\n\r", {"a|LF", "|CR"}},           // a CR that ends the file ends its last line
      {"a\r\r", {"a\\x0D|CR"}},
      {"\n\n", {"|LF", "|LF"}},
  };
  for (const auto& split : cases) {
    EXPECT_EQ(shown(split_lines(split.bytes)), split.lines) << printable(split.bytes);
    EXPECT_EQ(PanelLines(split.bytes).bytes(), split.bytes) << printable(split.bytes);
  }
  const PanelFileBytes marked = split_lines("\xEF\xBB\xBF[Window00]\r\n");
  EXPECT_EQ(marked.byte_order_mark, "\xEF\xBB\xBF");
  EXPECT_EQ(shown(marked), std::vector<std::string>{"[Window00]|CRLF"});
  EXPECT_EQ(split_lines("x\xEF\xBB\xBF").byte_order_mark, "");
}

// What one line says, and where: each piece as "text@offset".
std::string at(const LinePiece& piece) {
  return fmt::format("{}@{}", printable(piece.text), piece.offset);
}

TEST(PanelLineReader, ReadsWhatALineSaysAndWhereEachPartStands) {
  using enum LineKind;
  const struct {
    std::string_view line;
    LineKind kind;
    std::string name_or_blamed;  // the name of a section or key; the blamed piece of a refused line
    std::string value;
    size_t comment;
  } cases[] = {
      {"", blank, "@0", "@0", 0},
      {" \t; Window02=GPS", blank, "@0", "@0", 2},
      {"// banner", blank, "@0", "@0", 0},
      {"  [ Window Titles ]  // c", section, "Window Titles@4", "@0", 21},
      {"\tgauge07 = A!B, 1, 2  ; not installed", key, "gauge07@1", "A!B, 1, 2@11", 22},
      {"title=a;b", key, "title@0", "a;b@6", 9},  // ';' right after a character is the value's
      {"file=", key, "file@0", "@5", 5},
      {"x=1\r", key, "x@0", "1\\x0D@2", 4},  // a CR the line end did not take is the line's
      {"[Window00", unclosed_section, "@9", "@0", 9},
      {"[Window00] x", text_after_section, "x@11", "@0", 12},
      {"[Window00]\r", text_after_section, "\\x0D@10", "@0", 11},
      {"[  ]", unnamed_section, "@3", "@0", 4},
      {" size_mm 1,1 ", neither, "size_mm 1,1@1", "@0", 13},
      {"  = 5", nothing_before_equals, "@2", "@0", 5},
  };
  for (const auto& read : cases) {
    SCOPED_TRACE(printable(read.line));
    const PanelFileLine line = read_line(read.line);
    EXPECT_EQ(line.kind, read.kind);
    const bool refused = read.kind != blank && read.kind != section && read.kind != key;
    EXPECT_EQ(at(refused ? line.blamed : line.name), read.name_or_blamed);
    EXPECT_EQ(at(line.value), read.value);
    EXPECT_EQ(line.comment, read.comment);
    // The shorthands point into the line, where an edit rewrites a name.
    const auto named = read.kind == section ? section_name_of(read.line) : key_of(read.line);
    if (read.kind == section || read.kind == key) {
      ASSERT_TRUE(named);
      EXPECT_EQ(static_cast<size_t>(named->data() - read.line.data()), line.name.offset);
    } else {
      EXPECT_FALSE(named);
    }
  }
}

using Edit = std::function<std::string(std::string_view)>;

std::string places(const PanelWindow& window) {
  std::string text;
  for (const GaugePlace& place : window.gauges)
    text += fmt::format("{}!{} {},{};", place.module, place.gauge, place.x, place.y);
  return text;
}

// Files the editor once read otherwise than the reader: each edit is made,
// in bytes the reader reads as the edit.
TEST(PanelLineReader, EditsReadTheLinesOfAFileAsTheReaderReadsThem) {
  const std::string crlf_ending_in_cr = "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\ngauge00=A!B, 1, 2\r";
  const std::string blank_cr_at_end = "[Window Titles]\nWindow00=Main\n\n[Window00]\nsize_mm=1,1\n\r";
  const struct {
    std::string_view what;
    std::string text;
    Edit edit;
    std::string edited;
  } cases[] = {
      // The last line's CR is its line end: a line added after it takes the
      // CR LF, and the reader still reads "2", not "2\r".
      {"a gauge added after a last line ending in CR", crlf_ending_in_cr,
       [](auto text) {
         return add_place(text, 0, {"C", "D", 3, 4});
       },
       "[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\ngauge00=A!B, 1, 2\r\ngauge01=C!D, 3, 4"},
      {"a window added after a last line ending in CR", crlf_ending_in_cr,
       [](auto text) {
         return add_window(text, {{"title", "T"}});
       },
       "[Window Titles]\r\nWindow00=Main\r\nWindow01=T\r\n\r\n[Window00]\r\ngauge00=A!B, 1, 2\r\n\r\n[Window01]"},
      // A last line of only a CR is blank to the reader: a new section
      // follows it without another blank line.
      {"a window added after a blank last line that is a CR", blank_cr_at_end,
       [](auto text) {
         return add_window(text, {{"title", "T"}, {"size_mm", "2,2"}});
       },
       "[Window Titles]\nWindow00=Main\nWindow01=T\n\n[Window00]\nsize_mm=1,1\n\r\n[Window01]\nsize_mm=2,2"},
  };
  for (const auto& edit_case : cases) {
    SCOPED_TRACE(edit_case.what);
    std::string edited;
    try {
      edited = edit_case.edit(edit_case.text);
    } catch (const PanelEditError& error) {
      ADD_FAILURE() << "refused: " << error.what();
      continue;
    }
    EXPECT_EQ(edited, edit_case.edited) << printable(edited);
    const PanelWindow before = read_panel(edit_case.text, "panel.cfg").windows[0];
    const PanelWindow after = read_panel(edited, "panel.cfg").windows[0];
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(after.size_mm, before.size_mm);
    EXPECT_EQ(places(after).substr(0, places(before).size()), places(before));
  }
}

}  // namespace panel_line_reader_test
}  // namespace bench::panels
