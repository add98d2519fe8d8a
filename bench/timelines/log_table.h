// A logger's CSV file read as a table: a header line of column names, then a
// row a sample, each row's moment from its time column (and date column),
// and the numbers of the columns a reader asks for by name. It is what the
// flight-data log and a mapped log have in common; they turn its columns
// into tokens.
//
// Moments: seconds as written, or a clock time hh:mm:ss[.fff] counted from
// the first row's (a date beside it, yyyy-mm-dd or dd.mm.yyyy, carries the
// count over midnight). A row whose time cell is blank has no moment and is passed
// over; a row with a time but a blank date (an avionics log before its
// first fix) takes the date of the row before it, or of the first dated row.
// Rows that share a moment (a logger writing twice in one second) are spread
// evenly over the time to the next moment (a second after the last), in
// order, so that nothing they hold is lost (rows too close to tell apart in
// a double become one, the later cells winning). A moment before the row
// above it is an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timelines/csv_text.h"
#include "timelines/timeline.h"

namespace bench::timelines {

enum class LogTimeFormat { seconds, clock };
enum class LogDateFormat { year_month_day, day_month_year };

// How the format is written in a mapping file and in messages: yyyy-mm-dd, dd.mm.yyyy.
std::string_view date_format_name(LogDateFormat format);

struct LogTimeColumns {
  std::string time;
  LogTimeFormat format = LogTimeFormat::seconds;
  std::string date;  // empty: none
  LogDateFormat date_format = LogDateFormat::year_month_day;
};

struct LogTable {
  std::vector<std::string> wanted;             // the columns asked for, in that order
  std::vector<std::optional<int>> header_column;  // where each stands in the header line (from 1); none: not there
  int header_line = 0;
  std::vector<double> times;                            // rising
  std::vector<int> lines;                               // each row's line in the file
  std::vector<std::vector<std::optional<double>>> cells;  // [row][wanted]; blank cells and absent columns give none
  std::optional<double> start_clock;                      // a clock's time of day at the first row, in seconds
};

// Columns are found by name in any letter case, spaces around them aside,
// wherever they stand; numbers (and times in seconds) are written with
// `decimal` as their decimal mark. Throws TimelineError naming `name`, line
// and column: no header, no time column, a time or date that is not one, a
// moment going back, a wanted cell that is not a number.
LogTable read_log_table(std::string_view text, std::string_view name, char separator, DecimalMark decimal,
                        const LogTimeColumns& time, std::vector<std::string> wanted);

// One token's value at each of a table's rows; none where it has none.
struct TokenSeries {
  uint32_t token = 0;
  std::vector<std::optional<double>> values;
};

// Column `wanted` (an index into table.wanted) of every row, times `factor`, plus `offset`.
std::vector<std::optional<double>> scaled_column(const LogTable& table, size_t wanted, double factor, double offset);

// The timeline of the series at the table's moments, a column each in their
// order, interpolated as the token catalogue says; a series with no value at
// all gives no column.
Timeline timeline_of(const LogTable& table, const std::vector<TokenSeries>& series);

}  // namespace bench::timelines
