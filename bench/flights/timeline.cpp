/*
 * Reads a table of token values over time from text and answers what each token's value is at a
 * given moment. read_timeline learns the separator and decimal mark from the header line, then has
 * Reader turn the header into columns and each later line into a row, and stops at the first fault
 * with its line and column. The rows it keeps have strictly rising times and one cell per column,
 * and Timeline::values_at relies on both for its search and its blending. An empty cell means no
 * value given at that time, so values_at looks past it to the nearest rows that fill the column.
 */
#include "timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "csv_text.h"
#include "letter_case.h"
#include "run_steps.h"
#include "token_catalogue.h"

namespace bench::flights {
namespace {

// How a file writes its cells, decided once from its header line. A
// spreadsheet set to a language whose decimal mark is a comma separates its
// cells with ';' and writes 95,5; one set to English writes 95.5 between
// commas.
struct Dialect {
  char separator = ',';
  bool decimal_comma = false;
};

// A ';' outside quotes in the header line makes it the separator, and the
// comma the decimal mark.
Dialect dialect_of(std::string_view header) {
  // A doubled quote inside a quoted cell flips this twice and changes nothing. Only the header is
  // looked at, and its answer holds for every line after it.
  bool quoted = false;
  for (char c : header) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) return {.separator = ';', .decimal_comma = true};
  }
  return {};
}

// Keeps only a view of the name, which must outlive the reader. Call use() before reading cells;
// until then they are split at commas.
class Reader {
 public:
  explicit Reader(std::string_view name) : name_(name) {}

  void use(Dialect dialect) { dialect_ = dialect; }

  // Does not return, so the code after a failed check can count on what was checked.
  [[noreturn]] void fail(int line, int column, std::string_view what) const { fail_at(name_, line, column, what); }

  std::vector<Cell> cells(const Line& line) const { return split_cells(line, dialect_.separator, name_); }

  // A cell is a token, optionally followed by ':' and a way to interpolate, as in airspeed:step. A
  // token number missing from the catalogue is accepted, with info left null, but an unknown name
  // is refused, for it gives no number to use.
  TimelineColumn column(const Cell& cell, int line) const {
    const size_t colon = cell.text.find(':');
    const std::string_view name = std::string_view(cell.text).substr(0, colon);
    if (name.empty()) fail(line, cell.column, "expected a token number or name for this column, found nothing");
    const TokenInfo* info = nullptr;
    uint32_t token = 0;
    if (name.front() >= '0' && name.front() <= '9') {
      const auto number = token_number(name);
      if (!number) fail(line, cell.column, fmt::format("expected a token number (0x3D or 61), found {}", quote(name)));
      token = *number;
      info = find_token(token);
    } else {
      info = find_token(name);
      if (!info)
        fail(
            line, cell.column,
            fmt::format("unknown token name {}; expected a catalogue name such as airspeed, or a number", quote(name)));
      token = info->token;
    }
    // The catalogue gives the default: a switch-like token steps, since values between its states
    // mean nothing, and others, unknown ones included, are linear. A suffix overrides it either
    // way.
    TimelineColumn column{
        .token = token,
        .interpolation = info && info->kind == TokenKind::switch_like ? Interpolation::step : Interpolation::linear,
        .header = std::string(cell.text)};
    if (colon != std::string_view::npos) {
      const std::string_view suffix = std::string_view(cell.text).substr(colon + 1);
      // Points at the first character after the colon: in airspeed:foo starting at column 6, the
      // colon is at offset 8 and the suffix at 6 + 8 + 1 = 15.
      const int suffix_column = cell.column + static_cast<int>(colon) + 1;
      if (same_ignoring_case(suffix, "linear")) {
        column.interpolation = Interpolation::linear;
      } else if (same_ignoring_case(suffix, "step")) {
        column.interpolation = Interpolation::step;
      } else {
        fail(line, suffix_column, fmt::format("expected linear or step after ':', found {}", quote(suffix)));
      }
    }
    return column;
  }

  std::vector<TimelineColumn> header(const Line& line) const {
    const std::vector<Cell> found = cells(line);
    if (!same_ignoring_case(found.front().text, "time"))
      fail(line.number, found.front().column,
           fmt::format("expected 'time' as the first column, found {}", quote(found.front().text)));
    std::vector<TimelineColumn> columns;
    // Keyed by token number, so the same token is caught under two spellings, such as 61 and 0x3D.
    // The header first used is kept for the message.
    std::map<uint32_t, std::string> seen;
    for (size_t i = 1; i < found.size(); ++i) {
      TimelineColumn next = column(found[i], line.number);
      const auto [earlier, added] = seen.emplace(next.token, next.header);
      if (!added)
        fail(line.number, found[i].column,
             fmt::format("{} is token 0x{:X} again, which column {} already gives", quote(next.header), next.token,
                         quote(earlier->second)));
      columns.push_back(std::move(next));
    }
    return columns;
  }

  // An empty cell gives nothing, which differs from 0: the column is simply not set by this row.
  // Unlike a time, a value may be nan or infinite.
  std::optional<double> number(const Cell& cell, int line, std::string_view column) const {
    if (cell.text.empty()) return std::nullopt;
    // The view below points into this string, so it has to live as long as the parsing.
    const std::string written = with_decimal_point(cell.text);
    std::string_view text = written;
    // from_chars takes no leading '+'; "+5" is a number people write.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
      fail(line, cell.column, fmt::format("{} for {} is beyond the range of a number", quote(cell.text), column));
    }
    // from_chars stops at the first character it cannot use; unless it reached the end, as it does
    // not in 12abc, the cell is refused.
    if (error != std::errc() || end != text.data() + text.size())
      fail(line, cell.column,
           fmt::format("expected a number for {} (or nan, inf, -inf, or nothing), found {}", column, quote(cell.text)));
    return value;
  }

  // A row's time: a finite number of seconds, nothing else (no nan, no
  // blank). A clock time such as 01:30 is refused with the number it means.
  double seconds(const Cell& cell, int line) const {
    const std::optional<double> value = plain_number(with_decimal_point(cell.text));
    if (!value || !std::isfinite(*value)) {
      const std::optional<double> clock = clock_seconds(cell.text);
      fail(line, cell.column,
           clock ? fmt::format("expected a time in seconds, found the clock time {}: write it {:g}", quote(cell.text),
                               *clock)
                 : fmt::format("expected a time in seconds (a number such as 12.5), found {}", quote(cell.text)));
    }
    return *value;
  }

  // Nothing for a row with no cell filled, a blank line as a spreadsheet
  // writes one (;;; for an empty row it kept).
  std::optional<TimelineRow> row(const Line& line, const std::vector<TimelineColumn>& columns,
                                 const std::optional<double>& previous_time) const {
    const std::vector<Cell> found = cells(line);
    // Tested before the cell count, so an empty row is skipped even when it has more or fewer
    // separators than the header.
    if (std::all_of(found.begin(), found.end(), [](const Cell& cell) { return cell.text.empty(); }))
      return std::nullopt;
    // One cell more than there are columns, for the time. With 3 columns a row has 4 cells, and a
    // fifth, found[4], is the one reported.
    if (found.size() != columns.size() + 1) {
      // Too many: the first cell too many; too few: the end of the line.
      const int column =
          found.size() > columns.size() + 1 ? found[columns.size() + 1].column : static_cast<int>(line.text.size()) + 1;
      fail(line.number, column,
           fmt::format("expected {} cells as the header has, found {}", columns.size() + 1, found.size()));
    }
    const Cell& time_cell = found.front();
    const double time = seconds(time_cell, line.number);
    // Equal times are refused too: column_value divides by the time between two rows and searches
    // them in order.
    if (previous_time && time <= *previous_time)
      fail(line.number, time_cell.column,
           fmt::format("times must rise: {} comes after {}", quote(time_cell.text), *previous_time));
    TimelineRow row{.time = time, .line = line.number, .cells = {}};
    row.cells.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
      row.cells.push_back(number(found[i + 1], line.number, columns[i].header));
    return row;
  }

 private:
  // 95,5 where the comma is the decimal mark; 95.5 is read there too.
  std::string with_decimal_point(std::string written) const {
    // Only a single comma with no point beside it is a decimal mark. 1.234,5 and 1,234,5 stay as
    // written, and the number parsing then refuses them instead of guessing.
    if (dialect_.decimal_comma && std::count(written.begin(), written.end(), ',') == 1 &&
        written.find('.') == std::string::npos)
      written[written.find(',')] = '.';
    return written;
  }

  std::string_view name_;
  Dialect dialect_;
};

// For each column, the indices of the rows that fill it, in rising order: a column filled in rows
// 0 and 3 only gets {0, 3}. A nan that was written in the file counts as filled.
std::vector<std::vector<size_t>> valued_rows_of(const Timeline& timeline) {
  std::vector<std::vector<size_t>> valued(timeline.columns.size());
  for (size_t row = 0; row < timeline.rows.size(); ++row) {
    for (size_t column = 0; column < valued.size(); ++column)
      if (timeline.rows[row].cells[column]) valued[column].push_back(row);
  }
  return valued;
}

// The value of one column at `time`, from the rows that give it values.
std::optional<double> column_value(const Timeline& timeline, size_t column, const std::vector<size_t>& valued,
                                   double time) {
  const auto& rows = timeline.rows;
  // Finds the first filled row after `time`; the one before it is then the last at or before
  // `time`. If there is none before, the column has not been set yet.
  const auto later = std::upper_bound(valued.begin(), valued.end(), time,
                                      [&rows](double t, size_t row) { return t < rows[row].time; });
  if (later == valued.begin()) return std::nullopt;
  const TimelineRow& from = rows[*(later - 1)];
  const double held = *from.cells[column];
  // The value is held, not blended, for a step column, for nan or infinity, exactly on a row, and
  // after the last filled row.
  if (timeline.columns[column].interpolation == Interpolation::step || !std::isfinite(held) || from.time == time ||
      later == valued.end())
    return held;
  const TimelineRow& to = rows[*later];
  const double next = *to.cells[column];
  // The finite value holds right up to the row with the nan or infinity, which takes over at its
  // own time.
  if (!std::isfinite(next)) return held;
  // With 100 at 10 s and 200 at 20 s, 12.5 s gives a fraction of 0.25 and a value of 125.
  const double fraction = (time - from.time) / (to.time - from.time);
  return held + (next - held) * fraction;
}

}  // namespace

// Call again after changing rows or cells: values_at compares only the number of columns and would
// go on using the old index.
void Timeline::index_values() {
  valued_rows = valued_rows_of(*this);
}

std::vector<TokenValue> Timeline::values_at(double time) const {
  std::vector<TokenValue> values;
  if (rows.empty() || !(time >= start())) return values;  // before the first row (or not a time): nothing set yet
  std::vector<std::vector<size_t>> worked_out;
  // A timeline that was never indexed still answers, but scans all its rows on each call, as a
  // const method cannot keep the result.
  if (valued_rows.size() != columns.size()) worked_out = valued_rows_of(*this);
  const auto& valued = worked_out.empty() ? valued_rows : worked_out;
  // Columns with no value yet are left out, so the result can be shorter than the list of columns;
  // it keeps their order.
  for (size_t column = 0; column < columns.size(); ++column) {
    if (const auto value = column_value(*this, column, valued[column], time))
      values.push_back({columns[column].token, *value});
  }
  return values;
}

Timeline read_timeline(std::string_view text, std::string_view name) {
  Reader reader(name);
  const std::vector<Line> lines = meaningful_lines(text);
  if (lines.empty()) reader.fail(1, 1, "expected a header line starting with time, found nothing");
  // Has to come before the header is split, as the header uses the same separator.
  reader.use(dialect_of(lines.front().text));
  Timeline timeline;
  timeline.columns = reader.header(lines.front());
  std::optional<double> previous_time;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::optional<TimelineRow> row = reader.row(lines[i], timeline.columns, previous_time);
    // A skipped row leaves previous_time alone, so the next time is compared with the last row
    // kept.
    if (!row) continue;
    timeline.rows.push_back(std::move(*row));
    previous_time = timeline.rows.back().time;
  }
  if (timeline.rows.empty())
    reader.fail(lines.front().number + 1, 1, "expected rows of values after the header, found none");
  // Done once all rows are in, as the index holds row numbers.
  timeline.index_values();
  return timeline;
}

// The path serves as the name in error messages; the temporary string lasts until read_timeline
// returns, which is as long as its reader needs it.
Timeline read_timeline_file(const std::filesystem::path& file) {
  return read_timeline(read_flight_text(file), file.string());
}

}  // namespace bench::flights
