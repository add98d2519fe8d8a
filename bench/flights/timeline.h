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
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bench::flights {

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

struct Timeline {
  std::vector<TimelineColumn> columns;
  std::vector<TimelineRow> rows;  // at least one, times rising
  // For each column, the rows that give it a value, in order: values_at
  // finds the values around a moment by halving them, however many rows
  // leave the column blank, so that a moment of a long flight is found at
  // once. The readers fill it (index_values); left empty, values_at works
  // it out on every call.
  std::vector<std::vector<size_t>> valued_rows;

  void index_values();
  double start() const { return rows.front().time; }
  double end() const { return rows.back().time; }
  // Every column that has a value at `time`, in column order. Before the
  // first row nothing has (nor for a time that is not a number).
  std::vector<TokenValue> values_at(double time) const;
};

// `name` is used in messages only.
Timeline read_timeline(std::string_view text, std::string_view name);
// Throws TimelineError naming the file when it cannot be read.
Timeline read_timeline_file(const std::filesystem::path& file);

}  // namespace bench::flights
