/*
 * Turns a scenario's JSON text into a checked Scenario, or throws ScenarioError at the first
 * problem found. read_scenario parses the text into a JSON tree, then walks the tree with the
 * read_ functions, which pass each value along with its Path from the root. Reader keeps the text
 * beside the tree and searches it for that Path whenever a message or a `where` needs a line and
 * column, so a Path must match the value it travels with. Objects with a fixed set of keys go
 * through Reader::object first, which refuses unknown ones.
 */
#include "flights/scenario.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "flights/json_place.h"
#include "host/run_steps.h"

namespace bench::flights {
namespace {

using Json = nlohmann::json;
using Path = std::vector<std::string>;

// Deeper than any scenario needs; refused before the walk, so that no input
// nests deep enough to exhaust the stack.
constexpr int deepest_nesting = 32;

std::string type_of(const Json& value) {
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_boolean()) return "true or false";
  if (value.is_null()) return "null";
  if (value.is_array()) return "an array";
  return "an object";
}

// "expect[2]" for the path expect/2, "steps[0].set" for steps/0/set
std::string path_text(const Path& path) {
  std::string text;
  for (const std::string& step : path) {
    // Digits alone count as an index even when they are a member's name, so the token key "61" is
    // shown as "set[61]".
    const bool index = !step.empty() && std::all_of(step.begin(), step.end(), [](char c) { return c >= '0' && c <= '9'; });
    text += index ? "[" + step + "]" : (text.empty() ? "" : ".") + step;
  }
  return text;
}

// Bytes outside 0x20 to 0x7E become \xNN, so a tab shows as \x09 and a line break cannot split the
// message. The limit of 60 counts bytes before escaping: 60 control bytes print as 240 characters.
std::string printable_text(std::string_view text) {
  std::string shown;
  for (unsigned char c : text.substr(0, 60)) shown += c >= 0x20 && c < 0x7F ? std::string(1, c) : fmt::format("\\x{:02X}", c);
  return text.size() > 60 ? shown + "..." : shown;
}

// Holds the text and file name that messages need, and offers the checked reads the read_
// functions share. It keeps a view of the text, not a copy, so the text must outlive it. It
// remembers no position: each lookup walks the text from its start.
class Reader {
 public:
  Reader(std::string_view text, const std::filesystem::path& file) : text_(text), file_(file) {}

  // Gives messages such as "a.json:4:12: expect[2].at: expected a number, found null". Set
  // `at_key` when the key itself is wrong rather than its value, so that the position is that of
  // the name. An empty path means the whole document and adds no path text.
  [[noreturn]] void fail(const Path& path, std::string_view problem, bool at_key = false) const {
    const TextPlace place = place_in_json(text_, path, at_key);
    const std::string where = path.empty() ? "" : path_text(path) + ": ";
    throw ScenarioError(fmt::format("{}:{}:{}: {}{}", file_.string(), place.line, place.column, where, problem));
  }

  std::string where(const Path& path) const {
    const TextPlace place = place_in_json(text_, path);
    return fmt::format("{}:{}:{}", file_.string(), place.line, place.column);
  }

  // Three kinds of failure become ScenarioError here: a syntax error, placed by the parser's byte
  // count; a number too large, placed by searching for it; and too deep nesting, reported without
  // a line.
  Json parse() const {
    int deepest = 0;
    const Json::parser_callback_t depth_check = [&deepest](int depth, Json::parse_event_t, Json&) {
      deepest = std::max(deepest, depth);
      // Throwing from the callback ends the parse at once. std::length_error is not among
      // nlohmann's exceptions, so it passes the first two handlers and reaches its own.
      if (depth > deepest_nesting) throw std::length_error("too deep");
      return true;
    };
    try {
      return Json::parse(text_, depth_check);
    } catch (const Json::parse_error& error) {
      // nlohmann counts bytes from 1 and place_of_offset from 0, so byte 12 becomes offset 11;
      // byte 0 stays 0, as subtracting would wrap around.
      const TextPlace place = place_of_offset(text_, error.byte == 0 ? 0 : error.byte - 1);
      // nlohmann's own prefix ("[json.exception...] parse error at line 2, column 12: ") goes; ours says it.
      std::string message = error.what();
      if (const size_t at = message.find("syntax error"); at != std::string::npos) message = message.substr(at);
      throw ScenarioError(fmt::format("{}:{}:{}: not JSON: {}", file_.string(), place.line, place.column, message));
    } catch (const Json::out_of_range& error) {
      // A number beyond a double ("1e400"): nlohmann names the number but not
      // where it stands, so it is found in the text.
      const std::string message = error.what();
      const size_t quote = message.find('\'');
      const std::string number =
          quote == std::string::npos ? "" : message.substr(quote + 1, message.rfind('\'') - quote - 1);
      const size_t at = number.empty() ? std::string_view::npos : text_.find(number);
      const TextPlace place = place_of_offset(text_, at == std::string_view::npos ? 0 : at);
      throw ScenarioError(fmt::format("{}:{}:{}: not JSON: number overflow: {} is beyond a double", file_.string(),
                                      place.line, place.column, printable_text(number)));
    } catch (const std::length_error&) {
      throw ScenarioError(
          fmt::format("{}: nested deeper than {} levels; a scenario needs far fewer", file_.string(), deepest_nesting));
    }
  }

  // The object at `path`, every member of it among `known`.
  const Json& object(const Json& value, const Path& path, std::initializer_list<std::string_view> known) const {
    if (!value.is_object()) fail(path, fmt::format("expected an object, found {}", type_of(value)));
    for (const auto& [name, member] : value.items()) {
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        std::string names;
        for (std::string_view k : known) names += (names.empty() ? "" : ", ") + std::string(k);
        // Extends the path by the unknown name, so that the message points at that name and not at
        // the object's opening brace.
        Path at = path;
        at.push_back(name);
        fail(at, fmt::format("unknown key \"{}\"; expected one of {}", printable_text(name), names), true);
      }
    }
    return value;
  }

  // The member must exist: at() on a missing one throws nlohmann's exception, not a ScenarioError,
  // so callers go through require or contains first. The same holds for string().
  double number(const Json& parent, const Path& path, std::string_view name) const {
    const Json& value = parent.at(std::string(name));
    if (!value.is_number()) fail(child(path, name), fmt::format("expected a number, found {}", type_of(value)));
    return value.get<double>();
  }

  std::string string(const Json& parent, const Path& path, std::string_view name) const {
    const Json& value = parent.at(std::string(name));
    if (!value.is_string()) fail(child(path, name), fmt::format("expected a string, found {}", type_of(value)));
    return value.get<std::string>();
  }

  // Reported at the parent, since a missing member has no place of its own in the text.
  void require(const Json& parent, const Path& path, std::string_view name) const {
    if (!parent.contains(std::string(name))) fail(path, fmt::format("\"{}\" is missing", name));
  }

  // A time given as text leaves `at` at 0, so test `written` before using `at`: only it tells that
  // 0 from a real start at 0.
  struct Moment {
    double at = 0;
    std::optional<WrittenMoment> written;
  };

  // Seconds as a number, or a time as text, which the run places in the flight.
  Moment moment(const Json& parent, const Path& path) const {
    require(parent, path, "at");
    const Path at_path = child(path, "at");
    if (const Json& value = parent.at("at"); value.is_string()) {
      const std::string& text = value.get_ref<const std::string&>();
      try {
        return {.written = WrittenMoment{.time = timelines::read_written_time(text, false),
                                         .named = where(at_path) + ": " + path_text(at_path)}};
      } catch (const timelines::FlightTimeError&) {
        fail(at_path, fmt::format("expected a number, found a string that is no time (\"{}\"); as text, a time is {}",
                                  printable_text(text), timelines::written_time_forms));
      }
    }
    const double at = number(parent, path, "at");
    if (!std::isfinite(at) || at < 0 || at > 86400)
      fail(at_path, fmt::format("expected seconds from 0 to 86400, found {}", at));
    return {.at = at};
  }

  // "place" is optional; without it GaugeRef's own default stands.
  timelines::GaugeRef gauge(const Json& parent, const Path& path) const {
    require(parent, path, "gauge");
    timelines::GaugeRef gauge{.module = string(parent, path, "gauge")};
    if (gauge.module.empty()) fail(child(path, "gauge"), "expected a module's name, found an empty string");
    if (parent.contains("place")) gauge.place = whole(parent, path, "place", 1, 1000);
    return gauge;
  }

  // 3.0 passes as 3, while 3.5 differs from its floor and is refused. The range test must come
  // before the cast, because converting a double that int cannot hold is undefined.
  int whole(const Json& parent, const Path& path, std::string_view name, int low, int high) const {
    const double value = number(parent, path, name);
    if (value != std::floor(value) || value < low || value > high)
      fail(child(path, name), fmt::format("expected a whole number from {} to {}, found {}", low, high, value));
    return static_cast<int>(value);
  }

  // A relative path is taken from the scenario's folder, not the working directory: "b/c.png" in
  // flights/a.json gives flights/b/c.png. With an absolute path, operator/ drops the folder. A NUL
  // byte is refused because it would end the name early wherever a C string is expected.
  std::filesystem::path file_path(const Json& parent, const Path& path, std::string_view name) const {
    const std::string text = string(parent, path, name);
    if (text.empty() || text.find('\0') != std::string::npos)
      fail(child(path, name), "expected a file's path, found an empty string or one with a NUL byte");
    return file_.parent_path() / text;
  }

  // Takes the path by value, so the caller's own stays unchanged and can serve for its other
  // members.
  static Path child(Path path, std::string_view name) {
    path.emplace_back(name);
    return path;
  }

 private:
  std::string_view text_;
  std::filesystem::path file_;
};

// Keys are open-ended here, so token_number judges them instead of Reader::object. A bad name is
// reported at the key, a bad value at the value. Settings come out sorted by name, not in the
// order written, because nlohmann::json keeps its objects sorted. A "set" that is present yields
// at least one setting.
std::vector<timelines::TokenValue> read_settings(const Reader& reader, const Json& set, const Path& path) {
  if (!set.is_object() || set.empty())
    reader.fail(path, "expected an object of TOKEN: VALUE, such as {\"0x301\": 1, \"airspeed\": 95.5}");
  std::vector<timelines::TokenValue> settings;
  for (const auto& [name, value] : set.items()) {
    const Path at = Reader::child(path, name);
    const auto token = host::token_number(name);
    if (!token)
      reader.fail(at, fmt::format("\"{}\" is neither a token number (0x3D, 61) nor a catalogue name (airspeed)",
                                  printable_text(name)), true);
    if (!value.is_number()) reader.fail(at, fmt::format("expected a number, found {}", type_of(value)));
    settings.push_back({*token, value.get<double>()});
  }
  return settings;
}

// One step may both set tokens and click; only a step with neither is refused. Click coordinates
// may be negative.
ScenarioStep read_step(const Reader& reader, const Json& json, const Path& path) {
  reader.object(json, path, {"at", "set", "click"});
  const auto [at, written_at] = reader.moment(json, path);
  ScenarioStep step{.at = at, .where = reader.where(path), .written_at = written_at};
  if (!json.contains("set") && !json.contains("click")) reader.fail(path, "a step needs \"set\" or \"click\"");
  if (json.contains("set")) step.set = read_settings(reader, json["set"], Reader::child(path, "set"));
  if (json.contains("click")) {
    const Path at = Reader::child(path, "click");
    const Json& click = reader.object(json["click"], at, {"gauge", "place", "x", "y"});
    reader.require(click, at, "x");
    reader.require(click, at, "y");
    step.click = ScenarioClick{reader.gauge(click, at),
                               {reader.whole(click, at, "x", -100000, 100000), reader.whole(click, at, "y", -100000, 100000)}};
  }
  return step;
}

std::pair<uint32_t, uint32_t> read_key_event(const Reader& reader, const Json& json, const Path& path) {
  const auto part = [&](size_t index) {
    const Json& value = json[index];
    // Anything but a number becomes -1, which the range test below refuses with the same message.
    const double number = value.is_number() ? value.get<double>() : -1;
    // 4294967295 is the largest uint32_t, and a double holds every whole number up to it exactly,
    // so the cast loses nothing.
    if (number != std::floor(number) || number < 0 || number > 4294967295.0)
      reader.fail(Reader::child(path, std::to_string(index)), "expected a whole number from 0 to 4294967295");
    return static_cast<uint32_t>(number);
  };
  // Must come before part() runs, since indexing a const array past its end is unchecked.
  if (!json.is_array() || json.size() != 2) reader.fail(path, "expected [EVENT, VALUE], such as [65958, 0]");
  return {part(0), part(1)};
}

// Handles three shapes. Key events need only the gauge and return early; "hidden" needs an element
// and a boolean and returns too; "value", "angle" and "picture" share the numeric tail with its
// tolerance. Settling first that exactly one kind is present lets the later branches test for a
// single key.
Expectation read_expectation(const Reader& reader, const Json& json, const Path& path) {
  reader.object(json, path, {"at", "gauge", "place", "element", "axis", "value", "angle", "hidden", "picture",
                             "key_events_include", "tolerance"});
  const auto [at, written_at] = reader.moment(json, path);
  Expectation expectation{
      .at = at, .where = reader.where(path), .written_at = written_at, .gauge = reader.gauge(json, path)};
  int kinds = 0;
  // contains() adds 0 or 1, so "value" beside "angle" makes 2 and no kind at all makes 0; both are
  // refused.
  for (const char* name : {"value", "angle", "hidden", "picture", "key_events_include"}) kinds += json.contains(name);
  if (kinds != 1)
    reader.fail(path, "expected exactly one of \"value\", \"angle\", \"hidden\", \"picture\", \"key_events_include\"");
  if (json.contains("key_events_include")) {
    const Path at = Reader::child(path, "key_events_include");
    const Json& events = json["key_events_include"];
    if (!events.is_array() || events.empty()) reader.fail(at, "expected a list of [EVENT, VALUE] pairs");
    expectation.kind = ExpectedKind::key_events;
    for (size_t i = 0; i < events.size(); ++i)
      expectation.key_events.push_back(read_key_event(reader, events[i], Reader::child(at, std::to_string(i))));
    // The check of known keys let these through because other kinds use them, so they are refused
    // here rather than silently ignored.
    for (const char* name : {"element", "axis", "tolerance"})
      if (json.contains(name)) reader.fail(Reader::child(path, name), "key events belong to the module, not to an element or tolerance", true);
    return expectation;
  }
  reader.require(json, path, "element");
  // Elements are counted from 1, but the axis below from 0.
  expectation.element = static_cast<size_t>(reader.whole(json, path, "element", 1, 100000));
  if (json.contains("axis")) expectation.axis = static_cast<size_t>(reader.whole(json, path, "axis", 0, 2));
  if (json.contains("hidden")) {
    if (!json["hidden"].is_boolean())
      reader.fail(Reader::child(path, "hidden"), fmt::format("expected true or false, found {}", type_of(json["hidden"])));
    expectation.kind = ExpectedKind::hidden;
    expectation.hidden = json["hidden"].get<bool>();
    return expectation;
  }
  // "picture" needs no test of its own: key events and hidden have returned, and exactly one kind
  // is present.
  const char* name = json.contains("value") ? "value" : json.contains("angle") ? "angle" : "picture";
  expectation.kind = json.contains("value") ? ExpectedKind::value
                     : json.contains("angle") ? ExpectedKind::angle
                                              : ExpectedKind::picture;
  expectation.expected = reader.number(json, path, name);
  if (json.contains("tolerance")) {
    expectation.tolerance = reader.number(json, path, "tolerance");
    // Written as a negated >= so that NaN, for which the comparison is false, is refused as well.
    if (!(expectation.tolerance >= 0) || !std::isfinite(expectation.tolerance))
      reader.fail(Reader::child(path, "tolerance"), "expected a number 0 or more");
  }
  return expectation;
}

// Only the golden's name is checked here, not whether the file exists. The extension must match
// exactly, so "a.PNG" is refused.
Snapshot read_snapshot(const Reader& reader, const Json& json, const Path& path) {
  reader.object(json, path, {"at", "gauge", "place", "png", "tolerance"});
  const auto [at, written_at] = reader.moment(json, path);
  Snapshot snapshot{.at = at, .where = reader.where(path), .written_at = written_at, .gauge = reader.gauge(json, path)};
  reader.require(json, path, "png");
  snapshot.golden = reader.file_path(json, path, "png");
  if (snapshot.golden.extension() != ".png") reader.fail(Reader::child(path, "png"), "expected a .png file");
  if (json.contains("tolerance")) snapshot.tolerance = reader.whole(json, path, "tolerance", 0, 255);
  return snapshot;
}

// The array at `name`, each element read by `read`.
template <typename Read>
auto read_list(const Reader& reader, const Json& json, std::string_view name, Read read) {
  // The element type is whatever `read` returns; decltype finds it without calling `read`. A
  // missing member gives an empty list, so callers need no check of their own.
  std::vector<decltype(read(reader, json, Path{}))> list;
  if (!json.contains(std::string(name))) return list;
  const Json& items = json[std::string(name)];
  if (!items.is_array()) reader.fail({std::string(name)}, fmt::format("expected an array, found {}", type_of(items)));
  // The third expectation gets the path {"expect", "2"}, which messages show as "expect[2]".
  for (size_t i = 0; i < items.size(); ++i) list.push_back(read(reader, items[i], {std::string(name), std::to_string(i)}));
  return list;
}

// "timeline_lines": a timeline's lines, each a string; its errors name the
// array's place in the scenario, then the line and column in the timeline.
timelines::Timeline read_timeline_lines(const Reader& reader, const Json& lines) {
  const Path path{"timeline_lines"};
  if (!lines.is_array() || lines.empty()) reader.fail(path, "expected an array of a timeline's lines, as strings");
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].is_string()) reader.fail({"timeline_lines", std::to_string(i)}, "expected a line of a timeline, a string");
    const std::string& line = lines[i].get_ref<const std::string&>();
    if (line.find_first_of("\r\n") != std::string::npos)
      reader.fail({"timeline_lines", std::to_string(i)}, "expected one line, found a line break inside");
    // Each string becomes exactly one line, so line n of the timeline is element n - 1. The
    // handler below relies on this, which is why a line break inside a string is refused.
    text += line + '\n';
  }
  try {
    return timelines::read_timeline(text, "timeline_lines");
  } catch (const timelines::TimelineError& error) {
    // "timeline_lines:LINE:COLUMN: what", told at that line's string in the scenario.
    std::string_view message = error.what();
    message.remove_prefix(std::string_view("timeline_lines:").size());
    int line = 1;
    int column = 1;
    // With "3:7: bad" left after the prefix, `line` becomes 3, the + 1 steps over the colon,
    // `column` becomes 7, and the + 2 further down drops ": " to leave "bad".
    const char* at = std::from_chars(message.data(), message.data() + message.size(), line).ptr + 1;
    at = std::from_chars(at, message.data() + message.size(), column).ptr;
    message.remove_prefix(std::min(message.size(), static_cast<size_t>(at - message.data()) + 2));
    const size_t index = std::clamp<size_t>(static_cast<size_t>(std::max(line, 1)) - 1, 0, lines.size() - 1);
    throw ScenarioError(fmt::format("{}: timeline_lines[{}], column {}: {}",
                                    reader.where({"timeline_lines", std::to_string(index)}), index, column, message));
  }
}

}  // namespace

// `file` is not opened here: it names the document in messages and is the base for relative paths.
// Optional keys that are absent leave the Scenario's initial values standing.
Scenario read_scenario(std::string_view text, const std::filesystem::path& file) {
  const Reader reader(text, file);
  const Json json = reader.parse();
  reader.object(json, {}, {"panel", "gauges", "rate", "timeline", "timeline_lines", "mapping", "steps", "expect", "snapshots"});
  Scenario scenario{.file = file};
  reader.require(json, {}, "panel");
  scenario.panel = reader.file_path(json, {}, "panel");
  if (json.contains("gauges")) {
    const Json& folders = json["gauges"];
    if (!folders.is_array()) reader.fail({"gauges"}, "expected an array of folders");
    for (size_t i = 0; i < folders.size(); ++i) {
      if (!folders[i].is_string() || folders[i].get<std::string>().empty())
        reader.fail({"gauges", std::to_string(i)}, "expected a folder's path");
      scenario.gauge_folders.push_back(file.parent_path() / folders[i].get<std::string>());
    }
  }
  if (json.contains("rate")) {
    scenario.rate = reader.number(json, {}, "rate");
    if (!(scenario.rate >= 1 && scenario.rate <= 1000)) reader.fail({"rate"}, "expected frames per second from 1 to 1000");
  }
  // Must be read before "timeline_lines", whose test for both being given looks at
  // scenario.timeline.
  if (json.contains("timeline")) scenario.timeline = reader.file_path(json, {}, "timeline");
  if (json.contains("timeline_lines")) {
    if (scenario.timeline) reader.fail({"timeline_lines"}, "give \"timeline\" or \"timeline_lines\", not both", true);
    scenario.inline_timeline = read_timeline_lines(reader, json["timeline_lines"]);
  }
  if (json.contains("mapping")) scenario.mapping = reader.file_path(json, {}, "mapping");
  scenario.steps = read_list(reader, json, "steps", read_step);
  scenario.expectations = read_list(reader, json, "expect", read_expectation);
  scenario.snapshots = read_list(reader, json, "snapshots", read_snapshot);
  // An empty array counts the same as an absent one, so "expect": [] alone does not satisfy this.
  if (scenario.expectations.empty() && scenario.snapshots.empty())
    reader.fail({}, "nothing to check: give \"expect\" or \"snapshots\"");
  return scenario;
}

Scenario read_scenario_file(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are in the file, so no newline translation shifts the
  // offsets that places are counted from.
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw ScenarioError(fmt::format("{}: cannot be read", file.string()));
  std::stringstream bytes;
  bytes << stream.rdbuf();
  // The temporary string lives until read_scenario returns, which covers the Reader's view of it.
  return read_scenario(bytes.str(), file);
}

}  // namespace bench::flights
