// The panel file's dialect, one line at a time: where its lines end, what
// each line is (blank, a [section], a key=value, or a line the reader
// refuses) and where its parts stand. The reader builds the panel model on
// it, and the editor's lines find the sections and keys an edit rewrites
// with it, so that both see the same file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench::panels {

// One line of the file as the bytes split: its text and its line end.
struct PhysicalLine {
  std::string_view text;  // without its line end
  std::string_view end;   // "\r\n" or "\n"; a last line: "\r" or "" too
};

// A file's bytes: an optional UTF-8 byte-order mark, then its lines, which
// end at LF. A CR before the LF, or one that ends the file, is part of the
// line end; any other CR is part of its line.
struct PanelFileBytes {
  std::string_view byte_order_mark;  // "\xEF\xBB\xBF" or empty
  std::vector<PhysicalLine> lines;   // line N of the messages is lines[N - 1]
};
PanelFileBytes split_lines(std::string_view bytes);

// A stretch of one line: its bytes and where they start, from 0.
struct LinePiece {
  std::string_view text;
  size_t offset = 0;

  int column() const { return static_cast<int>(offset) + 1; }
  size_t end() const { return offset + text.size(); }
  // Without the spaces and tabs around it.
  LinePiece trimmed() const;
  LinePiece from(size_t at) const { return {text.substr(at), offset + at}; }
  LinePiece before(size_t at) const { return {text.substr(0, at), offset}; }
  // The empty piece just after this one's end: where a missing part would stand.
  LinePiece after_end() const { return {text.substr(text.size()), end()}; }
};

enum class LineKind {
  blank,    // nothing but spaces, tabs and a comment
  section,  // [name]
  key,      // key=value
  // Lines the reader refuses; `blamed` is the piece its message names.
  unclosed_section,       // '[' without ']': the empty piece where ']' is missing
  text_after_section,     // the text after ']'
  unnamed_section,        // nothing between '[' and ']'
  neither,                // neither key=value nor a [section]: all the line says
  nothing_before_equals,  // '=' without a key
};

// What a line says, its parts trimmed of the spaces and tabs the dialect
// does not count and cut before its comment.
struct PanelFileLine {
  LineKind kind = LineKind::blank;
  LinePiece name;      // a section's name, or a key
  LinePiece value;     // a key's value
  LinePiece blamed;    // a refused line's piece to blame
  size_t comment = 0;  // where its comment starts; the line's size when it has none
};
// `line` without its line end.
PanelFileLine read_line(std::string_view line);

// The name of a [section] line and the key of a key=value line, as views into
// `line`; nothing for any other line.
std::optional<std::string_view> section_name_of(std::string_view line);
std::optional<std::string_view> key_of(std::string_view line);

// Where a line's comment starts, the line's size when it has none: at '//'
// anywhere, and at ';' as the line's first character or after a space or tab
// (a trailing comment: "gauge04=GPS!GPS, 290,290,220,160  ; not installed");
// a ';' right after another character is part of the value ("a;b").
size_t comment_start(std::string_view line);
// `text` followed by `comment` (from its "//" or ';'), with a space between
// them where a ';' would otherwise not start a comment.
std::string with_comment(std::string_view text, std::string_view comment);

// The NN of "gauge07" or "Window01" in any letter case; nothing when `key` is
// not `prefix` and one to six digits.
std::optional<int> number_after(std::string_view key, std::string_view prefix);

// Without the spaces and tabs around it, which the reader does not count.
std::string_view trim_blanks(std::string_view text);

}  // namespace bench::panels
