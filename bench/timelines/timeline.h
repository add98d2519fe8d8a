// A timeline: token values over time, as a CSV file gives them. The first
// column is `time` in seconds, rising; every other column is a token, named
// by number (0x3D, 61) or by its catalogue name (airspeed), optionally with
// `:linear` or `:step` after it. Cells are numbers, nan, inf, -inf, or empty
// (the column keeps its value: the row gives it none, and it goes on from the
// rows around it as below).
//
// Spaces and tabs around a cell do not count; lines may end in CRLF. A UTF-8
// byte order mark before the header, blank lines, rows with no cell filled
// and lines whose first non-blank character is `#` (comments, so that a
// flight can say what happens when) are passed over. Every row has as many
// cells as the header, and its time is a finite number above the row before.
// `time`, token names and suffixes are read in any letter case.
//
// As a spreadsheet writes CSV: a cell may be quoted ("95.5", a quote inside
// doubled), and a header line with a ';' outside quotes makes the whole file
// ';'-separated with ',' as its decimal mark (95,5; 95.5 is read too).
//
// Between two rows that give a column values, a continuous token moves
// linearly and a switch-like one holds the earlier value until the later
// row (the token catalogue says which; the suffix overrides it). A value
// that is not finite is held, never interpolated. Before a column's first
// value the token is not set; after its last, the last holds.
//
// A line `#!click TIME MODULE X Y [place=N]` is a click at TIME seconds on
// the gauge the module shows (its Nth place in the panel, the first by
// default), at (X, Y) in the gauge's own pixels: a mouse press on whatever
// click area lies there. It reads as a comment where clicks are not known,
// and may stand anywhere in the file; its time lies within the rows'.
// Spreadsheets' trailing separators after it are passed over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/gauge_model.h"
#include "timelines/gauge_ref.h"

namespace bench::timelines {

// A timeline that cannot be read: "circuit.csv:14:9: expected a number, found 'abc'".
class TimelineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Interpolation { linear, step };

struct TimelineColumn {
  uint32_t token = 0;
  Interpolation interpolation = Interpolation::linear;
  std::string header;  // as written, for messages
};

struct TimelineRow {
  double time = 0;
  int line = 0;                              // in the file, for messages
  std::vector<std::optional<double>> cells;  // one per column; nothing: the column keeps its value
};

struct TokenValue {
  uint32_t token = 0;
  double value = 0;
};

struct TimelineClick {
  double time = 0;
  int line = 0;  // in the file, for messages
  GaugeRef gauge;
  model::Point point;  // in the gauge's own pixels
};

struct Timeline {
  std::vector<TimelineColumn> columns;
  std::vector<TimelineRow> rows;      // at least one, times rising
  std::vector<TimelineClick> clicks;  // in the order of their times, as written where equal
  // For each column, the rows that give it a value, in order: values_at
  // finds the values around a moment by halving them, however many rows
  // leave the column blank, so that a moment of a long flight is found at
  // once. The readers fill it (index_values); left empty, values_at works
  // it out on every call.
  std::vector<std::vector<size_t>> valued_rows;
  // The time of day at start(), in seconds after midnight, where the flight
  // is a log that kept one (its clock column); none for a timeline.
  std::optional<double> start_clock;

  void index_values();
  double start() const { return rows.front().time; }
  double end() const { return rows.back().time; }
  // Every column that has a value at `time`, in column order. Before the
  // first row nothing has (nor for a time that is not a number).
  std::vector<TokenValue> values_at(double time) const;
};

// A timeline read a line at a time, as a live feed sends one: a header line,
// then rows, each applied as it comes. Unlike a file's, the header may leave
// out `time` (then the rows have no time cell), and the rows' times need not
// rise; the cells are read as a file's are. Throws TimelineError
// ("NAME:LINE:COLUMN: ...") for a line it cannot read, keeping its header.
class TimelineLines {
 public:
  // The columns of a header line, which the rows that follow give.
  void read_header(std::string_view line, std::string_view name, int line_number);
  // A row, in the last header's columns; nothing for a row with no cell filled.
  std::optional<TimelineRow> read_row(std::string_view line, std::string_view name, int line_number) const;

  bool has_header() const { return !columns_.empty(); }
  const std::vector<TimelineColumn>& columns() const { return columns_; }

 private:
  std::vector<TimelineColumn> columns_;
  bool timed_ = false;
  char separator_ = ',';
  bool decimal_comma_ = false;
};

// `name` is used in messages only.
Timeline read_timeline(std::string_view text, std::string_view name);
// Throws TimelineError naming the file when it cannot be read.
Timeline read_timeline_file(const std::filesystem::path& file);

}  // namespace bench::timelines
