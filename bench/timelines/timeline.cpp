/*
 * Reads a timeline, a header of tokens and then rows of values, and works out each token's value
 * at a moment between rows. TimelineReader parses for both ways in: read_timeline takes a whole
 * text, including clicks written in comment lines, while TimelineLines takes a header once and
 * then single rows. The header must come first in either, because it settles the separator, the
 * decimal mark and the columns to which later cells are matched by position. Queries go through an
 * index of the rows that hold a value in each column, built when the rows are complete.
 */
#include "timelines/timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "host/run_steps.h"
#include "host/token_catalogue.h"
#include "model/letter_case.h"
#include "timelines/csv_text.h"

namespace bench::timelines {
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
  // Quotes are tracked so that a ';' inside a quoted name does not change the dialect. A doubled
  // quote flips the flag twice and leaves it as it was.
  bool quoted = false;
  for (char c : header) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) return {.separator = ';', .decimal_comma = true};
  }
  return {};
}

// Parses the lines of one file and reports errors by its name, line and column. use() has to come
// before cells are split, or the default of commas and decimal points applies. The name is held as
// a view and must outlive the reader.
class TimelineReader {
 public:
  explicit TimelineReader(std::string_view name) : name_(name) {}

  void use(Dialect dialect) { dialect_ = dialect; }

  [[noreturn]] void fail(int line, int column, std::string_view what) const { fail_at(name_, line, column, what); }

  std::vector<Cell> cells(const Line& line) const { return split_cells(line, dialect_.separator, name_); }

  TimelineColumn column(const Cell& cell, int line) const {
    // Splits a header such as airspeed:step at the colon; with no colon, substr takes the whole
    // text as the name.
    const size_t colon = cell.text.find(':');
    const std::string_view name = std::string_view(cell.text).substr(0, colon);
    if (name.empty()) fail(line, cell.column, "expected a token number or name for this column, found nothing");
    const host::TokenInfo* info = nullptr;
    uint32_t token = 0;
    // The first character decides between number and name. A number the catalogue does not know is
    // accepted and leaves `info` null, while an unknown name is an error, since it gives no token
    // to use.
    if (name.front() >= '0' && name.front() <= '9') {
      const auto number = host::token_number(name);
      if (!number) fail(line, cell.column, fmt::format("expected a token number (0x3D or 61), found {}", quote(name)));
      token = *number;
      info = host::find_token(token);
    } else {
      info = host::find_token(name);
      if (!info)
        fail(
            line, cell.column,
            fmt::format("unknown token name {}; expected a catalogue name such as airspeed, or a number", quote(name)));
      token = info->token;
    }
    // The catalogue sets the interpolation first so that a suffix can override it. The header
    // keeps the cell's whole text, suffix included.
    TimelineColumn column{
        .token = token,
        .interpolation = info && info->kind == host::TokenKind::switch_like ? Interpolation::step : Interpolation::linear,
        .header = std::string(cell.text)};
    if (colon != std::string_view::npos) {
      const std::string_view suffix = std::string_view(cell.text).substr(colon + 1);
      // Points the message at the suffix itself: for airspeed:step in a cell at column 6 the colon
      // has index 8, so the suffix stands at column 15.
      const int suffix_column = cell.column + static_cast<int>(colon) + 1;
      if (model::same_ignoring_case(suffix, "linear")) {
        column.interpolation = Interpolation::linear;
      } else if (model::same_ignoring_case(suffix, "step")) {
        column.interpolation = Interpolation::step;
      } else {
        fail(line, suffix_column, fmt::format("expected linear or step after ':', found {}", quote(suffix)));
      }
    }
    return column;
  }

  std::vector<TimelineColumn> header(const Line& line) const {
    const std::vector<Cell> found = cells(line);
    if (!model::same_ignoring_case(found.front().text, "time"))
      fail(line.number, found.front().column,
           fmt::format("expected 'time' as the first column, found {}", quote(found.front().text)));
    return token_columns(found, 1, line.number);
  }

  // The columns of `found` from `first` on, each a token given once.
  std::vector<TimelineColumn> token_columns(const std::vector<Cell>& found, size_t first, int line) const {
    std::vector<TimelineColumn> columns;
    // Keyed by token and not by the text of the header, so that 61 and 0x3D count as the same
    // column given twice.
    std::map<uint32_t, std::string> seen;
    for (size_t i = first; i < found.size(); ++i) {
      TimelineColumn next = column(found[i], line);
      // emplace leaves an existing entry alone, so on a repeat `earlier` is the first column,
      // which the message names.
      const auto [earlier, added] = seen.emplace(next.token, next.header);
      if (!added)
        fail(line, found[i].column,
             fmt::format("{} is token 0x{:X} again, which column {} already gives", quote(next.header), next.token,
                         quote(earlier->second)));
      columns.push_back(std::move(next));
    }
    return columns;
  }

  std::optional<double> number(const Cell& cell, int line, std::string_view column) const {
    // A blank cell means that this row says nothing about the column; column_value bridges the gap
    // from the rows around it.
    if (cell.text.empty()) return std::nullopt;
    // Kept in a variable of its own because `text` is a view into it.
    const std::string written = with_decimal_point(cell.text);
    // In +-5 the plus is left in place, so that from_chars refuses it instead of reading -5.
    std::string_view text = written;
    // from_chars takes no leading '+'; "+5" is a number people write.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
      fail(line, cell.column, fmt::format("{} for {} is beyond the range of a number", quote(cell.text), column));
    }
    // The whole cell has to be used up: 12abc parses as 12 but stops short of the end and is
    // refused.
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
      // Tried only after the cell has failed as a number, to choose the more helpful message; a
      // clock time is an error either way.
      const std::optional<double> clock = clock_seconds(cell.text);
      fail(line, cell.column,
           clock ? fmt::format("expected a time in seconds, found the clock time {}: write it {:g}", quote(cell.text),
                               *clock)
                 : fmt::format("expected a time in seconds (a number such as 12.5), found {}", quote(cell.text)));
    }
    return *value;
  }

  // Nothing for a row with no cell filled, a blank line as a spreadsheet
  // writes one (;;; for an empty row it kept). Without a time column
  // (`timed` false) the row's time is 0.
  std::optional<TimelineRow> row(const Line& line, const std::vector<TimelineColumn>& columns,
                                 const std::optional<double>& previous_time, bool timed = true) const {
    const std::vector<Cell> found = cells(line);
    if (std::all_of(found.begin(), found.end(), [](const Cell& cell) { return cell.text.empty(); }))
      return std::nullopt;
    // How far the cells are shifted against the columns: with a time cell in front, column 0 is
    // cell 1.
    const size_t first = timed ? 1 : 0;
    const size_t expected = columns.size() + first;
    // The count must match exactly, since cells are paired with columns by position. With two
    // columns and a time, three cells are expected and a fourth is the one reported.
    if (found.size() != expected) {
      // Too many: the first cell too many; too few: the end of the line.
      const int column = found.size() > expected ? found[expected].column : static_cast<int>(line.text.size()) + 1;
      fail(line.number, column, fmt::format("expected {} cells as the header has, found {}", expected, found.size()));
    }
    TimelineRow row{.time = 0, .line = line.number, .cells = {}};
    if (timed) {
      const Cell& time_cell = found.front();
      row.time = seconds(time_cell, line.number);
      // An equal time is refused as well as an earlier one. Strictly rising times are what the
      // binary search and the division in column_value depend on.
      if (previous_time && row.time <= *previous_time)
        fail(line.number, time_cell.column,
             fmt::format("times must rise: {} comes after {}", quote(time_cell.text), *previous_time));
    }
    // Each row gets one entry per column, blank or not; valued_rows_of indexes the cells on that
    // basis.
    row.cells.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
      row.cells.push_back(number(found[i + first], line.number, columns[i].header));
    return row;
  }

  // `#!click TIME MODULE X Y [place=N]`; its time within the rows' `first` to `last`.
  TimelineClick click(const Line& line, double first, double last) const {
    std::vector<Cell> words;
    std::string_view text = line.text;
    // A spreadsheet fills the row out with separators: ";;;" or ",,,".
    while (!text.empty() && (is_blank(text.back()) || text.back() == dialect_.separator)) text.remove_suffix(1);
    // Splits at spaces and tabs, noting where each word starts, counted from 1, for the messages.
    // The last word has no blank after it, so its end is the end of the text.
    for (size_t at = 0; at < text.size();) {
      if (is_blank(text[at])) {
        ++at;
        continue;
      }
      const size_t end = std::min(text.find_first_of(" \t", at), text.size());
      words.push_back({std::string(text.substr(at, end - at)), static_cast<int>(at) + 1});
      at = end;
    }
    // Returns a reference into `words`, which is not changed from here on. A missing word is
    // reported just past the end of the trimmed text.
    const auto word = [&](size_t index, std::string_view what) -> const Cell& {
      if (index >= words.size())
        fail(line.number, static_cast<int>(text.size()) + 1,
             fmt::format("expected {} (#!click TIME MODULE X Y [place=N]), found the end of the line", what));
      return words[index];
    };
    const Cell& time_word = word(1, "the click's time in seconds");
    const double time = seconds(time_word, line.number);
    // Both ends are included, so a click may fall exactly on the first or the last row.
    if (time < first || time > last)
      fail(line.number, time_word.column,
           fmt::format("the click at {} s lies outside the rows' times, {} s to {} s", time_word.text, first, last));
    TimelineClick click{.time = time, .line = line.number, .gauge = {.module = word(2, "the module's name").text}};
    click.point.x = whole(word(3, "the click's x in the gauge's pixels"), line.number, "x", -100000, 100000);
    click.point.y = whole(word(4, "the click's y in the gauge's pixels"), line.number, "y", -100000, 100000);
    // Options may repeat, in which case the last place wins.
    for (size_t i = 5; i < words.size(); ++i) {
      const Cell& option = words[i];
      if (!option.text.starts_with("place="))
        fail(line.number, option.column,
             fmt::format("expected place=N after the click's point, found {}", quote(option.text)));
      // Skips the six characters of place= so that an error points at the number: an option at
      // column 30 has its value at column 36.
      const Cell place{option.text.substr(6), option.column + 6};
      click.gauge.place = whole(place, line.number, "place", 1, 1000);
    }
    return click;
  }

 private:
  int whole(const Cell& cell, int line, std::string_view what, int low, int high) const {
    const std::optional<double> value = plain_number(cell.text);
    // A nan fails the first comparison because it is unequal to itself, and an infinity fails the
    // range. The range is tested before the cast, which would be undefined for a value an int
    // cannot hold.
    if (!value || *value != std::floor(*value) || *value < low || *value > high)
      fail(line, cell.column,
           fmt::format("expected {} as a whole number from {} to {}, found {}", what, low, high, quote(cell.text)));
    return static_cast<int>(*value);
  }

  std::string with_decimal_point(std::string written) const {
    // The namespace has to be written out, as this member hides the free function of the same
    // name.
    return timelines::with_decimal_point(std::move(written),
                                       dialect_.decimal_comma ? DecimalMark::comma : DecimalMark::point);
  }

  std::string_view name_;
  Dialect dialect_;
};

constexpr std::string_view click_word = "#!click";

// Whether the line, from its first non-blank character, is a click's.
bool is_click_line(std::string_view from_first) {
  // The word must end the line or be followed by a blank, so #!clicks stays an ordinary comment.
  if (from_first.size() < click_word.size()) return false;
  return model::same_ignoring_case(from_first.substr(0, click_word.size()), click_word) &&
         (from_first.size() == click_word.size() || is_blank(from_first[click_word.size()]));
}

// The clicks' lines, which the other readers take as comments.
std::vector<Line> click_lines_of(std::string_view text) {
  std::vector<Line> clicks;
  for (const Line& line : every_line(text)) {
    const size_t first = line.text.find_first_not_of(" \t");
    if (first != std::string_view::npos && is_click_line(line.text.substr(first))) clicks.push_back(line);
  }
  return clicks;
}

// Lists for each column the numbers of the rows that give it a value, in rising order: values in
// rows 0 and 3 with blanks between give {0, 3}.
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
  // Finds the first valued row later than `time`; the one before it holds the value in force. This
  // needs the rows in order of time.
  const auto later = std::upper_bound(valued.begin(), valued.end(), time,
                                      [&rows](double t, size_t row) { return t < rows[row].time; });
  // The column has had no value yet at this moment, and none is made up from a later one.
  if (later == valued.begin()) return std::nullopt;
  const TimelineRow& from = rows[*(later - 1)];
  const double held = *from.cells[column];
  // Four cases hold the last value as it is: a step column, a nan or infinity to start from, a
  // moment exactly on the row, and no later value to move towards.
  if (timeline.columns[column].interpolation == Interpolation::step || !std::isfinite(held) || from.time == time ||
      later == valued.end())
    return held;
  const TimelineRow& to = rows[*later];
  const double next = *to.cells[column];
  // There is no line to draw towards a nan or an infinity, so the value holds until that row is
  // reached.
  if (!std::isfinite(next)) return held;
  // With 100 at 10 s and 120 at 14 s, the moment 11 s has the fraction 0.25 and gives 105. The
  // divisor is above zero, as `time` lies after `from` and before `to`.
  const double fraction = (time - from.time) / (to.time - from.time);
  return held + (next - held) * fraction;
}

}  // namespace

// To be called again whenever rows or columns change: values_at compares only the number of
// columns and does not notice other differences.
void Timeline::index_values() {
  valued_rows = valued_rows_of(*this);
}

std::vector<TokenValue> Timeline::values_at(double time) const {
  std::vector<TokenValue> values;
  // Written as a negated >= so that a nan, for which every such comparison is false, also returns
  // here.
  if (rows.empty() || !(time >= start())) return values;  // before the first row (or not a time): nothing set yet
  std::vector<std::vector<size_t>> worked_out;
  // An index that was not built is worked out for this call alone, as a const method cannot store
  // it. The result is the same, but every call then walks all the rows.
  if (valued_rows.size() != columns.size()) worked_out = valued_rows_of(*this);
  const auto& valued = worked_out.empty() ? valued_rows : worked_out;
  for (size_t column = 0; column < columns.size(); ++column) {
    // A column with no value yet is left out of the result, so the list can be shorter than the
    // columns and must be matched by token.
    if (const auto value = column_value(*this, column, valued[column], time))
      values.push_back({columns[column].token, *value});
  }
  return values;
}

// Settles how read_row takes the lines that follow. The members are set only after all parsing has
// succeeded, so a header that fails leaves the earlier one in force.
void TimelineLines::read_header(std::string_view line, std::string_view name, int line_number) {
  TimelineReader reader(name);
  const Dialect dialect = dialect_of(line);
  reader.use(dialect);
  const std::vector<Cell> found = reader.cells({line, line_number});
  // Unlike in read_timeline, the time column is optional here; without it the tokens start at the
  // first cell.
  const bool timed = model::same_ignoring_case(found.front().text, "time");
  std::vector<TimelineColumn> columns = reader.token_columns(found, timed ? 1 : 0, line_number);
  if (columns.empty()) reader.fail(line_number, 1, "expected token names in the header line, found none");
  columns_ = std::move(columns);
  timed_ = timed;
  separator_ = dialect.separator;
  decimal_comma_ = dialect.decimal_comma;
}

std::optional<TimelineRow> TimelineLines::read_row(std::string_view line, std::string_view name,
                                                   int line_number) const {
  TimelineReader reader(name);
  reader.use({.separator = separator_, .decimal_comma = decimal_comma_});
  // No earlier time is passed, so the order of rows is not checked here and is up to the caller.
  return reader.row({line, line_number}, columns_, std::nullopt, timed_);
}

Timeline read_timeline(std::string_view text, std::string_view name) {
  TimelineReader reader(name);
  const std::vector<Line> lines = meaningful_lines(text);
  const std::vector<Line> click_lines = click_lines_of(text);
  if (lines.empty()) reader.fail(1, 1, "expected a header line starting with time, found nothing");
  // Has to precede the reading of the header, which is itself split at the separator found here.
  reader.use(dialect_of(lines.front().text));
  Timeline timeline;
  timeline.columns = reader.header(lines.front());
  std::optional<double> previous_time;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::optional<TimelineRow> row = reader.row(lines[i], timeline.columns, previous_time);
    // An empty row is dropped and leaves previous_time as it was, so the next row is compared with
    // the last one kept.
    if (!row) continue;
    timeline.rows.push_back(std::move(*row));
    previous_time = timeline.rows.back().time;
  }
  if (timeline.rows.empty())
    reader.fail(lines.front().number + 1, 1, "expected rows of values after the header, found none");
  // Clicks wait until all the rows are read, because their times are checked against the first and
  // last row, wherever in the text they stand.
  for (const Line& line : click_lines) timeline.clicks.push_back(reader.click(line, timeline.start(), timeline.end()));
  // A stable sort keeps clicks at the same time in the order the file gives them.
  std::stable_sort(timeline.clicks.begin(), timeline.clicks.end(),
                   [](const TimelineClick& a, const TimelineClick& b) { return a.time < b.time; });
  timeline.index_values();
  return timeline;
}

// The path serves as the name in messages. Its temporary string lives until the call returns,
// which is as long as the reader's view of it is used.
Timeline read_timeline_file(const std::filesystem::path& file) {
  return read_timeline(read_flight_text(file), file.string());
}

}  // namespace bench::timelines
