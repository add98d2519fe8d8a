/*
 * Reads a text of key = value lines into a LogMapping, and uses such a mapping to turn a logger's
 * CSV into a Timeline. MappingReader splits all lines first, then settles the separator and the
 * decimal mark, and only then applies the other settings. Its finish makes the checks that need
 * the whole text and moves the mapping out, so one reader serves one text. read_mapped_log depends
 * on the order of mapping.columns: names are asked for in that order, and the same index finds
 * each column in the table that comes back.
 */
#include "timelines/log_mapping.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <map>

#include "host/run_steps.h"
#include "host/token_catalogue.h"
#include "model/letter_case.h"
#include "timelines/csv_text.h"

namespace bench::timelines {
namespace {

// Call read once, then finish once. Problems are thrown through fail at the first one found, so a
// half-filled mapping never leaves the class.
class MappingReader {
 public:
  explicit MappingReader(std::string_view name) : name_(name) {}

  [[noreturn]] void fail(int line, int column, std::string_view what) const { fail_at(name_, line, column, what); }

  // Each line's key and value, in order. The marks (separator, decimal) go
  // first: a token line's numbers are read with the decimal mark, wherever
  // in the file it is given.
  void read(const std::vector<Line>& lines) {
    std::vector<Entry> entries;
    // Every line is split before any is applied, so a line without '=' is reported ahead of an
    // unknown key higher up.
    for (const Line& line : lines) entries.push_back(entry(line));
    for (const Entry& entry : entries) {
      if (model::same_ignoring_case(entry.key.text, "separator")) {
        separator(entry);
      } else if (model::same_ignoring_case(entry.key.text, "decimal")) {
        decimal(entry);
      }
    }
    // A decimal line wins; without one, a semicolon separator implies the decimal comma, so after
    // "separator = ;" a factor 0,5 is one half. This must be settled before setting runs, because
    // numbers_of and number read mapping.decimal.
    mapping.decimal = decimal_.value_or(mapping.separator == ';' ? DecimalMark::comma : DecimalMark::point);
    for (const Entry& entry : entries) setting(entry);
  }

  // A missing line has no place of its own, so it is reported at last_line.
  LogMapping finish(int last_line) {
    if (mapping.time.time.empty())
      fail(last_line, 1, "expected a line time = COLUMN naming the time column, found none");
    if (mapping.columns.empty()) fail(last_line, 1, "expected at least one line TOKEN = COLUMN, found none");
    // A time column was found above, so time_line_ has been set by now.
    if (!mapping.time.date.empty() && mapping.time.format != LogTimeFormat::clock)
      fail(time_line_, 1, "a date column goes with time format = clock");
    // The move is spelled out because a returned member would otherwise be copied.
    return std::move(mapping);
  }

 private:
  struct Entry {
    Line line;
    Cell key;
    std::string value_only;   // the line with its key and '=' blanked out, so that cells keep their columns
    std::vector<Cell> value;  // split as CSV at commas
  };

  Entry entry(const Line& line) const {
    // The first '=' divides the line, so a column name may contain another one.
    const size_t equals = line.text.find('=');
    if (equals == std::string_view::npos)
      fail(line.number, 1, fmt::format("expected key = value, found {}", quote(line.text)));
    Entry entry{.line = line,
                .key = trimmed(line.text.substr(0, equals), 0),
                .value_only = std::string(line.text),
                .value = {}};
    // In "airspeed = IAS" the first ten characters become blanks and IAS stays at column 12, so
    // messages, and the position arithmetic in numbers_of, fit the line as written.
    std::fill(entry.value_only.begin(), entry.value_only.begin() + static_cast<std::ptrdiff_t>(equals) + 1, ' ');
    entry.value = split_cells({entry.value_only, line.number}, ',', name_);
    // The mark keys are let through because "separator = ," has an empty first cell; a mark that
    // is really absent is refused later by separator or decimal.
    if (entry.value.front().text.empty() && !is_mark_key(entry.key.text))
      fail(line.number, entry.value.front().column, fmt::format("expected a value for {}", quote(entry.key.text)));
    return entry;
  }

  static bool is_mark_key(std::string_view key) {
    return model::same_ignoring_case(key, "separator") || model::same_ignoring_case(key, "decimal");
  }

  void setting(const Entry& entry) {
    const Line& line = entry.line;
    // For keys that take one value: a second cell is refused at its own column. A column name with
    // a comma in it therefore has to be quoted.
    const auto single = [&] {
      if (entry.value.size() > 1)
        fail(line.number, entry.value[1].column, fmt::format("{} takes one value", quote(entry.key.text)));
      return entry.value.front().text;
    };
    const std::string_view key = entry.key.text;
    if (is_mark_key(key)) return;  // read first
    if (model::same_ignoring_case(key, "time")) {
      mapping.time.time = single();
      time_line_ = line.number;
    } else if (model::same_ignoring_case(key, "time format")) {
      const std::string format = single();
      if (model::same_ignoring_case(format, "seconds")) {
        mapping.time.format = LogTimeFormat::seconds;
      } else if (model::same_ignoring_case(format, "clock")) {
        mapping.time.format = LogTimeFormat::clock;
      } else {
        fail(line.number, entry.value.front().column,
             fmt::format("expected seconds or clock, found {}", quote(format)));
      }
    } else if (model::same_ignoring_case(key, "date")) {
      mapping.time.date = single();
    } else if (model::same_ignoring_case(key, "date format")) {
      date_format(entry, single());
    } else {
      // Any key not matched above is taken for a token, so column is also where a misspelt key is
      // refused. A new setting needs its branch before this one, and its name in the message
      // there.
      column(entry);
    }
  }

  // `from` is the offset of `text` in its line, counted from 0, while the cell's column counts
  // from 1. Blank text gives an empty cell at its start.
  static Cell trimmed(std::string_view text, int from) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {.text = {}, .column = from + 1};
    const size_t last = text.find_last_not_of(" \t");
    return {.text = std::string(text.substr(first, last - first + 1)), .column = from + static_cast<int>(first) + 1};
  }

  // A value of one mark: "separator = ," splits into two empty cells, the comma itself.
  static std::string mark_of(const std::vector<Cell>& value) {
    return value.size() == 2 && value[0].text.empty() && value[1].text.empty() ? "," : value[0].text;
  }

  void separator(const Entry& entry) {
    const std::string text = mark_of(entry.value);
    if (text == "," || text == ";" || text == "|") {
      mapping.separator = text.front();
    } else if (model::same_ignoring_case(text, "tab")) {
      // Tab is given as a word because a tab character at the end of the line would be taken for
      // blank space.
      mapping.separator = '\t';
    } else {
      fail(entry.line.number, entry.value.front().column,
           fmt::format("expected , or ; or | or tab as the separator, found {}", quote(text)));
    }
  }

  void decimal(const Entry& entry) {
    const std::string text = mark_of(entry.value);
    if (text == "." || text == ",") {
      decimal_ = text == "." ? DecimalMark::point : DecimalMark::comma;
    } else {
      fail(entry.line.number, entry.value.front().column,
           fmt::format("expected . or , as the decimal mark, found {}", quote(text)));
    }
  }

  void date_format(const Entry& entry, const std::string& format) {
    // The message below spells out both formats, so a format added to this list has to be added
    // there too.
    for (const LogDateFormat known : {LogDateFormat::year_month_day, LogDateFormat::day_month_year}) {
      if (model::same_ignoring_case(format, date_format_name(known))) {
        mapping.time.date_format = known;
        return;
      }
    }
    fail(entry.line.number, entry.value.front().column,
         fmt::format("expected yyyy-mm-dd or dd.mm.yyyy, found {}", quote(format)));
  }

  // The cells after the column, whose commas are the decimal mark's where
  // they stand between two digits and the mark is the comma (VS, 0,0166667:
  // the factor 0.0166667). With a decimal point such a comma would split a
  // number in two, silently: it is refused.
  std::vector<Cell> numbers_of(const Entry& entry) const {
    std::vector<Cell> cells = entry.value;
    const std::string_view text = entry.value_only;
    // Two cells are one number only if nothing but the comma stands between their digits: `end` is
    // the index just past the first cell, the comma must be there, and the next cell must start
    // right after it. A blank after the comma or a quote before the first cell keeps them apart.
    const auto joined_to_next = [&](const Cell& cell, const Cell& next) {
      const size_t end = static_cast<size_t>(cell.column - 1) + cell.text.size();
      const bool unquoted = text[static_cast<size_t>(cell.column - 1)] != '"';
      return unquoted && !cell.text.empty() && std::isdigit(static_cast<unsigned char>(cell.text.back())) &&
             end < text.size() && text[end] == ',' && static_cast<size_t>(next.column - 1) == end + 1 &&
             !next.text.empty() && std::isdigit(static_cast<unsigned char>(next.text.front()));
    };
    // Starts at 1 because cell 0 is the column's name. After a join, i stays put and the longer
    // cell is tested against its new neighbour, so with a decimal comma 0,5,3 runs together into
    // one cell; a factor and an offset are written 0,5, 3.
    for (size_t i = 1; i + 1 < cells.size();) {
      if (!joined_to_next(cells[i], cells[i + 1])) {
        ++i;
      } else if (mapping.decimal == DecimalMark::comma) {
        cells[i].text += "," + cells[i + 1].text;
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      } else {
        const std::string written = cells[i].text + "," + cells[i + 1].text;
        fail(entry.line.number, cells[i].column,
             fmt::format("{} is two numbers, {} and {}, where the decimal mark is the point: write the factor with "
                         "a point, or decimal = , for a comma, or a blank after the comma between two numbers",
                         quote(written), cells[i].text, cells[i + 1].text));
      }
    }
    return cells;
  }

  double number(const Line& line, const Cell& cell, std::string_view what) const {
    // Factor and offset are written with the same decimal mark as the log's own values.
    const std::optional<double> value = plain_number(with_decimal_point(cell.text, mapping.decimal));
    if (!value || !std::isfinite(*value))
      fail(line.number, cell.column, fmt::format("expected a number as the {}, found {}", what, quote(cell.text)));
    return *value;
  }

  void column(const Entry& entry) {
    const Line& line = entry.line;
    const Cell& key = entry.key;
    uint32_t token = 0;
    // A leading digit decides: such a key is read as a number and never looked up by name.
    if (!key.text.empty() && key.text.front() >= '0' && key.text.front() <= '9') {
      const auto number = host::token_number(key.text);
      if (!number)
        fail(line.number, key.column, fmt::format("expected a token number (0x3D or 61), found {}", quote(key.text)));
      token = *number;
    } else if (const host::TokenInfo* info = host::find_token(key.text)) {
      token = info->token;
    } else {
      fail(line.number, key.column,
           fmt::format("unknown key {}; expected separator, decimal, time, time format, date, date format, or a "
                       "token such as airspeed",
                       quote(key.text)));
    }
    const std::vector<Cell> value = numbers_of(entry);
    // Counted after the joining: with a decimal comma, "VS, 0,0166667, 1" splits into four cells
    // but is a column, a factor and an offset.
    if (value.size() > 3)
      fail(line.number, value[3].column, "expected COLUMN[, FACTOR[, OFFSET]], found more cells");
    // Keyed by the token's number, so 61 after 0x3D is caught as well as a repeated name. When the
    // token is already there, emplace changes nothing and `earlier` points to the first line's
    // entry.
    const auto [earlier, added] = lines_.emplace(token, line.number);
    if (!added)
      fail(line.number, key.column, fmt::format("token 0x{:X} again: line {} maps it already", token, earlier->second));
    // Without a factor or an offset the defaults 1 and 0 leave the column's values unchanged.
    // `where` keeps the place in the mapping, because read_mapped_log may have to name it long
    // after the reader is gone.
    mapping.columns.push_back({.token = token,
                               .column = value[0].text,
                               .factor = value.size() > 1 ? number(line, value[1], "factor") : 1.0,
                               .offset = value.size() > 2 ? number(line, value[2], "offset") : 0.0,
                               .where = fmt::format("{}:{}:{}", name_, line.number, value[0].column)});
  }

  // A view only: the caller's name must outlive the reader.
  std::string_view name_;
  LogMapping mapping;
  std::optional<DecimalMark> decimal_;  // none: the separator's
  int time_line_ = 0;
  std::map<uint32_t, int> lines_;  // the line that maps each token
};

}  // namespace

LogMapping read_log_mapping(std::string_view text, std::string_view name) {
  MappingReader reader(name);
  const std::vector<Line> lines = meaningful_lines(text);
  reader.read(lines);
  return reader.finish(lines.empty() ? 1 : lines.back().number);
}

LogMapping read_log_mapping_file(const std::filesystem::path& file) {
  return read_log_mapping(read_flight_text(file, "mapping"), file.string());
}

Timeline read_mapped_log(std::string_view text, std::string_view name, const LogMapping& mapping) {
  std::vector<std::string> wanted;
  // One name for each mapping entry, repeats included, so that two tokens can be fed from the same
  // column and the indexes still match.
  for (const MappedColumn& column : mapping.columns) wanted.push_back(column.column);
  const LogTable table =
      read_log_table(text, name, mapping.separator, mapping.decimal, mapping.time, std::move(wanted));
  std::vector<TokenSeries> series;
  for (size_t i = 0; i < mapping.columns.size(); ++i) {
    const MappedColumn& column = mapping.columns[i];
    // A mapping names its columns on purpose, so one the header lacks is an error. The message is
    // placed in the log, but also says which mapping line asked for the column.
    if (!table.header_column[i])
      fail_at(name, table.header_line, 1,
              fmt::format("no column {} in the header, which {} maps to token 0x{:X}", quote(column.column),
                          column.where, column.token));
    series.push_back({column.token, scaled_column(table, i, column.factor, column.offset)});
  }
  return timeline_of(table, series);
}

}  // namespace bench::timelines
