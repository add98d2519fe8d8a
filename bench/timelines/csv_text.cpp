/*
 * Splits flight text into lines and cells and turns cells into numbers. read_flight_text() gives
 * the whole file as a string; every_line() and meaningful_lines() cut a text into views, so that
 * text must outlive them, while split_cells() copies each cell out. Broken quoting throws through
 * fail_at() with a line and column, but a text that is no number gives an empty optional for the
 * caller to judge.
 */
#include "timelines/csv_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

#include "timelines/timeline.h"

namespace bench::timelines {
namespace {

// Far beyond any flight a person writes or a day's avionics log; it stops a
// wrong file (a video, a disk image) from being read into memory whole.
constexpr std::uintmax_t largest_flight_file = 64 * 1024 * 1024;

// Found text quoted in a message is cut to this many bytes.
constexpr size_t quoted_length = 40;

// The text of the quoted cell whose opening quote is at `open`, into
// `text`; returns where the text after its closing quote starts.
size_t quoted_cell(const Line& line, size_t open, std::string& text, std::string_view name) {
  // With `open` at 0, the line `"a""b",1` gathers a"b and returns 6, the place of the comma. A
  // separator inside the quotes is copied like any other character.
  for (size_t at = open + 1; at < line.text.size(); ++at) {
    if (line.text[at] != '"') {
      text += line.text[at];
    } else if (at + 1 < line.text.size() && line.text[at + 1] == '"') {
      text += '"';
      ++at;
    } else {
      return at + 1;
    }
  }
  fail_at(name, line.number, static_cast<int>(open) + 1,
          "expected '\"' to end the quoted cell on its line, found the end of the line");
}

}  // namespace

std::string quote(std::string_view text) {
  if (text.size() <= quoted_length) return fmt::format("'{}'", text);
  return fmt::format("'{}...'", text.substr(0, quoted_length));
}

void fail_at(std::string_view name, int line, int column, std::string_view what) {
  throw TimelineError(fmt::format("{}:{}:{}: {}", name, line, column, what));
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::vector<Line> every_line(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  size_t start = 0;
  // A spreadsheet may start its CSV with the UTF-8 byte order mark; it is not part of the header.
  if (text.starts_with("\xEF\xBB\xBF")) start = 3;
  while (start < text.size()) {
    // The end of the text closes the last line too, and a final newline adds no empty line: "a\nb"
    // and "a\nb\n" both give two lines.
    const size_t newline = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, newline - start);
    start = newline + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, ++number});
  }
  return lines;
}

std::vector<Line> meaningful_lines(std::string_view text) {
  // Numbered before the others are removed, so a message still gives the line's place in the whole
  // text.
  std::vector<Line> lines = every_line(text);
  std::erase_if(lines, [](const Line& line) {
    const size_t first = line.text.find_first_not_of(" \t");
    return first == std::string_view::npos || line.text[first] == '#';
  });
  return lines;
}

std::vector<Cell> split_cells(const Line& line, char separator, std::string_view name) {
  const std::string_view text = line.text;
  std::vector<Cell> cells;
  size_t at = 0;
  while (true) {
    while (at < text.size() && is_blank(text[at])) ++at;
    // Taken after the blanks are skipped, so it points at the cell's first character: in "95, 100"
    // the second cell has column 5.
    Cell cell{.text = {}, .column = static_cast<int>(at) + 1};
    if (at < text.size() && text[at] == '"') {
      at = quoted_cell(line, at, cell.text, name);
      while (at < text.size() && is_blank(text[at])) ++at;
      if (at < text.size() && text[at] != separator)
        fail_at(name, line.number, static_cast<int>(at) + 1,
                fmt::format("expected '{}' after the quoted cell, found {}", separator, quote(text.substr(at, 1))));
    } else {
      const size_t end = std::min(text.find(separator, at), text.size());
      size_t last = end;
      while (last > at && is_blank(text[last - 1])) --last;
      cell.text = std::string(text.substr(at, last - at));
      at = end;
    }
    cells.push_back(std::move(cell));
    // Only a separator leads on to another cell, so "95," gives two cells, the second empty, and
    // an empty line gives one empty cell.
    if (at >= text.size()) return cells;
    ++at;  // the separator
  }
}

std::optional<double> plain_number(std::string_view text) {
  // from_chars takes no leading '+'. The sign is left on "+-5", so that it is refused and not read
  // as -5.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "95kt" gives nothing, and so does a number too large for a
  // double.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string with_decimal_point(std::string written, DecimalMark mark) {
  if (mark == DecimalMark::comma && std::count(written.begin(), written.end(), ',') == 1 &&
      written.find('.') == std::string::npos)
    written[written.find(',')] = '.';
  return written;
}

std::optional<double> clock_seconds(std::string_view text) {
  double total = 0;
  int parts = 0;
  for (;;) {
    const size_t colon = text.find(':');
    const std::string_view part = text.substr(0, colon);
    const bool last = colon == std::string_view::npos;
    // plain_number would accept a sign, which has no place inside a clock time.
    if (part.empty() || part.front() == '+' || part.front() == '-') return std::nullopt;
    if (!last && part.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const std::optional<double> value = plain_number(part);
    if (!value || (parts > 0 && *value >= 60)) return std::nullopt;
    // "1:02:03.5" runs through 1, 62 and 3723.5. The first part may be 60 or more: "90:00" is 5400
    // seconds.
    total = total * 60 + *value;
    ++parts;
    if (last) break;
    text.remove_prefix(colon + 1);
  }
  if (parts < 2 || parts > 3) return std::nullopt;
  return total;
}

std::string read_flight_text(const std::filesystem::path& file, std::string_view kind) {
  std::error_code error;
  // The error_code form does not throw: a path that cannot be examined counts as no regular file
  // and ends in the TimelineError below.
  if (!std::filesystem::is_regular_file(file, error))
    throw TimelineError(
        fmt::format("{}: not a {} file (no such file, or not a regular file)", file.string(), kind));
  if (std::filesystem::file_size(file, error) > largest_flight_file)
    throw TimelineError(fmt::format("{}: larger than a {} can be ({} MiB at most)", file.string(), kind,
                                    largest_flight_file / (1024 * 1024)));
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw TimelineError(fmt::format("{}: cannot be opened", file.string()));
  std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (stream.bad()) throw TimelineError(fmt::format("{}: cannot be read", file.string()));
  return text;
}

}  // namespace bench::timelines
