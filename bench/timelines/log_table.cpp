/*
 * Turns a logger's delimited text into rows at rising times, and those into a timeline of token
 * values. read_log_table finds columns by name, gathers a Moment for each row that has a time, and
 * has absolute_times put them on one axis before it refuses steps back and spreads out rows that
 * share a time. The order matters: an undated clock row cannot be placed until the dates in the
 * rest of the log are known. scaled_column and timeline_of then work from the finished table,
 * where times, lines and cells match by row index.
 */
#include "timelines/log_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "host/token_catalogue.h"
#include "host/units.h"
#include "model/letter_case.h"
#include "timelines/csv_text.h"

namespace bench::timelines {
namespace {

// The days since 1970-01-01 that `text` means in `format`; nothing when it is not a date.
std::optional<double> date_days(std::string_view text, LogDateFormat format) {
  // Where the year, month and day stand, and the marks between them.
  struct Layout {
    // Offsets into a date of ten characters.
    size_t year, month, day;
    char mark;
    size_t first_mark, second_mark;
  };
  // In 2024-03-05 the year is read at 0, the month at 5 and the day at 8; in 05.03.2024 the day is
  // at 0, the month at 3 and the year at 6.
  const Layout layout =
      format == LogDateFormat::year_month_day ? Layout{0, 5, 8, '-', 4, 7} : Layout{6, 3, 0, '.', 2, 5};
  // The length is tested first, as the indexing after it needs all ten characters.
  if (text.size() != 10 || text[layout.first_mark] != layout.mark || text[layout.second_mark] != layout.mark)
    return std::nullopt;
  // Digits only: a sign, a point or "nan" in a part is no date (and no number to convert).
  const auto part = [&](size_t at, size_t length) -> std::optional<unsigned> {
    const std::string_view digits = text.substr(at, length);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // The dereference relies on the digit check above.
    return static_cast<unsigned>(*plain_number(digits));
  };
  const auto year = part(layout.year, 4), month = part(layout.month, 2), day = part(layout.day, 2);
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)), std::chrono::month(*month),
                                         std::chrono::day(*day)};
  // Parts made of digits can still name no day: 30.02.2024 stops here.
  if (!date.ok()) return std::nullopt;
  return static_cast<double>(std::chrono::sys_days(date).time_since_epoch().count());
}

// A row that has a time, before its place on the common axis is known. The day stays apart from
// the seconds because a row may lack a date; line, column and text serve the message when times go
// back.
struct Moment {
  std::optional<double> day;
  double seconds = 0;  // of the day for a clock time; as written otherwise
  int line = 0;
  int column = 0;
  std::string text;
  std::vector<std::optional<double>> cells;
};

// Holds how one log is written and turns its cells into values, failing at the position of a cell
// it cannot read. It keeps only a view of the name, so the name must outlive the reader.
class TableReader {
 public:
  TableReader(std::string_view name, char separator, DecimalMark decimal)
      : name_(name), separator_(separator), decimal_(decimal) {}

  std::vector<Cell> cells(const Line& line) const { return split_cells(line, separator_, name_); }

  // Where `column` stands in the header: its index, or none.
  static std::optional<size_t> find(const std::vector<Cell>& header, std::string_view column) {
    // The first match wins where a header repeats a name.
    for (size_t i = 0; i < header.size(); ++i)
      if (model::same_ignoring_case(header[i].text, column)) return i;
    return std::nullopt;
  }

  std::optional<double> number(const std::vector<Cell>& row, std::optional<size_t> at, int line,
                               std::string_view column) const {
    // Three cases give no value and no error: the column is not in the header, the row ends before
    // it, or its cell is blank.
    if (!at || *at >= row.size() || row[*at].text.empty()) return std::nullopt;
    const Cell& cell = row[*at];
    const std::optional<double> value = plain_number(with_decimal_point(cell.text, decimal_));
    if (!value)
      fail_at(name_, line, cell.column,
              fmt::format("expected a number in column '{}' (or nothing), found {}", column, quote(cell.text)));
    return value;
  }

  double time_of(const Cell& cell, LogTimeFormat format, int line) const {
    const std::string written = with_decimal_point(cell.text, decimal_);
    const std::optional<double> value = format == LogTimeFormat::clock ? clock_seconds(written) : plain_number(written);
    // A nan or an infinity is refused too, since rows could not be ordered or spread around it.
    if (!value || !std::isfinite(*value))
      fail_at(name_, line, cell.column,
              fmt::format("expected a time {}, found {}",
                          format == LogTimeFormat::clock ? "of day hh:mm:ss" : "in seconds (a number such as 12.5)",
                          quote(cell.text)));
    return *value;
  }

  double day_of(const Cell& cell, LogDateFormat format, int line) const {
    const std::optional<double> days = date_days(cell.text, format);
    if (!days)
      fail_at(name_, line, cell.column,
              fmt::format("expected a date {}, found {}", date_format_name(format), quote(cell.text)));
    return *days;
  }

 private:
  std::string_view name_;
  char separator_;
  DecimalMark decimal_;
};

// Each moment in seconds: a clock time with its day, the first dated row's
// day for rows before it, a day added where a clock without dates goes back
// past midnight.
std::vector<double> absolute_times(std::vector<Moment>& moments, LogTimeFormat format) {
  std::vector<double> times;
  // Seconds are not counted from the first row: a log that starts at 100 keeps 100.
  if (format == LogTimeFormat::seconds) {
    for (const Moment& moment : moments) times.push_back(moment.seconds);
    return times;
  }
  // The first date is found before the loop so that undated rows at the top get it. One dated row
  // anywhere therefore turns off the counting of midnights below.
  std::optional<double> day;
  for (const Moment& moment : moments)
    if (moment.day && !day) day = moment.day;
  double undated_day = 0;
  for (size_t i = 0; i < moments.size(); ++i) {
    // Without dates, a drop of more than half a day counts as midnight: after 23:59:50 (86390),
    // 00:00:10 (10) gets day 1 and becomes 86410, 20 seconds on. A smaller drop, 12:00:10 to
    // 12:00:05, adds no day and is left for read_log_table to refuse.
    if (moments[i].day) {
      day = moments[i].day;
    } else if (!day && i > 0 && moments[i].seconds + host::seconds_per_day / 2 < moments[i - 1].seconds) {
      ++undated_day;
    }
    times.push_back((day.value_or(undated_day)) * host::seconds_per_day + moments[i].seconds);
  }
  const double first = times.empty() ? 0 : times.front();
  for (double& time : times) time -= first;
  return times;
}

}  // namespace

std::string_view date_format_name(LogDateFormat format) {
  return format == LogDateFormat::year_month_day ? "yyyy-mm-dd" : "dd.mm.yyyy";
}

LogTable read_log_table(std::string_view text, std::string_view name, char separator, DecimalMark decimal,
                        const LogTimeColumns& time, std::vector<std::string> wanted) {
  const TableReader reader(name, separator, decimal);
  const std::vector<Line> lines = meaningful_lines(text);
  if (lines.empty()) fail_at(name, 1, 1, "expected a header line of column names, found nothing");
  const std::vector<Cell> header = reader.cells(lines.front());
  const std::optional<size_t> time_at = TableReader::find(header, time.time);
  if (!time_at)
    fail_at(name, lines.front().number, 1, fmt::format("expected a time column {} in the header", quote(time.time)));
  std::optional<size_t> date_at;
  if (!time.date.empty()) {
    date_at = TableReader::find(header, time.date);
    if (!date_at)
      fail_at(name, lines.front().number, 1, fmt::format("expected a date column {} in the header", quote(time.date)));
  }
  LogTable table;
  table.wanted = std::move(wanted);
  table.header_line = lines.front().number;
  // Runs parallel to table.wanted. A missing column is no error here; header_column tells the
  // caller which ones were not found.
  std::vector<std::optional<size_t>> wanted_at;
  for (const std::string& column : table.wanted) {
    wanted_at.push_back(TableReader::find(header, column));
    table.header_column.push_back(wanted_at.back() ? std::optional<int>(header[*wanted_at.back()].column)
                                                   : std::nullopt);
  }

  std::vector<Moment> moments;
  for (size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const std::vector<Cell> row = reader.cells(line);
    // Tested before the rest of the row is read, so a bad date or number in a row without a time
    // raises no error.
    if (*time_at >= row.size() || row[*time_at].text.empty()) continue;  // no moment to put it at
    const Cell& time_cell = row[*time_at];
    Moment moment{.day = {},
                  .seconds = reader.time_of(time_cell, time.format, line.number),
                  .line = line.number,
                  .column = time_cell.column,
                  .text = time_cell.text,
                  .cells = {}};
    if (date_at && *date_at < row.size() && !row[*date_at].text.empty())
      moment.day = reader.day_of(row[*date_at], time.date_format, line.number);
    for (size_t w = 0; w < table.wanted.size(); ++w)
      moment.cells.push_back(reader.number(row, wanted_at[w], line.number, table.wanted[w]));
    moments.push_back(std::move(moment));
  }
  if (moments.empty())
    fail_at(name, lines.front().number + 1, 1, "expected rows with a time after the header, found none");

  const std::vector<double> times = absolute_times(moments, time.format);
  if (time.format == LogTimeFormat::clock) table.start_clock = std::fmod(moments.front().seconds, host::seconds_per_day);
  // Equal times pass, as the spreading below deals with them.
  for (size_t i = 1; i < moments.size(); ++i) {
    if (times[i] < times[i - 1])
      fail_at(name, moments[i].line, moments[i].column,
              fmt::format("times must not go back: {} comes after {} (line {})", quote(moments[i].text),
                          quote(moments[i - 1].text), moments[i - 1].line));
  }
  // Rows that share a moment, spread over the time to the next one.
  for (size_t first = 0; first < moments.size();) {
    // Three rows at 10 with the next moment at 13 have a span of 3 and land at 10, 11 and 12; two
    // last rows at 20 have a span of 1 and land at 20 and 20.5. A row alone keeps its time.
    size_t end = first + 1;
    while (end < moments.size() && times[end] == times[first]) ++end;
    const double span = end < moments.size() ? times[end] - times[first] : 1.0;
    for (size_t i = first; i < end; ++i) {
      const double time = times[first] + span * static_cast<double>(i - first) / static_cast<double>(end - first);
      // Keeps table.times strictly rising. The merged row keeps the earlier time and line, and a
      // blank cell does not erase a value already there.
      if (!table.times.empty() && !(time > table.times.back())) {
        // Too close to the row before to tell apart in a double: one row, the later cells winning.
        for (size_t w = 0; w < moments[i].cells.size(); ++w)
          if (moments[i].cells[w]) table.cells.back()[w] = moments[i].cells[w];
        continue;
      }
      table.times.push_back(time);
      table.lines.push_back(moments[i].line);
      table.cells.push_back(std::move(moments[i].cells));
    }
    first = end;
  }
  return table;
}

std::vector<std::optional<double>> scaled_column(const LogTable& table, size_t wanted, double factor, double offset) {
  // A none stays a none instead of turning into the offset.
  std::vector<std::optional<double>> values;
  values.reserve(table.cells.size());
  for (const auto& row : table.cells)
    values.push_back(row[wanted] ? std::optional<double>(*row[wanted] * factor + offset) : std::nullopt);
  return values;
}

Timeline timeline_of(const LogTable& table, const std::vector<TokenSeries>& series) {
  Timeline timeline;
  // Points into `series`, each of which must hold an entry for every row of the table, as they are
  // read by row index below.
  std::vector<const TokenSeries*> kept;
  for (const TokenSeries& one : series) {
    if (std::none_of(one.values.begin(), one.values.end(), [](const auto& value) { return value.has_value(); }))
      continue;
    // A token the catalogue lacks is still kept: it is linear, and 61 gets the header 0x3D.
    const host::TokenInfo* info = host::find_token(one.token);
    timeline.columns.push_back(
        {.token = one.token,
         .interpolation = info && info->kind == host::TokenKind::switch_like ? Interpolation::step : Interpolation::linear,
         .header = info ? std::string(info->name) : fmt::format("0x{:X}", one.token)});
    kept.push_back(&one);
  }
  timeline.rows.reserve(table.times.size());
  for (size_t row = 0; row < table.times.size(); ++row) {
    TimelineRow next{.time = table.times[row], .line = table.lines[row], .cells = {}};
    next.cells.reserve(kept.size());
    for (const TokenSeries* one : kept) next.cells.push_back(one->values[row]);
    timeline.rows.push_back(std::move(next));
  }
  // Done after the last row is added, because the index refers to rows by number.
  timeline.index_values();
  timeline.start_clock = table.start_clock;
  return timeline;
}

}  // namespace bench::timelines
