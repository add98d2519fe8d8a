// A panel file as the lines of bytes its designer wrote, each with its own
// line end, so that an edit can rewrite, insert or remove single lines and put
// every other byte back as it was. Lines are read as the reader reads them
// (panel_line_reader.h), and the first [section] of a name and the first
// line of a key are the ones it reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panels/panel_line_reader.h"

namespace bench::panels {

struct PanelLine {
  std::string text;  // without its line end
  std::string end;   // "\r\n", "\n"; for a last line without LF, "\r" or ""
  int origin = 0;    // its number in the text read, from 1; 0 for a line an edit wrote
};

// A [section]: its header's line and the line after its last (the next
// header's, or the end of the file).
struct SectionSpan {
  std::string name;  // as written, trimmed
  size_t header = 0;
  size_t end = 0;
};

class PanelLines {
 public:
  explicit PanelLines(std::string_view bytes);
  std::string bytes() const;

  std::vector<PanelLine> lines;

  std::vector<SectionSpan> sections() const;
  // The section the reader reads as [Window Titles], and as [WindowNN].
  std::optional<SectionSpan> titles_section() const;
  std::optional<SectionSpan> window_section(int number) const;
  // The line the reader reads for key `prefix`NN in `section` (gaugeNN, WindowNN).
  std::optional<size_t> numbered_key_line(const SectionSpan& section, std::string_view prefix, int number) const;
  // Every key line of `section` whose key is `lower_key` in any letter case.
  std::vector<size_t> key_lines(const SectionSpan& section, std::string_view lower_key) const;
  // The last line of `section` that holds a key or its header: where its
  // trailing blank lines and comments start after.
  size_t last_key_line(const SectionSpan& section) const;
  // How many digits the numbers of keys `prefix`NN take in `section` (in the
  // whole file when null): the width of the padded ones (gauge07: 2), else 1
  // when some are written unpadded (gauge7), else `otherwise`.
  int number_width(const SectionSpan* section, std::string_view prefix, int otherwise) const;
  // The same for the names of sections ([Window01]).
  int section_number_width(std::string_view prefix, int otherwise) const;

  // A new line after line `after` (before the first line when it is
  // npos), with the line end of its neighbours; a last line without a line
  // end gets one (a lone CR its LF), and the new line stays without.
  void insert(size_t after, std::string text);
  void erase(size_t first, size_t count = 1);

 private:
  std::string line_end_near(size_t index) const;
  std::string byte_order_mark_;
};

// `key` with its number written as `number`, its letters as they were: the
// padding of its own digits (gauge07), a single digit as one (gauge7),
// otherwise `width` digits.
std::string renumbered(std::string_view key, int number, int width);

}  // namespace bench::panels
