#include "timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "run_steps.h"
#include "token_catalogue.h"

namespace bench::flights {
namespace {

// Far beyond any flight a person writes; it stops a wrong file (a video, a
// disk image) from being read into memory whole.
constexpr std::uintmax_t largest_timeline_file = 64 * 1024 * 1024;

// Found text quoted in a message is cut to this many bytes.
constexpr size_t quoted_length = 40;

// One comma-separated cell: its text without the spaces around it, and the
// column (from 1) where that text starts, or where the cell starts if empty.
struct Cell {
  std::string_view text;
  int column = 0;
};

struct Line {
  std::string_view text;
  int number = 0;
};

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string quote(std::string_view text) {
  if (text.size() <= quoted_length) return fmt::format("'{}'", text);
  return fmt::format("'{}...'", text.substr(0, quoted_length));
}

// A decimal number as from_chars reads it, with a leading '+' allowed; nothing otherwise.
std::optional<double> plain_number(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The seconds a clock time means (mm:ss or hh:mm:ss, the seconds with a
// fraction if any); nothing when `text` is not one.
std::optional<double> clock_seconds(std::string_view text) {
  double total = 0;
  int parts = 0;
  for (;;) {
    const size_t colon = text.find(':');
    const std::string_view part = text.substr(0, colon);
    const bool last = colon == std::string_view::npos;
    if (part.empty() || part.front() == '+' || part.front() == '-') return std::nullopt;
    if (!last && part.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const std::optional<double> value = plain_number(part);
    if (!value || (parts > 0 && *value >= 60)) return std::nullopt;
    total = total * 60 + *value;
    ++parts;
    if (last) break;
    text.remove_prefix(colon + 1);
  }
  if (parts < 2 || parts > 3) return std::nullopt;
  return total;
}

class Reader {
 public:
  explicit Reader(std::string_view name) : name_(name) {}

  [[noreturn]] void fail(int line, int column, std::string_view what) const {
    throw TimelineError(fmt::format("{}:{}:{}: {}", name_, line, column, what));
  }

  std::vector<Cell> cells(const Line& line) const {
    std::vector<Cell> cells;
    size_t start = 0;
    while (true) {
      const size_t comma = std::min(line.text.find(',', start), line.text.size());
      size_t first = start;
      size_t last = comma;
      while (first < last && is_blank(line.text[first])) ++first;
      while (last > first && is_blank(line.text[last - 1])) --last;
      cells.push_back({line.text.substr(first, last - first), static_cast<int>(first) + 1});
      if (comma == line.text.size()) return cells;
      start = comma + 1;
    }
  }

  TimelineColumn column(const Cell& cell, int line) const {
    const size_t colon = cell.text.find(':');
    const std::string_view name = cell.text.substr(0, colon);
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
    TimelineColumn column{
        .token = token,
        .interpolation = info && info->kind == TokenKind::switch_like ? Interpolation::step : Interpolation::linear,
        .header = std::string(cell.text)};
    if (colon != std::string_view::npos) {
      const std::string_view suffix = cell.text.substr(colon + 1);
      const int suffix_column = cell.column + static_cast<int>(colon) + 1;
      if (suffix == "linear") {
        column.interpolation = Interpolation::linear;
      } else if (suffix == "step") {
        column.interpolation = Interpolation::step;
      } else {
        fail(line, suffix_column, fmt::format("expected linear or step after ':', found {}", quote(suffix)));
      }
    }
    return column;
  }

  std::vector<TimelineColumn> header(const Line& line) const {
    const std::vector<Cell> found = cells(line);
    if (found.front().text != "time")
      fail(line.number, found.front().column,
           fmt::format("expected 'time' as the first column, found {}", quote(found.front().text)));
    std::vector<TimelineColumn> columns;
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

  std::optional<double> number(const Cell& cell, int line, std::string_view column) const {
    if (cell.text.empty()) return std::nullopt;
    std::string_view text = cell.text;
    // from_chars takes no leading '+'; "+5" is a number people write.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
      fail(line, cell.column, fmt::format("{} for {} is beyond the range of a number", quote(cell.text), column));
    }
    if (error != std::errc() || end != text.data() + text.size())
      fail(line, cell.column,
           fmt::format("expected a number for {} (or nan, inf, -inf, or nothing), found {}", column, quote(cell.text)));
    return value;
  }

  // A row's time: a finite number of seconds, nothing else (no nan, no
  // blank). A clock time such as 01:30 is refused with the number it means.
  double seconds(const Cell& cell, int line) const {
    const std::optional<double> value = plain_number(cell.text);
    if (!value || !std::isfinite(*value)) {
      const std::optional<double> clock = clock_seconds(cell.text);
      fail(line, cell.column,
           clock ? fmt::format("expected a time in seconds, found the clock time {}: write it {:g}", quote(cell.text),
                               *clock)
                 : fmt::format("expected a time in seconds (a number such as 12.5), found {}", quote(cell.text)));
    }
    return *value;
  }

  TimelineRow row(const Line& line, const std::vector<TimelineColumn>& columns,
                  const std::optional<double>& previous_time) const {
    const std::vector<Cell> found = cells(line);
    if (found.size() != columns.size() + 1) {
      // Too many: the first cell too many; too few: the end of the line.
      const int column =
          found.size() > columns.size() + 1 ? found[columns.size() + 1].column : static_cast<int>(line.text.size()) + 1;
      fail(line.number, column,
           fmt::format("expected {} cells as the header has, found {}", columns.size() + 1, found.size()));
    }
    const Cell& time_cell = found.front();
    const double time = seconds(time_cell, line.number);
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
  std::string_view name_;
};

// The lines that say something: no blank lines, no `#` comments; CR before LF dropped.
std::vector<Line> meaningful_lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  size_t start = 0;
  // A spreadsheet may start its CSV with the UTF-8 byte order mark; it is not part of the header.
  if (text.starts_with("\xEF\xBB\xBF")) start = 3;
  while (start < text.size()) {
    const size_t newline = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, newline - start);
    ++number;
    start = newline + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    lines.push_back({line, number});
  }
  return lines;
}

// The value of one column at `time`, given the index of the last row at or before it.
std::optional<double> column_value(const Timeline& timeline, size_t column, size_t at_or_before, double time) {
  const auto& rows = timeline.rows;
  size_t earlier = at_or_before + 1;
  while (earlier > 0 && !rows[earlier - 1].cells[column]) --earlier;
  if (earlier == 0) return std::nullopt;
  const TimelineRow& from = rows[earlier - 1];
  const double held = *from.cells[column];
  if (timeline.columns[column].interpolation == Interpolation::step || !std::isfinite(held) || from.time == time)
    return held;
  for (size_t later = at_or_before + 1; later < rows.size(); ++later) {
    if (!rows[later].cells[column]) continue;
    const double next = *rows[later].cells[column];
    if (!std::isfinite(next)) return held;
    const double fraction = (time - from.time) / (rows[later].time - from.time);
    return held + (next - held) * fraction;
  }
  return held;
}

}  // namespace

std::vector<TokenValue> Timeline::values_at(double time) const {
  std::vector<TokenValue> values;
  if (rows.empty() || !(time >= start())) return values;  // before the first row (or not a time): nothing set yet
  const auto after =
      std::upper_bound(rows.begin(), rows.end(), time, [](double t, const TimelineRow& row) { return t < row.time; });
  const size_t at_or_before = static_cast<size_t>(after - rows.begin()) - 1;
  for (size_t column = 0; column < columns.size(); ++column) {
    if (const auto value = column_value(*this, column, at_or_before, time))
      values.push_back({columns[column].token, *value});
  }
  return values;
}

Timeline read_timeline(std::string_view text, std::string_view name) {
  const Reader reader(name);
  const std::vector<Line> lines = meaningful_lines(text);
  if (lines.empty()) reader.fail(1, 1, "expected a header line starting with time, found nothing");
  Timeline timeline;
  timeline.columns = reader.header(lines.front());
  std::optional<double> previous_time;
  for (size_t i = 1; i < lines.size(); ++i) {
    timeline.rows.push_back(reader.row(lines[i], timeline.columns, previous_time));
    previous_time = timeline.rows.back().time;
  }
  if (timeline.rows.empty())
    reader.fail(lines.front().number + 1, 1, "expected rows of values after the header, found none");
  return timeline;
}

Timeline read_timeline_file(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error))
    throw TimelineError(fmt::format("{}: not a timeline file (no such file, or not a regular file)", file.string()));
  if (std::filesystem::file_size(file, error) > largest_timeline_file)
    throw TimelineError(fmt::format("{}: larger than a timeline can be ({} MiB at most)", file.string(),
                                    largest_timeline_file / (1024 * 1024)));
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw TimelineError(fmt::format("{}: cannot be opened", file.string()));
  const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (stream.bad()) throw TimelineError(fmt::format("{}: cannot be read", file.string()));
  return read_timeline(text, file.string());
}

}  // namespace bench::flights
