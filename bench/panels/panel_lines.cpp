/*
 * Holds a panel file as a vector of lines that own their text, answers where its sections and keys
 * stand, and joins the lines again into bytes. The lookups work out the section spans afresh from
 * the current lines on each call, and their results are plain indices. An insert or erase
 * therefore leaves earlier spans and indices out of date, and they must be looked up again. What a
 * line is comes from the line reader, which keeps both in agreement.
 */
#include "panels/panel_lines.h"

#include <fmt/format.h>

#include <algorithm>

#include "model/letter_case.h"

namespace bench::panels {
namespace {

// The digits that end `key`.
std::string_view digits_of(std::string_view key) {
  size_t first = key.size();
  while (first > 0 && key[first - 1] >= '0' && key[first - 1] <= '9') --first;
  return key.substr(first);
}

// How many digits the numbers of `prefix`NN among `names` take: the width of
// the padded ones (gauge07: 2), else 1 when some are written unpadded
// (gauge7), else `otherwise`.
int width_of_numbers(const std::vector<std::string_view>& names, std::string_view prefix, int otherwise) {
  int padded = 0;
  bool unpadded = false;
  for (const std::string_view name : names) {
    if (!number_after(name, prefix)) continue;
    const std::string_view digits = digits_of(name);
    // Only a leading zero proves padding: gauge10 is written the same in either style and counts
    // for neither, so a section of gauge10 and gauge11 alone gives `otherwise`.
    if (digits.size() > 1 && digits.starts_with('0')) padded = std::max(padded, static_cast<int>(digits.size()));
    if (digits.size() == 1 && !digits.starts_with('0')) unpadded = true;
  }
  return padded > 0 ? padded : unpadded ? 1 : otherwise;
}

bool ends_with_newline(const PanelLine& line) {
  return line.end.ends_with('\n');
}

}  // namespace

std::string renumbered(std::string_view key, int number, int width) {
  const std::string_view digits = digits_of(key);
  // Several digits without a leading zero do not show their padding, so `width` decides: gauge10
  // changed to 9 becomes gauge09 with width 2 and gauge9 with width 1. The count is a minimum, so
  // gauge9 changed to 10 becomes gauge10.
  const int digit_count = digits.starts_with('0') || digits.size() == 1 ? static_cast<int>(digits.size()) : width;
  return fmt::format("{}{:0{}}", key.substr(0, key.size() - digits.size()), number, digit_count);
}

// Copies the lines into strings of their own, so the object no longer needs `bytes` afterwards.
PanelLines::PanelLines(std::string_view bytes) {
  const PanelFileBytes file = split_lines(bytes);
  byte_order_mark_ = file.byte_order_mark;
  for (const PhysicalLine& line : file.lines)
    lines.push_back({std::string(line.text), std::string(line.end), static_cast<int>(lines.size()) + 1});
}

std::string PanelLines::bytes() const {
  std::string text = byte_order_mark_;
  for (const PanelLine& line : lines) text += line.text + line.end;
  return text;
}

std::vector<SectionSpan> PanelLines::sections() const {
  std::vector<SectionSpan> spans;
  for (size_t index = 0; index < lines.size(); ++index) {
    if (const auto name = section_name_of(lines[index].text)) {
      // A span is first taken to run to the end of the file and is cut short here when the next
      // header turns up; lines before the first header belong to none.
      if (!spans.empty()) spans.back().end = index;
      spans.push_back({std::string(*name), index, lines.size()});
    }
  }
  return spans;
}

std::optional<SectionSpan> PanelLines::titles_section() const {
  for (const SectionSpan& section : sections()) {
    if (model::lower_case(section.name) == "window titles") return section;
  }
  return std::nullopt;
}

std::optional<SectionSpan> PanelLines::window_section(int number) const {
  for (const SectionSpan& section : sections()) {
    // Compared as numbers, so [Window1] and [WINDOW01] are both window 1; an empty optional equals
    // no number.
    if (number_after(section.name, "window") == number) return section;
  }
  return std::nullopt;
}

std::optional<size_t> PanelLines::numbered_key_line(const SectionSpan& section, std::string_view prefix,
                                                    int number) const {
  for (size_t index = section.header + 1; index < section.end; ++index) {
    const auto key = key_of(lines[index].text);
    if (key && number_after(*key, prefix) == number) return index;
  }
  return std::nullopt;
}

std::vector<size_t> PanelLines::key_lines(const SectionSpan& section, std::string_view lower_key) const {
  std::vector<size_t> found;
  for (size_t index = section.header + 1; index < section.end; ++index) {
    const auto key = key_of(lines[index].text);
    if (key && model::same_ignoring_case(*key, lower_key)) found.push_back(index);
  }
  return found;
}

size_t PanelLines::last_key_line(const SectionSpan& section) const {
  size_t last = section.header;
  for (size_t index = section.header + 1; index < section.end; ++index) {
    // A line the reader refuses counts as well as a key, so what follows the result in the section
    // is blank lines and comments alone.
    if (read_line(lines[index].text).kind != LineKind::blank) last = index;
  }
  return last;
}

int PanelLines::number_width(const SectionSpan* section, std::string_view prefix, int otherwise) const {
  std::vector<std::string_view> keys;
  const size_t first = section ? section->header + 1 : 0;
  const size_t end = section ? section->end : lines.size();
  for (size_t index = first; index < end; ++index) {
    if (const auto key = key_of(lines[index].text)) keys.push_back(*key);
  }
  return width_of_numbers(keys, prefix, otherwise);
}

int PanelLines::section_number_width(std::string_view prefix, int otherwise) const {
  std::vector<std::string_view> names;
  for (const PanelLine& line : lines) {
    if (const auto name = section_name_of(line.text)) names.push_back(*name);
  }
  return width_of_numbers(names, prefix, otherwise);
}

std::string PanelLines::line_end_near(size_t index) const {
  if (index < lines.size() && ends_with_newline(lines[index])) return lines[index].end;
  size_t crlf = 0;
  size_t lf = 0;
  for (const PanelLine& line : lines) {
    if (line.end == "\r\n") ++crlf;
    if (line.end == "\n") ++lf;
  }
  // Equal counts, and so a file without any line end, give CR LF.
  return lf > crlf ? "\n" : "\r\n";  // a panel file is a Windows file
}

void PanelLines::insert(size_t after, std::string text) {
  const size_t at = after == std::string::npos ? 0 : after + 1;
  std::string end = line_end_near(after == std::string::npos ? 0 : after);
  // In "a\nb", appending "c" gives the b an LF and the c no end: "a\nb\nc". An empty file skips
  // this, so its first line does get an end.
  if (at == lines.size() && !lines.empty() && !ends_with_newline(lines.back())) {
    // The file keeps ending without a newline, now after the new line; a CR
    // that ended it gets its LF.
    lines.back().end += lines.back().end.empty() ? end : "\n";
    end.clear();
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), PanelLine{std::move(text), std::move(end), 0});
}

// The range must lie within `lines`, as vector::erase requires.
void PanelLines::erase(size_t first, size_t count) {
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
              lines.begin() + static_cast<std::ptrdiff_t>(first + count));
}

}  // namespace bench::panels
