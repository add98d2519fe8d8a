/*
 * Splits a panel file's bytes into lines and takes single lines apart into views of the caller's
 * bytes, so those bytes must outlive the pieces. read_line is the centre: it cuts the comment
 * found by comment_start, trims what is left and then decides what the line is; section_name_of
 * and key_of are short forms of it. Each piece carries its offset through the cuts, which lets a
 * message name a column of the uncut line.
 */
#include "panels/panel_line_reader.h"

#include <fmt/format.h>

#include <algorithm>

#include "model/letter_case.h"

namespace bench::panels {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool is_space_or_tab(char c) {
  return c == ' ' || c == '\t';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

PanelFileLine refused(PanelFileLine read, LineKind kind, LinePiece blamed) {
  read.kind = kind;
  read.blamed = blamed;
  return read;
}

}  // namespace

PanelFileBytes split_lines(std::string_view bytes) {
  PanelFileBytes file;
  if (bytes.starts_with(byte_order_mark)) {
    file.byte_order_mark = bytes.substr(0, byte_order_mark.size());
    bytes.remove_prefix(byte_order_mark.size());
  }
  while (!bytes.empty()) {
    const size_t newline = bytes.find('\n');
    PhysicalLine line{bytes.substr(0, newline), newline == std::string_view::npos ? "" : bytes.substr(newline, 1)};
    // A last line without LF that ends in CR comes here too: its end was empty and becomes that
    // one CR. For "ab\r\n" the text shrinks to "ab" and the end is read again from byte 2, two
    // bytes long.
    if (line.text.ends_with('\r')) {
      line.text.remove_suffix(1);
      line.end = bytes.substr(line.text.size(), line.end.size() + 1);
    }
    file.lines.push_back(line);
    bytes.remove_prefix(line.text.size() + line.end.size());
  }
  return file;
}

LinePiece LinePiece::trimmed() const {
  const std::string_view inner = trim_blanks(text);
  return {inner, offset + static_cast<size_t>(inner.data() - text.data())};
}

PanelFileLine read_line(std::string_view line) {
  PanelFileLine read{.comment = comment_start(line)};
  // The comment goes before anything else is looked at, so an '=' or ']' inside it decides
  // nothing.
  const LinePiece content = LinePiece{line.substr(0, read.comment), 0}.trimmed();
  if (content.text.empty()) return read;

  if (content.text.front() == '[') {
    const size_t close = content.text.find(']');
    if (close == std::string_view::npos) return refused(read, LineKind::unclosed_section, content.after_end());
    const LinePiece after = content.from(close + 1).trimmed();
    if (!after.text.empty()) return refused(read, LineKind::text_after_section, after);
    // `close` counts from the '[' that from(1) has dropped, hence 1 less: in "[ab]" it is 3, and
    // before(2) keeps "ab".
    const LinePiece name = content.from(1).before(close - 1).trimmed();
    if (name.text.empty()) return refused(read, LineKind::unnamed_section, name);
    read.kind = LineKind::section;
    read.name = name;
    return read;
  }

  // The first '=' divides the line; later ones belong to the value, as in "a=b=c", whose value is
  // "b=c".
  const size_t equals = content.text.find('=');
  if (equals == std::string_view::npos) return refused(read, LineKind::neither, content);
  const LinePiece key = content.before(equals).trimmed();
  if (key.text.empty()) return refused(read, LineKind::nothing_before_equals, key);
  read.kind = LineKind::key;
  read.name = key;
  read.value = content.from(equals + 1).trimmed();
  return read;
}

std::optional<std::string_view> section_name_of(std::string_view line) {
  const PanelFileLine read = read_line(line);
  if (read.kind != LineKind::section) return std::nullopt;
  return read.name.text;
}

std::optional<std::string_view> key_of(std::string_view line) {
  const PanelFileLine read = read_line(line);
  if (read.kind != LineKind::key) return std::nullopt;
  return read.name.text;
}

size_t comment_start(std::string_view line) {
  const size_t slashes = std::min(line.find("//"), line.size());
  for (size_t at = 0; at < slashes; ++at) {
    if (line[at] == ';' && (at == 0 || is_space_or_tab(line[at - 1]))) return at;
  }
  return slashes;
}

std::string with_comment(std::string_view text, std::string_view comment) {
  const bool needs_space = comment.starts_with(';') && !text.empty() && !is_space_or_tab(text.back());
  return fmt::format("{}{}{}", text, needs_space ? " " : "", comment);
}

std::optional<int> number_after(std::string_view key, std::string_view prefix) {
  if (key.size() <= prefix.size() || !model::same_ignoring_case(key.substr(0, prefix.size()), prefix)) return std::nullopt;
  const std::string_view digits = key.substr(prefix.size());
  // The limit of six digits keeps std::stoi from throwing on overflow, and the size test above
  // leaves at least one digit for it.
  if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
  return std::stoi(std::string(digits));
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_space_or_tab(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space_or_tab(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace bench::panels
