/*
 * Turns the text of a panel file into a PanelFile, or throws a PanelFileError with the line and
 * column of what it refuses. Reader works in two passes: split_into_sections keeps the first of
 * each section and key as entries that view the text, then read_windows pairs titles with window
 * sections by number and parses their values. What is merely passed over becomes a note. Numbered
 * things go through ordered maps, so the file may list them in any order, and counting up from 0
 * finds the gap. The result holds copies and outlives the text.
 */
#include "panels/panel_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>

#include "model/edit_distance.h"
#include "model/letter_case.h"
#include "model/windows1252.h"
#include "panels/file_lookup.h"
#include "panels/panel_line_reader.h"

namespace bench::panels {
namespace {

// The largest design space, gauge box and position the bench takes: as the
// largest bitmap it draws.
constexpr int largest_size = 8192;
constexpr double largest_size_ratio = 10.0;
constexpr size_t longest_shown_text = 40;
// A real panel file has a few hundred lines.
constexpr uintmax_t largest_panel_file = 4 << 20;

// The keys of a window's section the bench reads, besides gaugeNN.
constexpr std::string_view window_keys[] = {"file",        "file_1024", "size_mm",    "background_color",
                                            "visible",     "ident",     "position",   "window_pos",
                                            "window_size", "window_size_ratio"};

// An empty piece marks a missing part, so it reads as "found nothing" rather than as empty quotes.
std::string found(std::string_view text) {
  return text.empty() ? "found nothing" : fmt::format("found '{}'", printable(text));
}

// Splits at commas, each field trimmed. With `most` fields, the last one
// keeps the rest of the text, commas and all.
std::vector<LinePiece> fields_of(LinePiece value, size_t most = SIZE_MAX) {
  std::vector<LinePiece> fields;
  size_t start = 0;
  while (true) {
    // Once one field less than `most` is stored, no comma is looked for and the rest goes into the
    // last field: with 6, "M!G,1,2,3,4,a,b" ends in "a,b". A comma at the very end leaves an empty
    // field after it, and an empty value gives one empty field, so callers can count on fields[0]
    // and fields.back().
    const size_t comma = fields.size() + 1 == most ? std::string_view::npos : value.text.find(',', start);
    fields.push_back(value.from(start)
                         .before(comma == std::string_view::npos ? value.text.size() - start : comma - start)
                         .trimmed());
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// What a key or section name the bench does not use was probably meant to
// be: a known name one or two letters away ("guage00" for "gauge00",
// "Windw01" for "Window01"); nothing when none is that near. `numbered` are
// the names that take a number ("gauge"), `plain` those that do not.
std::optional<std::string> probably_meant(std::string_view name, std::span<const std::string_view> numbered,
                                          std::span<const std::string_view> plain) {
  const std::string lower = model::lower_case(name);
  const auto near = [](std::string_view written, std::string_view known) {
    const size_t distance = model::edit_distance(written, known);
    // Distance 0 is no misspelling: such a name got here for another reason, as gauge1234567 does
    // with too many digits. Known names under five letters, such as "file", allow one edit only,
    // since two could turn an unrelated short key into them.
    return distance > 0 && distance <= (known.size() >= 5 ? 2u : 1u);
  };
  // Trailing digits are set aside so that only the letters are compared, and are put back on the
  // suggestion: "guage07" is compared as "guage" and suggested as "gauge07".
  const auto digits = static_cast<size_t>(
      std::find_if(lower.rbegin(), lower.rend(), [](char c) { return c < '0' || c > '9'; }) - lower.rbegin());
  if (digits > 0 && digits < lower.size()) {
    const std::string_view letters = std::string_view(lower).substr(0, lower.size() - digits);
    for (std::string_view known : numbered) {
      if (near(letters, model::lower_case(known))) return fmt::format("{}{}", known, lower.substr(letters.size()));
    }
  }
  for (std::string_view known : plain) {
    if (near(lower, model::lower_case(known))) return std::string(known);
  }
  return std::nullopt;
}

// What the reader expected where a line it refuses stands.
std::string_view expected_instead_of(LineKind refused) {
  switch (refused) {
    case LineKind::unclosed_section:
      return "']' to end the section's name";
    case LineKind::text_after_section:
      return "nothing after the section's name";
    case LineKind::unnamed_section:
      return "a section's name between '[' and ']'";
    case LineKind::nothing_before_equals:
      return "a key before '='";
    default:
      return "'key=value' or a [section]";
  }
}

// One key=value line. `value` is a view into the text given to read(), with its offset in the line
// for error columns, so entries must not outlive that text.
struct Entry {
  std::string key;
  LinePiece value;
  int line = 0;
};

struct Section {
  std::string name;
  int line = 0;
  std::vector<Entry> entries;  // the first of each key, in file order
};

// Reads one file and is then used up: read() moves panel_ out and leaves sections_ and
// unused_keys_ filled. It keeps only a view of the file name, which must live as long as the
// Reader.
class Reader {
 public:
  explicit Reader(std::string_view file_name) : file_name_(file_name) {}

  PanelFile read(std::string_view text) {
    panel_.file_name = file_name_;
    split_into_sections(text);
    read_windows();
    return std::move(panel_);
  }

 private:
  [[noreturn]] void fail(int line, int column, std::string_view problem) const {
    throw PanelFileError(file_name_, line, column, problem);
  }
  [[noreturn]] void fail(int line, const LinePiece& where, std::string_view expected) const {
    // "160;not installed": a comment meant, but a ';' right after a value is part of it.
    const bool semicolon = where.text.find(';') != std::string_view::npos;
    fail(line, where.column(),
         fmt::format("expected {}, {}{}", expected, found(where.text),
                     semicolon ? " (a ';' starts a comment only after a space or tab)" : ""));
  }
  void note(int line, std::string_view text) {
    panel_.notes.push_back(fmt::format("{}:{}: {}", file_name_, line, text));
  }

  // A key the bench does not use: a near miss of one it reads each time, as
  // what it loses matters (a gauge not drawn), any other once.
  void unused_key(const Entry& entry, std::span<const std::string_view> numbered,
                  std::span<const std::string_view> plain) {
    // The near miss is tested first and does not enter unused_keys_. That set lasts for the whole
    // file, so a key unused in ten windows is noted at its first place only, in whatever letter
    // case it returns.
    if (const auto meant = probably_meant(entry.key, numbered, plain)) {
      note(entry.line, fmt::format("'{}' is not read: probably a misspelt '{}'", printable(entry.key), *meant));
    } else if (unused_keys_.insert(model::lower_case(entry.key)).second) {
      note(entry.line, fmt::format("key '{}' is not used by the bench", printable(entry.key)));
    }
  }

  // [fltsim] alias=: the panel of another aircraft's folder stands for this one.
  void read_alias(const Section& section) {
    for (const Entry& entry : section.entries) {
      if (model::lower_case(entry.key) == "alias" && !entry.value.text.empty()) {
        panel_.alias = std::string(entry.value.text);
        panel_.alias_line = entry.line;
      } else {
        unused_key(entry, {}, std::array<std::string_view, 1>{"alias"});
      }
    }
  }

  // Lines into sections; a repeated key or section is noted and its lines passed over.
  void split_into_sections(std::string_view bytes) {
    // Positions rather than pointers, since sections_ may move its elements when it grows;
    // `current` is set again right after each push_back for the same reason.
    std::map<std::string, size_t> section_index;
    Section* current = nullptr;
    std::map<std::string, int> keys_of_current;
    bool skipping = false;
    const std::vector<PhysicalLine> lines = split_lines(bytes).lines;
    for (size_t index = 0; index < lines.size(); ++index) {
      const int line = static_cast<int>(index) + 1;
      const PanelFileLine read = read_line(lines[index].text);
      if (read.kind == LineKind::blank) continue;
      // This stands before the skipping test, so a line that cannot be read stops the whole read
      // even inside a repeated section.
      if (read.kind != LineKind::section && read.kind != LineKind::key)
        fail(line, read.blamed, expected_instead_of(read.kind));
      const std::string_view name = read.name.text;

      if (read.kind == LineKind::section) {
        const auto [where, added] = section_index.emplace(model::lower_case(name), sections_.size());
        keys_of_current.clear();
        // `current` still points at an earlier section while a repeated one is passed over;
        // `skipping` is what keeps the repeated section's keys out of it.
        skipping = !added;
        if (skipping) {
          note(line, fmt::format("section [{}] is given again (first at line {}); the bench reads the first",
                                 printable(name), sections_[where->second].line));
          continue;
        }
        sections_.push_back({std::string(name), line, {}});
        current = &sections_.back();
        continue;
      }

      if (skipping) continue;
      if (!current) {
        note(line, fmt::format("'{}' stands before any section and is not read", printable(name)));
        continue;
      }
      // Compares whole keys, letter case aside: gauge1 and gauge01 both pass here and are caught
      // as one number in read_window.
      const auto [first, added] = keys_of_current.emplace(model::lower_case(name), line);
      if (!added) {
        note(line, fmt::format("'{}' is given again in [{}] (first at line {}); the bench reads the first",
                               printable(name), printable(current->name), first->second));
        continue;
      }
      current->entries.push_back({std::string(name), read.value, line});
    }
  }

  void read_windows() {
    std::map<int, const Entry*> titles;
    const Section* title_section = find_section("window titles");
    const Section* fltsim_section = find_section("fltsim");
    if (fltsim_section) read_alias(*fltsim_section);
    if (title_section) {
      for (const Entry& entry : title_section->entries) {
        if (const auto number = number_after(entry.key, "window")) {
          // window1 and Window01 are different keys to the first pass but the same number here;
          // emplace keeps the earlier one and returns it, for the note.
          const auto [first, added] = titles.emplace(*number, &entry);
          if (!added)
            note(entry.line, fmt::format("'{}' numbers window {:02} again (first at line {}); the bench reads the "
                                         "first",
                                         printable(entry.key), *number, first->second->line));
        } else {
          unused_key(entry, std::array<std::string_view, 1>{"window"}, {});
        }
      }
    }
    std::map<int, const Section*> window_sections;
    for (const Section& section : sections_) {
      if (&section == title_section || &section == fltsim_section) continue;
      if (const auto number = number_after(section.name, "window")) {
        const auto [first, added] = window_sections.emplace(*number, &section);
        if (!added)
          note(section.line, fmt::format("section [{}] numbers window {:02} again (first at line {}); the bench "
                                         "reads the first",
                                         printable(section.name), *number, first->second->line));
      } else if (const auto meant = probably_meant(section.name, std::array<std::string_view, 1>{"Window"},
                                                   std::array<std::string_view, 2>{"Window Titles", "fltsim"})) {
        note(section.line, fmt::format("section [{}] is not read: probably a misspelt [{}]", printable(section.name),
                                       *meant));
      } else {
        note(section.line, fmt::format("section [{}] is not used by the bench", printable(section.name)));
      }
    }

    int number = 0;
    // Titles 0, 1 and 3 give windows 0 and 1: at 3 `number` is 2, the loop ends, and 2 is the
    // missing number the notes below name.
    for (auto title = titles.begin(); title != titles.end() && title->first == number; ++title, ++number) {
      PanelWindow window{.number = number, .title = std::string(title->second->value.text)};
      const auto section = window_sections.find(number);
      if (section == window_sections.end()) {
        note(title->second->line,
             fmt::format("window {:02} '{}' has no section [Window{:02}]", number, printable_title(window.title),
                         number));
      } else {
        window.line = section->second->line;
        read_window(window, *section->second);
        // Taking out the sections that were read leaves in the map those no title led to, for the
        // last loop.
        window_sections.erase(section);
      }
      panel_.windows.push_back(std::move(window));
    }
    for (const auto& [title_number, entry] : titles) {
      if (title_number >= number)
        note(entry->line, fmt::format("{} is not read: there is no Window{:02}, and the numbering stops there",
                                      printable(entry->key), number));
    }
    for (const auto& [section_number, section] : window_sections) {
      note(section->line, fmt::format("section [{}] is not read: [Window Titles] lists no window {:02} before a gap",
                                      printable(section->name), section_number));
    }
  }

  const Section* find_section(std::string_view lower_name) const {
    for (const Section& section : sections_) {
      if (model::lower_case(section.name) == lower_name) return &section;
    }
    return nullptr;
  }

  // Fills the window from its section's keys; a key that is absent leaves the model's default.
  // Gauges are gathered in a map and handed over after the loop, since only then is it known where
  // their numbering has a gap.
  void read_window(PanelWindow& window, const Section& section) {
    std::map<int, GaugePlace> gauges;
    for (const Entry& entry : section.entries) {
      const std::string key = model::lower_case(entry.key);
      const LinePiece& value = entry.value;
      if (key == "file" || key == "file_1024") {
        (key == "file" ? window.file : window.file_1024) = file_name(entry);
      } else if (key == "size_mm") {
        // at_most gives at least one field, so fields[0] is there even for an empty value, and
        // `whole` then refuses it. The height may be left out or left empty.
        const auto fields = at_most(entry, 2, "size_mm's height");
        window.size_mm = DesignSize{whole(entry.line, fields[0], "size_mm's width", 1, largest_size),
                                    optional_whole(entry.line, fields, 1, "size_mm's height", 1, largest_size)};
      } else if (key == "background_color") {
        const auto fields = at_most(entry, 3, "the background colour's blue");
        const auto component = [&](size_t index, std::string_view what) {
          // A missing component becomes the empty piece after the last field, so "10,20" fails
          // with a column just behind the 20. The range 0 to 255 makes the cast lossless.
          const LinePiece field = index < fields.size() ? fields[index] : fields.back().after_end();
          return static_cast<uint8_t>(whole(entry.line, field, what, 0, 255));
        };
        window.background_color =
            Colour{component(0, "the background colour's red"), component(1, "the background colour's green"),
                   component(2, "the background colour's blue")};
      } else if (key == "visible") {
        if (value.text != "0" && value.text != "1") fail(entry.line, value, "0 or 1 for visible");
        window.visible = value.text == "1";
      } else if (key == "ident") {
        window.ident = ident(entry);
      } else if (key == "position") {
        window.position = whole(entry.line, value, "position", 0, 8);
      } else if (key == "window_pos") {
        // The low limit 0.0 admits a window at the very edge; window_size passes no limit, so its
        // numbers must be above 0.
        window.window_pos = fractions(entry, "window_pos", 0.0);
      } else if (key == "window_size") {
        window.window_size = fractions(entry, "window_size", std::nullopt);
      } else if (key == "window_size_ratio") {
        window.window_size_ratio = decimal(entry.line, value, "window_size_ratio", std::nullopt, largest_size_ratio);
      } else if (const auto number = number_after(entry.key, "gauge")) {
        // gauge_place runs before emplace looks at the number, so a repeated gauge line with a bad
        // value still fails the read, and an absolute module path in it is still noted.
        const auto [first, added] = gauges.emplace(*number, gauge_place(entry, *number));
        if (!added) {
          note(entry.line, fmt::format("'{}' numbers gauge{:02} of [{}] again (first at line {}); the bench reads "
                                       "the first",
                                       printable(entry.key), *number, printable(section.name), first->second.line));
          window.repeated_gauges.push_back({*number, entry.line, first->second.line});
        }
      } else {
        unused_key(entry, std::array<std::string_view, 1>{"gauge"}, window_keys);
      }
    }
    int number = 0;
    // The map runs upward, so after the first gap `number` stays put and the places left over are
    // noted against the same missing one: gauge00, gauge02 and gauge03 keep the first and name
    // gauge01 twice.
    for (auto& [gauge_number, place] : gauges) {
      if (gauge_number == number) {
        window.gauges.push_back(std::move(place));
        ++number;
      } else {
        note(place.line, fmt::format("gauge{:02} of [{}] is not read: there is no gauge{:02}, and the numbering "
                                     "stops there",
                                     gauge_number, printable(section.name), number));
      }
    }
  }

  // A path from the panel's folder, as the simulator takes it; one from
  // elsewhere is noted and left out, and the window drawn without it.
  std::string file_name(const Entry& entry) {
    if (!is_absolute_path(entry.value.text)) return std::string(entry.value.text);
    note(entry.line, fmt::format("{}={} is not read: the bench takes a background only from the panel's folder "
                                 "(a path such as Art\\{})",
                                 model::lower_case(entry.key), printable(entry.value.text),
                                 printable(last_path_part(entry.value.text))));
    return {};
  }

  std::string ident(const Entry& entry) const {
    const std::string_view text = entry.value.text;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto name_character = [&](char c) {
      return digit(c) || c == '_' || (model::lower_case(c) >= 'a' && model::lower_case(c) <= 'z');
    };
    // A number may have any count of digits and stays text, so it cannot overflow. A name must not
    // begin with a digit, so "2D" is refused, as is a byte other than an ASCII letter, a digit or
    // '_'.
    const bool number = !text.empty() && std::all_of(text.begin(), text.end(), digit);
    const bool name = !text.empty() && !digit(text.front()) && std::all_of(text.begin(), text.end(), name_character);
    if (!number && !name) fail(entry.line, entry.value, "a number or a name (such as MAIN_PANEL) for ident");
    return std::string(text);
  }

  // The value's fields, refusing more than `most`; `last` names the last one allowed.
  std::vector<LinePiece> at_most(const Entry& entry, size_t most, std::string_view last) const {
    auto fields = fields_of(entry.value);
    // The first surplus field is blamed: in size_mm=100,80,5 the column is that of the 5.
    if (fields.size() > most) fail(entry.line, fields[most], fmt::format("nothing after {}", last));
    return fields;
  }

  // Takes the sign off itself, since from_chars accepts no '+', then reads the digits and checks
  // the range, both ends of which are allowed.
  int whole(int line, const LinePiece& field, std::string_view what, int low, int high) const {
    const std::string_view text = field.text;
    const bool negative = text.starts_with('-');
    const std::string_view digits = text.substr(negative || text.starts_with('+') ? 1 : 0);
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // from_chars would take a '-' left after the sign, so "+-5" and "--5" are refused here by
    // hand. Overflow does not show yet, as from_chars still passes over all the digits.
    if (digits.empty() || digits.front() == '-' || end != digits.data() + digits.size()) {
      double ignored = 0;
      // This second parse only words the message: for "12.5" it takes the whole text and the
      // message asks for a whole number; for "12px" it stops early and the message asks for a
      // number.
      const auto [decimal_end, decimal_error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), ignored, std::chars_format::general);
      const bool decimal = !digits.empty() && digits.front() != '-' && decimal_error == std::errc() &&
                           decimal_end == digits.data() + digits.size();
      fail(line, field, fmt::format("a {} for {}", decimal ? "whole number" : "number", what));
    }
    const long long number = negative ? -magnitude : magnitude;
    // A number too long for long long has its error looked at here and gets the range message, as
    // 9000 does against a limit of 8192.
    if (error != std::errc() || number < low || number > high)
      fail(line, field, fmt::format("{} from {} to {}", what, low, high));
    return static_cast<int>(number);
  }

  std::optional<int> optional_whole(int line, const std::vector<LinePiece>& fields, size_t index, std::string_view what,
                                    int low, int high) const {
    // A field left empty between commas counts as not given, so in "M!G,1,2,,50" the height is 50
    // and the width stays unset.
    if (index >= fields.size() || fields[index].text.empty()) return std::nullopt;
    return whole(line, fields[index], what, low, high);
  }

  // A decimal number above `low` (from `low` when it is given) up to `high`;
  // no `low`: above 0.
  double decimal(int line, const LinePiece& field, std::string_view what, std::optional<double> low,
                 double high) const {
    const std::string_view text = field.text.substr(field.text.starts_with('+') ? 1 : 0);
    double number = 0;
    // The fixed format takes no exponent, so "1e-1" stops at the 'e' and is refused. from_chars
    // also takes "inf" and "nan", which isfinite turns away; a NaN would pass the range test
    // below, as its comparisons are false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
      fail(line, field, fmt::format("a number for {}", what));
    if (low ? number < *low || number > high : number <= 0 || number > high)
      fail(line, field,
           low ? fmt::format("{} from {} to {}", what, *low, high) : fmt::format("{} above 0, up to {}", what, high));
    return number;
  }

  // window_pos=X[,Y] and window_size=W[,H]: fractions of the screen.
  ScreenFractions fractions(const Entry& entry, std::string_view key, std::optional<double> low) const {
    const auto fields = at_most(entry, 2, fmt::format("{}'s second number", key));
    ScreenFractions result{decimal(entry.line, fields[0], fmt::format("{}'s first number", key), low, 1.0)};
    if (fields.size() > 1 && !fields[1].text.empty())
      result.y = decimal(entry.line, fields[1], fmt::format("{}'s second number", key), low, 1.0);
    return result;
  }

  // gaugeNN=Module!Gauge, x, y[, w[, h]][, param]
  GaugePlace gauge_place(const Entry& entry, int number) {
    // Six fields at most: the name, four numbers, and a parameter that keeps its own commas.
    // Fields are told apart by place, so a parameter without a size needs the empty fields before
    // it: "M!G,1,2,,,p".
    const auto fields = fields_of(entry.value, 6);
    const LinePiece name = fields[0];
    const size_t bang = name.text.find('!');
    if (bang == std::string_view::npos) fail(entry.line, name, "'Module!Gauge'");
    const LinePiece module = name.before(bang).trimmed();
    const LinePiece gauge = name.from(bang + 1).trimmed();
    if (module.text.empty()) fail(entry.line, module, "a module's name before '!'");
    // Unlike an absolute background path, the module stays in the place as written and the gauge
    // is kept.
    if (is_absolute_path(module.text))
      note(entry.line, fmt::format("{}: the bench looks a module up only from the panel's folder and the gauges "
                                   "folders (a path such as ..\\Gauges\\{}); drawn as a placeholder",
                                   printable(module.text), printable(last_path_part(module.text))));
    if (gauge.text.empty()) fail(entry.line, gauge, "a gauge's name after '!'");
    // Lets a missing x or y fail in `whole` like an empty one, at the column where it would stand.
    const auto field = [&](size_t index) { return index < fields.size() ? fields[index] : fields.back().after_end(); };
    GaugePlace place{.number = number,
                     .line = entry.line,
                     .module = std::string(module.text),
                     .gauge = std::string(gauge.text),
                     .x = whole(entry.line, field(1), "the gauge's x", -largest_size, largest_size),
                     .y = whole(entry.line, field(2), "the gauge's y", -largest_size, largest_size)};
    place.width = optional_whole(entry.line, fields, 3, "the gauge's width", 1, largest_size);
    place.height = optional_whole(entry.line, fields, 4, "the gauge's height", 1, largest_size);
    if (fields.size() > 5) place.parameter = std::string(fields[5].text);
    return place;
  }

  std::string_view file_name_;
  std::vector<Section> sections_;
  std::set<std::string> unused_keys_;
  PanelFile panel_;
};

}  // namespace

PanelFileError::PanelFileError(std::string_view file_name, int line, int column, std::string_view problem)
    : std::runtime_error(fmt::format("{}:{}:{}: {}", file_name, line, column, problem)), line_(line), column_(column) {}

std::string_view GaugePlace::module_name() const {
  return last_path_part(module);
}

bool PanelWindow::is_main_panel() const {
  return model::lower_case(ident) == "main_panel";
}

const PanelWindow* PanelFile::main_window() const {
  for (const PanelWindow& window : windows) {
    if (window.is_main_panel()) return &window;
  }
  return windows.empty() ? nullptr : &windows.front();
}

const PanelWindow* PanelFile::window(int number) const {
  for (const PanelWindow& window : windows) {
    if (window.number == number) return &window;
  }
  return nullptr;
}

std::string printable(std::string_view text) {
  std::string result;
  // The cut counts bytes of the input, so the escaped result can be up to four times as long.
  // unsigned char makes byte E9 print as \xE9 and not as a negative number.
  for (unsigned char c : text.substr(0, longest_shown_text)) {
    result += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : fmt::format("\\x{:02X}", c);
  }
  if (text.size() > longest_shown_text) result += "...";
  return result;
}

std::string printable_title(std::string_view title) {
  const std::string utf8 = model::windows_text_to_utf8(title);
  size_t characters = 0;
  size_t end = 0;
  // Counts characters, not bytes: the inner loop takes in the continuation bytes (10xxxxxx), so
  // the cut does not fall inside a character.
  while (end < utf8.size() && characters < longest_shown_text) {
    ++end;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    ++characters;
  }
  return model::printable_utf8(std::string_view(utf8).substr(0, end)) + (end < utf8.size() ? "..." : "");
}

PanelFile read_panel(std::string_view text, std::string_view file_name) {
  return Reader(file_name).read(text);
}

std::string read_panel_bytes(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code forms do not throw: a missing path gives false here. file_size gives the
  // largest uintmax_t when it fails, so that case is refused by the size test below.
  if (!std::filesystem::is_regular_file(path, error))
    throw std::runtime_error(fmt::format("{} is not a panel file", path.string()));
  if (std::filesystem::file_size(path, error) > largest_panel_file)
    throw std::runtime_error(fmt::format("{} is larger than a panel file can be", path.string()));
  // Binary mode, since text mode would turn CR LF into LF on Windows and the result would no
  // longer be the file's bytes.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(fmt::format("cannot open {}", path.string()));
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) throw std::runtime_error(fmt::format("cannot read {}", path.string()));
  return text;
}

PanelFile read_panel_file(const std::filesystem::path& path) {
  // Both temporaries live until read_panel has returned, which is as long as the Reader's views
  // need them.
  return read_panel(read_panel_bytes(path), path.string());
}

}  // namespace bench::panels
