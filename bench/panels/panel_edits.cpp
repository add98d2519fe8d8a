/*
 * Each public edit takes the text of a panel file and returns the whole edited text, keeping no
 * state between calls. It reads the text into a model, checks the request against that model, and
 * changes single lines in a separate PanelLines copy so the rest keeps its layout. Beside that it
 * builds the model the result should give, and `checked` reads the edited bytes back and throws
 * PanelEditError unless the two agree. Line numbers in the model belong to the text as given, so
 * edits look lines up and renumber them before they insert or erase above them.
 */
#include "panels/panel_edits.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "model/letter_case.h"
#include "panels/gauge_line.h"
#include "panels/panel_lines.h"
#include "panels/panel_reader.h"

namespace bench::panels {
namespace {

constexpr std::string_view edited_file_name = "panel.cfg";

// The window keys an edit may write, in the order a new section lists them.
constexpr std::array<std::string_view, 11> editable_window_keys = {
    "title",   "file",  "file_1024",       "size_mm", "position", "window_pos", "window_size", "window_size_ratio",
    "visible", "ident", "background_color"};

// Serves both the given text and the edited one. A PanelFileError comes out as a PanelEditError
// that starts with the edit's name, so callers have one error type to handle for text the reader
// rejects.
PanelFile read_for_edit(std::string_view text, std::string_view what) {
  try {
    return read_panel(text, edited_file_name);
  } catch (const PanelFileError& error) {
    throw PanelEditError(fmt::format("{}: {}", what, error.what()));
  }
}

std::string window_label(int window) {
  return fmt::format("window {:02}", window);
}

std::string gauge_label(int window, int gauge) {
  return fmt::format("gauge{:02} of window {:02}", gauge, window);
}

// The reference points into `panel`, which must outlive it. An empty panel gets its own message
// because `size() - 1` on an unsigned zero would wrap to a huge number.
const PanelWindow& window_of(const PanelFile& panel, int window) {
  if (window < 0 || static_cast<size_t>(window) >= panel.windows.size())
    throw PanelEditError(
        panel.windows.empty()
            ? fmt::format("{} names no window, so there is no {}", edited_file_name, window_label(window))
            : fmt::format("there is no {} in {}: its windows are 00 to {:02}", window_label(window), edited_file_name,
                          panel.windows.size() - 1));
  return panel.windows[window];
}

// Gauges are looked up by index, which works because a gauge's number is its index in the window.
// The reference lives as long as `window` does.
const GaugePlace& place_of(const PanelWindow& window, int gauge) {
  if (gauge < 0 || static_cast<size_t>(gauge) >= window.gauges.size())
    throw PanelEditError(
        window.gauges.empty()
            ? fmt::format("there is no {}: the window has no gauges", gauge_label(window.number, gauge))
            : fmt::format("there is no {}: its gauges are gauge00 to gauge{:02}", gauge_label(window.number, gauge),
                          window.gauges.size() - 1));
  return window.gauges[gauge];
}

// A text the edit writes into a line: it must stay on that line and be read whole.
void check_writable(std::string_view text, std::string_view what, std::string_view also_refused = "") {
  // It throws on each call, so the checks after a refusal do not run.
  const auto refuse = [&](std::string_view why) {
    throw PanelEditError(
        fmt::format("{} '{}' cannot be written in {}: {}", what, printable(text), edited_file_name, why));
  };
  if (text.find_first_of("\r\n") != std::string_view::npos) refuse("it holds a line break");
  // Written after a space or not, as the line's style has it.
  const std::string after_space = fmt::format(" {}", text);
  // The space put in front lets a ';' that opens the text count as one after a space: ";x" is
  // tested as " ;x". comment_start gives the size of the text when there is no comment, hence the
  // comparison.
  if (const size_t comment = comment_start(after_space); comment < after_space.size())
    refuse(after_space.compare(comment, 2, "//") == 0 ? "'//' would start a comment"
                                                      : "';' at its start or after a space would start a comment");
  // Characters that are harmless in a plain value but would split a gauge line differently; the
  // caller names them for its field.
  for (const char c : also_refused) {
    if (text.find(c) != std::string_view::npos) refuse(fmt::format("it holds '{}'", c));
  }
}

// No size means the side is not being set, so it passes; 0 and negative numbers are refused.
void check_size(std::optional<int> size, std::string_view side, std::string_view where) {
  if (size && *size < 1)
    throw PanelEditError(fmt::format("the {} of {} must be at least 1, not {}", side, where, *size));
}

// The lines the reader gives a number to as they appear in the model: the
// model's line numbers count from 1, after the byte-order mark, as these do.
size_t index_of(int line) {
  return static_cast<size_t>(line - 1);
}

// `line` with its key (or its section's name), `name`, written with `number`.
void renumber(std::string& line, std::optional<std::string_view> name, int number, int width) {
  // The position comes from subtracting pointers, so `name` must be set and must be a view into
  // `line` itself, not into a copy. The replacement changes the string's buffer, so the view must
  // not be used afterwards.
  const size_t at = static_cast<size_t>(name->data() - line.data());
  line.replace(at, name->size(), renumbered(*name, number, width));
}

void renumber_key(std::string& line, int number, int width) {
  renumber(line, key_of(line), number, width);
}

void renumber_section(std::string& line, int number, int width) {
  renumber(line, section_name_of(line), number, width);
}

// `line` with the text between '=' and its comment replaced by `value`; the
// spacing stays, and a comment lined up by padding keeps its column.
std::string with_value(std::string_view line, std::string_view value) {
  const size_t comment = comment_start(line);
  const std::string_view content = line.substr(0, comment);
  const size_t equals = content.find('=');
  const std::string_view old_value = content.substr(equals + 1);
  const std::string_view token = trim_blanks(old_value);
  // An old value of nothing but blanks has no token to measure from, so the new value goes after
  // those blanks: "title= " becomes "title= Main".
  const size_t token_start = token.empty() ? old_value.size() : static_cast<size_t>(token.data() - old_value.data());
  std::string text = fmt::format("{}{}{}", content.substr(0, equals + 1 + token_start), value,
                                 old_value.substr(token_start + token.size()));
  if (comment != line.size()) {
    const std::string_view spacing = old_value.substr(token_start + token.size());
    // More than one space before a comment is taken as padding. In "size_mm = 100   ; note" the
    // comment is at column 16; writing 2000 gives 14 characters, so two spaces follow and the
    // comment stays at 16. Writing 200000 fills 16 characters, so one space follows and the
    // comment moves right. A single space or a tab is kept as it is.
    if (spacing.size() > 1 && spacing.find_first_not_of(' ') == std::string_view::npos) {
      text.resize(text.size() - spacing.size());
      text.append(comment > text.size() + 1 ? comment - text.size() : 1, ' ');
    }
    text = with_comment(text, line.substr(comment));
  }
  return text;
}

// A new key=value line in the style of `neighbour` (another key line, or
// empty): its indent, spacing around '=' and the letter case of its key.
std::string new_key_line(std::string_view neighbour, std::string_view key, std::string_view value) {
  std::string_view indent, around_equals = "=";
  std::string written(key);
  if (const auto neighbour_key = key_of(neighbour)) {
    indent = neighbour.substr(0, static_cast<size_t>(neighbour_key->data() - neighbour.data()));
    const std::string_view after_key = neighbour.substr(indent.size() + neighbour_key->size());
    const size_t equals = after_key.find('=');
    const size_t value_start = after_key.find_first_not_of(" \t", equals + 1);
    // When the neighbour has no value, its spacing is copied only up to '=', as blanks after it
    // would say nothing about the style.
    around_equals = after_key.substr(0, value_start == std::string_view::npos ? equals + 1 : value_start);
    const auto is_lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto upper_case = [&](char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; };
    const std::string_view letters = *neighbour_key;
    // Only a-z counts as lower case here, so digits and underscores in the neighbour's key do not
    // stop it from being taken as all capitals.
    if (std::none_of(letters.begin(), letters.end(), is_lower)) {
      std::transform(written.begin(), written.end(), written.begin(), upper_case);
    } else if (!is_lower(letters.front()) && !written.empty()) {
      written.front() = upper_case(written.front());
    }
  }
  return fmt::format("{}{}{}{}", indent, written, around_equals, value);
}

// The first key line of any window section: the style of a new window key.
std::string window_key_style(const PanelLines& lines) {
  for (const SectionSpan& section : lines.sections()) {
    if (!number_after(section.name, "window")) continue;
    for (size_t index = section.header + 1; index < section.end; ++index) {
      if (key_of(lines.lines[index].text) && !number_after(*key_of(lines.lines[index].text), "gauge"))
        return lines.lines[index].text;
    }
  }
  return "";
}

// A new section at the end of the file, after a blank line; the index of its header.
size_t append_section(PanelLines& lines, std::string header) {
  // `insert` takes the index of the line to go after. The separating blank line is added only when
  // the file has lines and the last one is not blank already.
  if (!lines.lines.empty() && !trim_blanks(lines.lines.back().text).empty()) lines.insert(lines.lines.size() - 1, "");
  lines.insert(lines.lines.empty() ? std::string::npos : lines.lines.size() - 1, std::move(header));
  // The header is now the last line. As the section is added at the end, indexes found earlier
  // still hold.
  return lines.lines.size() - 1;
}

// A new [WindowNN] section, written as the file writes the others.
size_t append_window_section(PanelLines& lines, int number) {
  std::string header = fmt::format("[Window{:02}]", number);
  for (const SectionSpan& section : lines.sections()) {
    if (!number_after(section.name, "window")) continue;
    header = lines.lines[section.header].text;
    renumber_section(header, number, lines.section_number_width("window", 2));
    break;
  }
  return append_section(lines, std::move(header));
}

void check_window_keys(const WindowChange& change, std::string_view what) {
  for (const auto& [key, value] : change) {
    // Keys are compared in lower case, so "Size_MM" passes as size_mm, and the list must therefore
    // hold lower-case names. Gauge keys are not in it, so gauges cannot be changed by this route.
    if (std::ranges::find(editable_window_keys, model::lower_case(key)) == editable_window_keys.end())
      throw PanelEditError(fmt::format("{}: '{}' is not a window key the bench writes", what, printable(key)));
    // A key without a value asks for removal, so there is no text to check.
    if (value) check_writable(*value, fmt::format("the {}", model::lower_case(key)));
  }
}

// Panel models compared for what an edit may change: line numbers aside.
GaugePlace without_line(GaugePlace place) {
  place.line = 0;
  return place;
}

// Inserting or erasing one line shifts the number of each line below it, so line numbers would
// differ even where nothing else did.
PanelWindow without_lines(PanelWindow window) {
  window.line = 0;
  for (GaugePlace& place : window.gauges) place.line = 0;
  for (RepeatedGauge& repeated : window.repeated_gauges) repeated.line = repeated.first_line = 0;
  return window;
}

// Throws when `read` (the edited text as the reader reads it) differs from
// `expected` in anything but line numbers, naming the first difference.
void check_reads_as(const PanelFile& read, const std::vector<PanelWindow>& expected, const PanelLines& lines,
                    std::string_view what) {
  const auto origin = [&](int line) {
    const int was =
        line >= 1 && static_cast<size_t>(line) <= lines.lines.size() ? lines.lines[index_of(line)].origin : 0;
    return was > 0 ? fmt::format(
                         "line {} (passed over now, as a repeat or after a gap in the numbering); change "
                         "that line first",
                         was)
                   : std::string("the line the edit wrote, not as it was given");
  };
  const auto refuse = [&](const std::string& why) {
    throw PanelEditError(fmt::format("{} is refused: {}", what, why));
  };
  // Running to the larger count finds windows that are extra as well as windows that are lost.
  // `refuse` throws, so below the two size checks `w` is valid in both lists.
  for (size_t w = 0; w < std::max(read.windows.size(), expected.size()); ++w) {
    if (w >= expected.size())
      refuse(fmt::format("window {:02} would be read from {}", w, origin(read.windows[w].line)));
    if (w >= read.windows.size()) refuse(fmt::format("window {:02} would no longer be read", w));
    const PanelWindow& got = read.windows[w];
    const PanelWindow& want = expected[w];
    for (size_t g = 0; g < std::max(got.gauges.size(), want.gauges.size()); ++g) {
      if (g >= got.gauges.size()) refuse(fmt::format("{} would no longer be read", gauge_label(w, g)));
      if (g >= want.gauges.size() || without_line(got.gauges[g]) != without_line(want.gauges[g]))
        refuse(fmt::format("{} would be read from {}", gauge_label(w, g), origin(got.gauges[g].line)));
    }
    // The gauges have been found equal by now, so what differs here is the window's own data or
    // its repeated gauges.
    if (without_lines(got) != without_lines(want))
      refuse(fmt::format("{} would be read from {}", window_label(w), origin(got.line)));
  }
}

// The edited lines as bytes, once the reader reads them as `expected`.
std::string checked(const PanelLines& lines, const std::vector<PanelWindow>& expected, std::string_view what) {
  // The string that is checked is the one returned, so callers get exactly the bytes the reader
  // has read.
  std::string text = lines.bytes();
  check_reads_as(read_for_edit(text, what), expected, lines, what);
  return text;
}

// Gauges renumbered from 0 in their order, as the reader numbers them.
void number_in_order(std::vector<GaugePlace>& gauges) {
  // Must come after renumber_gauges, which tells by the old numbers which keys have to change.
  for (size_t index = 0; index < gauges.size(); ++index) gauges[index].number = static_cast<int>(index);
}

int gauge_number_width(const PanelLines& lines, const PanelWindow& window) {
  const auto section = lines.window_section(window.number);
  // The window's own section decides the width. The inner call, made without a section, supplies
  // the fallback, and 2 digits are the last resort.
  return lines.number_width(section ? &*section : nullptr, "gauge", lines.number_width(nullptr, "gauge", 2));
}

// Gives each gauge whose number changes (from its place in `old_order` to
// its index in `new_order`) its new key.
void renumber_gauges(PanelLines& lines, const PanelWindow& window, const std::vector<GaugePlace>& new_order) {
  const int width = gauge_number_width(lines, window);
  for (size_t index = 0; index < new_order.size(); ++index) {
    if (new_order[index].number != static_cast<int>(index))
      renumber_key(lines.lines[index_of(new_order[index].line)].text, static_cast<int>(index), width);
  }
}

}  // namespace

std::string change_place(std::string_view text, int window, int gauge_number, const PlaceChange& change) {
  const std::string what = fmt::format("changing {}", gauge_label(window, gauge_number));
  const PanelFile panel = read_for_edit(text, what);
  const GaugePlace& place = place_of(window_of(panel, window), gauge_number);
  const std::string where = gauge_label(window, gauge_number);
  check_size(change.width, "width", where);
  check_size(change.height, "height", where);
  if ((change.width && change.clear_width) || (change.height && change.clear_height))
    throw PanelEditError(fmt::format("{}: a side cannot be both given and cleared", what));

  PanelLines lines(text);
  PanelLine& line = lines.lines[index_of(place.line)];
  const GaugeLine layout(line.text);
  // `layout` stays as the line was, so each write takes its style from the original line and not
  // from one already partly changed.
  GaugeLine edited = layout;
  const auto write = [&](GaugeLine::FieldIndex field, std::optional<int> number, bool clear) {
    if (number) edited.write(field, std::to_string(*number), layout);
    // Clearing a side the line does not have is skipped; writing it would add an empty field.
    if (clear && edited.field_count() > field) edited.write(field, "", layout);
  };
  write(GaugeLine::x, change.x, false);
  write(GaugeLine::y, change.y, false);
  write(GaugeLine::width, change.width, change.clear_width);
  write(GaugeLine::height, change.height, change.clear_height);
  // A cleared side at the end of a line without a parameter goes with its comma.
  if (change.clear_width || change.clear_height) {
    // From "M!G, 10, 20, 64, 48" with both sides cleared, the two empty fields go and "M!G, 10,
    // 20" is left. With only the width cleared, the height is still last, so the empty width stays
    // to hold its place. A line with fields beyond the height is left alone for the same reason,
    // and x and y are not dropped.
    while (edited.field_count() > GaugeLine::y + 1 && edited.field_count() <= GaugeLine::height + 1 &&
           edited.token(edited.field_count() - 1).empty())
      edited.keep_fields(edited.field_count() - 1);
  }
  line.text = edited.text();

  std::vector<PanelWindow> expected = panel.windows;
  GaugePlace& changed = expected[window].gauges[gauge_number];
  changed.x = change.x.value_or(changed.x);
  changed.y = change.y.value_or(changed.y);
  // Clearing comes first, then a given size, and otherwise the old size stays.
  changed.width = change.clear_width ? std::nullopt : change.width ? change.width : changed.width;
  changed.height = change.clear_height ? std::nullopt : change.height ? change.height : changed.height;
  return checked(lines, expected, what);
}

std::string add_place(std::string_view text, int window, const NewPlace& place, int* new_number) {
  const std::string what = fmt::format("adding a gauge to {}", window_label(window));
  const PanelFile panel = read_for_edit(text, what);
  const PanelWindow& target = window_of(panel, window);
  const int number = static_cast<int>(target.gauges.size());
  // A ',' would end the name's field, and '!' parts the module from the gauge, so a module's name
  // can hold neither. The gauge's name comes after the '!' and may hold another.
  check_writable(place.module, "the module's name", "!,/\\");
  check_writable(place.gauge, "the gauge's name", ",");
  for (const std::string_view name : {place.module, place.gauge}) {
    if (name.empty() || trim_blanks(name) != name)
      throw PanelEditError(fmt::format("{}: '{}!{}' needs a module and a gauge name without spaces around them", what,
                                       printable(place.module), printable(place.gauge)));
  }
  check_size(place.width, "width", what);
  check_size(place.height, "height", what);

  PanelLines lines(text);
  // The line the new one is written after, and the line whose style it takes:
  // the window's last gauge, else a gauge of another window.
  std::string style = "gauge00=Module!Gauge, 0, 0";
  // The loop does not stop at the first match, so the last window with gauges supplies the style.
  for (const PanelWindow& other : panel.windows) {
    if (!other.gauges.empty()) style = lines.lines[index_of(other.gauges.back().line)].text;
  }
  size_t after = 0;
  // The new line goes after the window's last gauge, else after the last key of its section, else
  // under a section made for it. `style` is a copy, so adding that section cannot disturb it.
  if (number > 0) {
    after = index_of(target.gauges.back().line);
    style = lines.lines[after].text;
  } else if (const auto section = lines.window_section(window)) {
    after = lines.last_key_line(*section);
  } else {
    after = append_window_section(lines, window);
  }
  const GaugeLine layout(style);
  GaugeLine line = layout;
  // The comment on the copied line is about another gauge, and the fields past those needed here
  // are that gauge's own, so both are cut off.
  line.drop_comment();
  line.keep_fields(place.height ? GaugeLine::height + 1 : place.width ? GaugeLine::width + 1 : GaugeLine::y + 1);
  line.set_key(renumbered(*key_of(style), number, gauge_number_width(lines, target)));
  line.write(GaugeLine::name, place.module + "!" + place.gauge, layout);
  line.write(GaugeLine::x, std::to_string(place.x), layout);
  line.write(GaugeLine::y, std::to_string(place.y), layout);
  // A height without a width still needs the width's field, or it would be read as the width: a
  // height of 48 alone gives "10, 20, , 48" after the name.
  if (place.width || place.height)
    line.write(GaugeLine::width, place.width ? std::to_string(*place.width) : "", layout);
  if (place.height) line.write(GaugeLine::height, std::to_string(*place.height), layout);
  lines.insert(after, line.text());

  std::vector<PanelWindow> expected = panel.windows;
  expected[window].gauges.push_back({.number = number,
                                     .module = place.module,
                                     .gauge = place.gauge,
                                     .x = place.x,
                                     .y = place.y,
                                     .width = place.width,
                                     .height = place.height});
  std::string result = checked(lines, expected, what);
  // Set only once the edit has passed its check, so a throw leaves the caller's number as it was.
  // The pointer may be null.
  if (new_number) *new_number = number;
  return result;
}

std::string remove_place(std::string_view text, int window, int gauge_number) {
  const std::string what = fmt::format("removing {}", gauge_label(window, gauge_number));
  const PanelFile panel = read_for_edit(text, what);
  const GaugePlace& place = place_of(window_of(panel, window), gauge_number);

  std::vector<PanelWindow> expected = panel.windows;
  std::vector<GaugePlace>& gauges = expected[window].gauges;
  gauges.erase(gauges.begin() + gauge_number);
  PanelLines lines(text);
  // The order matters: the keys are renumbered while the line numbers still hold, then the line is
  // erased, and only then do the expected gauges get their new numbers. `place` belongs to
  // `panel`, so erasing from the copy does not affect it.
  renumber_gauges(lines, panel.windows[window], gauges);
  lines.erase(index_of(place.line));
  number_in_order(gauges);
  return checked(lines, expected, what);
}

std::string reorder_place(std::string_view text, int window, int gauge_number, int new_index) {
  const std::string what = fmt::format("moving {} to {}", gauge_label(window, gauge_number), new_index);
  const PanelFile panel = read_for_edit(text, what);
  const PanelWindow& target = window_of(panel, window);
  // Called only for its throw when there is no such gauge.
  place_of(target, gauge_number);
  if (new_index < 0 || static_cast<size_t>(new_index) >= target.gauges.size())
    throw PanelEditError(fmt::format("{}: there is no place {} in the drawing order of {} gauges", what, new_index,
                                     target.gauges.size()));

  std::vector<PanelWindow> expected = panel.windows;
  std::vector<GaugePlace>& gauges = expected[window].gauges;
  const GaugePlace moved = gauges[gauge_number];
  gauges.erase(gauges.begin() + gauge_number);
  // `new_index` counts in the list without the moved gauge, so it is the gauge's final number.
  // Moving 1 to 3 among four gauges gives the order 0, 2, 3, 1. The lines stay where they are in
  // the file and only their keys change: gauge02 becomes gauge01, gauge03 becomes gauge02 and
  // gauge01 becomes gauge03.
  gauges.insert(gauges.begin() + new_index, moved);
  PanelLines lines(text);
  renumber_gauges(lines, target, gauges);
  number_in_order(gauges);
  return checked(lines, expected, what);
}

std::string change_window(std::string_view text, int window, const WindowChange& change) {
  const std::string what = fmt::format("changing {}", window_label(window));
  const PanelFile panel = read_for_edit(text, what);
  window_of(panel, window);
  check_window_keys(change, what);

  PanelLines lines(text);
  std::vector<PanelWindow> expected = panel.windows;
  for (const auto& [given_key, value] : change) {
    const std::string key = model::lower_case(given_key);
    // The title is written in the titles section, not in the window's own, and the window is
    // numbered by that line. It can therefore be changed here but not removed.
    if (key == "title") {
      if (!value) throw PanelEditError(fmt::format("{}: a window's title cannot be removed; remove the window", what));
      PanelLine& line = lines.lines[*lines.numbered_key_line(*lines.titles_section(), "window", window)];
      line.text = with_value(line.text, *value);
      // Trimmed because the reader gives the title without blanks around it, while the line gets
      // the value as given.
      expected[window].title = trim_blanks(*value);
      continue;
    }
    // Looked up again for each key, as an insert or erase for the key before may have moved the
    // section's lines.
    auto section = lines.window_section(window);
    if (!value) {
      if (!section) continue;
      const std::vector<size_t> found = lines.key_lines(*section, key);
      // Each line with this key goes, repeats included, so that none is left to be read in its
      // place. Erasing from the last one up keeps the remaining indexes valid.
      for (auto index = found.rbegin(); index != found.rend(); ++index) lines.erase(*index);
      continue;
    }
    if (!section) {
      append_window_section(lines, window);
      section = lines.window_section(window);
    }
    const std::vector<size_t> found = lines.key_lines(*section, key);
    if (!found.empty()) {
      lines.lines[found.front()].text = with_value(lines.lines[found.front()].text, *value);
      continue;
    }
    // A new key goes below the last key that is not a gauge, or right under the header if there is
    // none. In the second case the section has no line to copy the style from, so another window's
    // is used.
    size_t after = section->header;
    for (size_t index = section->header + 1; index < section->end; ++index) {
      const auto line_key = key_of(lines.lines[index].text);
      if (line_key && !number_after(*line_key, "gauge")) after = index;
    }
    const std::string style = after > section->header ? lines.lines[after].text : window_key_style(lines);
    lines.insert(after, new_key_line(style, key, *value));
  }
  // The window's keys read back as the reader reads them; its gauges and the
  // other windows must not change.
  const PanelFile read = read_for_edit(lines.bytes(), what);
  // If the window is no longer read, `expected` stays as it was and the check below reports the
  // loss. The title and gauges are put back from the request and the old model, so a change in
  // either is still caught.
  if (static_cast<size_t>(window) < read.windows.size()) {
    const std::string title = expected[window].title;
    expected[window] = read.windows[window];
    expected[window].title = title;
    expected[window].gauges = panel.windows[window].gauges;
  }
  return checked(lines, expected, what);
}

std::string add_window(std::string_view text, const WindowChange& window, int* new_number) {
  const std::string what = "adding a window";
  const PanelFile panel = read_for_edit(text, what);
  // Windows count from 0, so the number of windows is the next free number.
  const int number = static_cast<int>(panel.windows.size());
  const auto title =
      std::find_if(window.begin(), window.end(), [](const auto& entry) { return model::lower_case(entry.first) == "title"; });
  if (title == window.end() || !title->second)
    throw PanelEditError(fmt::format("{}: a new window needs a title", what));
  check_window_keys(window, what);

  PanelLines lines(text);
  auto titles = lines.titles_section();
  if (!titles) {
    append_section(lines, "[Window Titles]");
    titles = lines.titles_section();
  }
  // The new title goes after that of the window before it, which keeps the titles in order. The
  // first window has none before it and goes after the section's last key.
  const auto last_title = number > 0 ? lines.numbered_key_line(*titles, "window", number - 1) : std::optional<size_t>();
  const std::string style = last_title ? lines.lines[*last_title].text : "Window00=";
  const std::string key = renumbered(*key_of(style), number, lines.number_width(&*titles, "window", 2));
  lines.insert(last_title ? *last_title : lines.last_key_line(*titles), new_key_line(style, key, *title->second));

  // Added after the title line has gone in, so the header's index is final; the inserts that
  // follow are all below it.
  const size_t header = append_window_section(lines, number);
  const std::string key_style = window_key_style(lines);
  size_t after = header;
  for (const std::string_view key_name : editable_window_keys) {
    const auto given = std::find_if(window.begin(), window.end(),
                                    [&](const auto& entry) { return model::lower_case(entry.first) == key_name; });
    if (key_name == "title" || given == window.end() || !given->second) continue;
    // Each key goes below the one just written: with the header at index 12, the first goes to 13
    // and the next to 14.
    lines.insert(after++, new_key_line(key_style, key_name, *given->second));
  }

  std::vector<PanelWindow> expected = panel.windows;
  const PanelFile read = read_for_edit(lines.bytes(), what);
  // The new window is accepted only if it is read from the header just added; the header's index
  // plus 1 is its line number. If a section with this number was already in the file and is read
  // instead, `expected` stays one window short and the check refuses the edit, naming that line.
  if (static_cast<size_t>(number) < read.windows.size() && read.windows[number].line == static_cast<int>(header) + 1) {
    expected.push_back(read.windows[number]);
    expected.back().title = trim_blanks(*title->second);
    expected.back().gauges.clear();
  }
  std::string result = checked(lines, expected, what);
  if (new_number) *new_number = number;
  return result;
}

std::string remove_window(std::string_view text, int window) {
  const std::string what = fmt::format("removing {}", window_label(window));
  const PanelFile panel = read_for_edit(text, what);
  const PanelWindow& removed = window_of(panel, window);

  PanelLines lines(text);
  const SectionSpan titles = *lines.titles_section();
  std::vector<size_t> gone = {*lines.numbered_key_line(titles, "window", window)};
  // A window may have a title and no section, in which case only its title line goes.
  if (removed.line > 0) {
    const SectionSpan section = *lines.window_section(window);
    // The cut ends after the last key, so comments below it stay in the file. If a blank line
    // stands before the header, the blank lines after the last key go too, or the gaps on both
    // sides of the section would join into one.
    size_t end = lines.last_key_line(section) + 1;
    if (section.header > 0 && trim_blanks(lines.lines[section.header - 1].text).empty()) {
      while (end < section.end && trim_blanks(lines.lines[end].text).empty()) ++end;
    }
    for (size_t index = section.header; index < end; ++index) gone.push_back(index);
  }
  const int title_width = lines.number_width(&titles, "window", 2);
  const int section_width = lines.section_number_width("window", 2);
  // Going up through the numbers matters, since each title is found by its old number. Once 2 has
  // become 1, the next search is for 3, which is still unique; going down, 3 would become 2 and
  // the search for 2 would meet two lines. Nothing is erased yet, so the line numbers and the
  // titles' span still hold.
  for (const PanelWindow& later : panel.windows) {
    if (later.number <= window) continue;
    renumber_key(lines.lines[*lines.numbered_key_line(titles, "window", later.number)].text, later.number - 1,
                 title_width);
    if (later.line > 0) renumber_section(lines.lines[index_of(later.line)].text, later.number - 1, section_width);
  }
  // Sorting through reverse iterators puts the largest index first, so each erase leaves the
  // smaller ones valid. The title may stand before or after the section, so the list is not in
  // order by itself.
  std::sort(gone.rbegin(), gone.rend());
  for (const size_t index : gone) lines.erase(index);

  std::vector<PanelWindow> expected = panel.windows;
  expected.erase(expected.begin() + window);
  for (size_t index = 0; index < expected.size(); ++index) expected[index].number = static_cast<int>(index);
  return checked(lines, expected, what);
}

}  // namespace bench::panels
