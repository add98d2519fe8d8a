// The CSV text handling every flight reader shares: a file's bytes read with
// a limit, its lines that say something, and a line split into cells, each
// with the column it starts at, so that a message can point at it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench::timelines {

// One cell: its text without the spaces around it (a quoted cell's without
// its quotes, a doubled quote read as one), and the column (from 1) where it
// starts, or where the cell starts if empty.
struct Cell {
  std::string text;
  int column = 0;
};

struct Line {
  std::string_view text;
  int number = 0;  // from 1
};

// Found text for a message, quoted and cut short: 'abc'.
std::string quote(std::string_view text);

// "name:line:column: what", thrown as a TimelineError.
[[noreturn]] void fail_at(std::string_view name, int line, int column, std::string_view what);

// A space or a tab, which do not count around a cell.
bool is_blank(char c);

// Every line, numbered from 1: CR before LF dropped, a UTF-8 byte order mark
// before the first line passed over.
std::vector<Line> every_line(std::string_view text);

// The lines that say something: every line but blank lines and `#` comments.
std::vector<Line> meaningful_lines(std::string_view text);

// The cells of `line`, split at `separator` outside quotes; a quote left
// open or text after a closing quote is an error naming `name`.
std::vector<Cell> split_cells(const Line& line, char separator, std::string_view name);

// A decimal number as from_chars reads it, with a leading '+' allowed; nothing otherwise.
std::optional<double> plain_number(std::string_view text);

// The mark between a number's whole part and its fraction. A spreadsheet set
// to a language that writes 95,5 separates its cells with ';'.
enum class DecimalMark { point, comma };

// `written` with its decimal comma, where `mark` is the comma, made a point
// for plain_number: 95,5 reads as 95.5, and 95.5 is read there too. A text
// with more than one comma, or a comma and a point (1.234,5: a thousands
// mark), is left as it is, which no reader takes for a number.
std::string with_decimal_point(std::string written, DecimalMark mark);

// The seconds a clock time means (mm:ss or hh:mm:ss, the seconds with a
// fraction if any); nothing when `text` is not one.
std::optional<double> clock_seconds(std::string_view text);

// The whole file, refused (TimelineError naming it) when it is missing, not
// a regular file, larger than any flight file, or unreadable. `kind` names
// what the file should be in the messages: "timeline", "mapping".
std::string read_flight_text(const std::filesystem::path& file, std::string_view kind = "timeline");

}  // namespace bench::timelines
