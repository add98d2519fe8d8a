/*
 * Turns the text of a mapping into a LogMapping line by line, then reads a log through such a
 * mapping. A MappingReader gathers settings and token columns as read() takes each line; finish()
 * checks what only the whole text can show, so it comes last and once. read_mapped_log asks the
 * table reader for the mapped columns, scales each and hands the series to timeline_of. Index i
 * means the same column in the mapping and in the table, which is what ties a token to its
 * numbers.
 */
#include "log_mapping.h"

#include <fmt/format.h>

#include <cmath>
#include <map>

#include "csv_text.h"
#include "letter_case.h"
#include "run_steps.h"
#include "token_catalogue.h"

namespace bench::flights {
namespace {

// Holds the state of one mapping text. name_ is a view, so the caller's name must outlive the
// reader.
class MappingReader {
 public:
  explicit MappingReader(std::string_view name) : name_(name) {}

  [[noreturn]] void fail(int line, int column, std::string_view what) const { fail_at(name_, line, column, what); }

  void read(const Line& line) {
    const size_t equals = line.text.find('=');
    if (equals == std::string_view::npos)
      fail(line.number, 1, fmt::format("expected key = value, found {}", quote(line.text)));
    const Cell key = trimmed(line.text.substr(0, equals), 0);
    // The value's cells, split as CSV at the columns where they stand in the line.
    std::string value_only(line.text);
    // Overwriting the key and '=' with blanks, not cutting them off, keeps the later bytes in
    // place: in "time = Time" the value still starts at column 8.
    std::fill(value_only.begin(), value_only.begin() + static_cast<std::ptrdiff_t>(equals) + 1, ' ');
    const std::vector<Cell> value = split_cells({value_only, line.number}, ',', name_);
    if (value.front().text.empty()) fail(line.number, value.front().column, fmt::format("expected a value for {}", quote(key.text)));
    // Called by the keys that take one cell. The separator key can't use it, because a comma as
    // its value splits into two cells.
    const auto single = [&] {
      if (value.size() > 1) fail(line.number, value[1].column, fmt::format("{} takes one value", quote(key.text)));
      return value.front().text;
    };
    if (same_ignoring_case(key.text, "separator")) {
      separator(line, value);
    } else if (same_ignoring_case(key.text, "time")) {
      mapping.time.time = single();
      // Kept for finish(): the lines may come in any order, so a date at odds with the time format
      // shows only once all are read.
      time_line_ = line.number;
    } else if (same_ignoring_case(key.text, "time format")) {
      const std::string format = single();
      if (same_ignoring_case(format, "seconds")) {
        mapping.time.format = LogTimeFormat::seconds;
      } else if (same_ignoring_case(format, "clock")) {
        mapping.time.format = LogTimeFormat::clock;
      } else {
        fail(line.number, value.front().column, fmt::format("expected seconds or clock, found {}", quote(format)));
      }
    } else if (same_ignoring_case(key.text, "date")) {
      mapping.time.date = single();
    } else {
      column(line, key, value);
    }
  }

  // Runs the checks that need the whole text. It moves the mapping out, so the reader is spent
  // afterwards.
  LogMapping finish(int last_line) {
    if (mapping.time.time.empty())
      fail(last_line, 1, "expected a line time = COLUMN naming the time column, found none");
    if (mapping.columns.empty()) fail(last_line, 1, "expected at least one line TOKEN = COLUMN, found none");
    // A time column was found above, so time_line_ holds a real line by now.
    if (!mapping.time.date.empty() && mapping.time.format != LogTimeFormat::clock)
      fail(time_line_, 1, "a date column goes with time format = clock");
    return std::move(mapping);
  }

 private:
  // `from` is where `text` begins in its line, counted from 0, while the column given back counts
  // from 1: "  IAS" with `from` 0 gives column 3. Text that is all blanks gives an empty cell at
  // its start.
  static Cell trimmed(std::string_view text, int from) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {.text = {}, .column = from + 1};
    const size_t last = text.find_last_not_of(" \t");
    return {.text = std::string(text.substr(first, last - first + 1)), .column = from + static_cast<int>(first) + 1};
  }

  void separator(const Line& line, const std::vector<Cell>& value) {
    // "separator = ," splits into two empty cells: the comma itself.
    const std::string text = value.size() == 2 && value[0].text.empty() && value[1].text.empty() ? "," : value[0].text;
    if (text == "," || text == ";" || text == "|") {
      mapping.separator = text.front();
    } else if (same_ignoring_case(text, "tab")) {
      mapping.separator = '\t';
    } else {
      fail(line.number, value.front().column, fmt::format("expected , or ; or | or tab as the separator, found {}", quote(text)));
    }
  }

  // A factor or offset must be finite, since an infinity or NaN would spread to the numbers of its
  // whole column.
  double number(const Line& line, const Cell& cell, std::string_view what) const {
    const std::optional<double> value = plain_number(cell.text);
    if (!value || !std::isfinite(*value))
      fail(line.number, cell.column, fmt::format("expected a number as the {}, found {}", what, quote(cell.text)));
    return *value;
  }

  // The key's first character picks the reading: a digit means a token number, anything else a
  // catalogue name, so each kind gets its own message when it fails.
  void column(const Line& line, const Cell& key, const std::vector<Cell>& value) {
    uint32_t token = 0;
    if (!key.text.empty() && key.text.front() >= '0' && key.text.front() <= '9') {
      const auto number = token_number(key.text);
      if (!number)
        fail(line.number, key.column, fmt::format("expected a token number (0x3D or 61), found {}", quote(key.text)));
      token = *number;
    } else if (const TokenInfo* info = find_token(key.text)) {
      token = info->token;
    } else {
      fail(line.number, key.column,
           fmt::format("unknown key {}; expected separator, time, time format, date, or a token such as airspeed",
                       quote(key.text)));
    }
    if (value.size() > 3)
      fail(line.number, value[3].column, "expected COLUMN[, FACTOR[, OFFSET]], found more cells");
    // emplace leaves an existing entry alone, so on a repeat `earlier` still points to the first
    // line. The map goes by number, so 0x3D and 61 clash although they are spelled differently.
    const auto [earlier, added] = lines_.emplace(token, line.number);
    if (!added)
      fail(line.number, key.column, fmt::format("token 0x{:X} again: line {} maps it already", token, earlier->second));
    // A cell left out gives factor 1 or offset 0, which changes nothing. With "VS, 2, 10" a 3 in
    // the log becomes 16.
    mapping.columns.push_back({.token = token,
                               .column = value[0].text,
                               .factor = value.size() > 1 ? number(line, value[1], "factor") : 1.0,
                               .offset = value.size() > 2 ? number(line, value[2], "offset") : 0.0,
                               .where = fmt::format("{}:{}:{}", name_, line.number, value[0].column)});
  }

  std::string_view name_;
  LogMapping mapping;
  int time_line_ = 0;
  std::map<uint32_t, int> lines_;  // the line that maps each token
};

}  // namespace

LogMapping read_log_mapping(std::string_view text, std::string_view name) {
  MappingReader reader(name);
  const std::vector<Line> lines = meaningful_lines(text);
  for (const Line& line : lines) reader.read(line);
  return reader.finish(lines.empty() ? 1 : lines.back().number);
}

LogMapping read_log_mapping_file(const std::filesystem::path& file) {
  return read_log_mapping(read_flight_text(file, "mapping"), file.string());
}

Timeline read_mapped_log(std::string_view text, std::string_view name, const LogMapping& mapping) {
  std::vector<std::string> wanted;
  for (const MappedColumn& column : mapping.columns) wanted.push_back(column.column);
  const LogTable table = read_log_table(text, name, mapping.separator, mapping.time, std::move(wanted));
  std::vector<TokenSeries> series;
  for (size_t i = 0; i < mapping.columns.size(); ++i) {
    const MappedColumn& column = mapping.columns[i];
    // read_log_table lets an absent column pass and only records none for it, so the error is
    // raised here, where the mapping line that asked for it is known.
    if (!table.header_column[i])
      fail_at(name, table.header_line, 1,
              fmt::format("no column {} in the header, which {} maps to token 0x{:X}", quote(column.column),
                          column.where, column.token));
    series.push_back({column.token, scaled_column(table, i, column.factor, column.offset)});
  }
  return timeline_of(table, series);
}

}  // namespace bench::flights
