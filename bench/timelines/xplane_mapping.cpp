/*
 * Reads the two kinds of mapping file into lookup structures that say which token a number from
 * X-Plane feeds and how to convert it. Both readers go through each_mapping, which splits a line
 * into words, resolves the token and its conversion by way of a FileReader, then hands the rest to
 * a callback for the columns that differ. Failure on any line is an exception carrying the name
 * and line number, so no partly read map is ever returned. A text that maps nothing is refused as
 * well.
 */
#include "timelines/xplane_mapping.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "host/run_steps.h"
#include "host/token_catalogue.h"
#include "timelines/csv_text.h"
#include "timelines/xplane_datagrams.h"

namespace bench::timelines {
namespace {

using enum host::Unit;

// Kilograms in a pound, the international pound's definition.
constexpr double kilograms_per_pound = 0.45359237;

struct NamedConversion {
  std::string_view unit;
  host::Unit to;
  Conversion conversion;
};

// The difference between one degree and zero drops the step's offset and leaves its factor; the
// degC row below pairs that with the step's value at 0 as the offset.
constexpr double gauge_rankine_per_celsius = host::gauge_rankine_of_celsius(1) - host::gauge_rankine_of_celsius(0);

// A row is chosen by unit and target together, so one unit may appear several times with different
// targets. Empty braces mean factor 1 and offset 0, the value unchanged. For ft/min to feet per
// second the factor is 1/60: 600 becomes 10. Volume and weight of fuel are exchanged at the
// density of avgas, so those rows hold for that fuel only.
constexpr NamedConversion named_conversions[] = {
    {"ft/min", feet_per_second, {1 / host::seconds_per_minute}},
    {"ft/min", feet_per_minute, {}},
    {"inHg", pounds_per_square_foot, {host::psf_per_inch_of_mercury}},
    {"inHg", inches_of_mercury, {}},
    {"psi", pounds_per_square_foot, {host::gauge_psf_per_psi}},
    {"psi", pounds_per_square_inch, {}},
    // Through the gauges' own step, so that the dials show X-Plane's degrees.
    {"degC", degrees_rankine, {gauge_rankine_per_celsius, host::gauge_rankine_of_celsius(0)}},
    {"degC", degrees_celsius, {}},
    {"degF", degrees_rankine, {1, host::rankine_of_fahrenheit(0)}},
    {"gal/h", pounds_per_hour, {host::avgas_pounds_per_gallon}},
    {"lb/h", pounds_per_hour, {}},
    {"kg/s", pounds_per_hour, {host::seconds_per_minute * 60 / kilograms_per_pound}},
    {"kg", gallons, {1 / (kilograms_per_pound * host::avgas_pounds_per_gallon)}},
    {"lb", gallons, {1 / host::avgas_pounds_per_gallon}},
    {"kt", knots, {}},
    {"ft", feet, {}},
    {"ft/s", feet_per_second, {}},
    {"deg", degrees, {}},
    {"rpm", revolutions_per_minute, {}},
    {"V", volts, {}},
    {"A", amperes, {}},
    {"gal", gallons, {}},
    {"bool", boolean, {}},
};

// The words are views into `text`, which must outlive them.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
    // For the last word the search gives npos, the largest size_t, and min brings it back to the
    // end of the text.
    const size_t end = std::min(text.find_first_of(" \t", at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::optional<double> finite_number(std::string_view text) {
  const auto number = plain_number(text);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

// A number or a fraction of two (1/60).
std::optional<double> factor_of(std::string_view text) {
  // A unit such as ft/min has a slash too; its halves are not numbers, so it yields nothing here
  // and conversion_of goes on to look it up by name. A zero divisor is turned down before the
  // division.
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return finite_number(text);
  const auto over = finite_number(text.substr(0, slash));
  const auto under = finite_number(text.substr(slash + 1));
  if (!over || !under || *under == 0) return std::nullopt;
  return *over / *under;
}

// Reads the words of one line and reports what is wrong with them. It keeps a reference to the
// line and a view of the name, so it must not outlive either; each_mapping makes a new one for
// every line.
class FileReader {
 public:
  FileReader(std::string_view name, const Line& line) : name_(name), line_(line) {}

  // Never returns, which is why callers may use a pointer or an optional right after the check
  // that calls it.
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(fmt::format("{}:{}: {}", name_, line_.number, what));
  }

  MappedToken target(std::string_view token_word, std::span<const std::string_view> conversion) const {
    const auto token = host::token_number(token_word);
    const host::TokenInfo* info = token ? host::find_token(*token) : nullptr;
    if (!info) fail(fmt::format("unknown token {}; expected a catalogue name such as airspeed, or its number", quote(token_word)));
    return {info->token, conversion_of(*info, conversion)};
  }

  int whole_number(std::string_view text, std::string_view what, int least, int most) const {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Three things are caught here: no number or one too large for int (the error), trailing
    // characters as in 3x (the end pointer), and a value outside the limits, both of which are
    // themselves allowed.
    if (error != std::errc() || end != text.data() + text.size() || number < least || number > most)
      fail(fmt::format("expected {}, a whole number from {} to {}, found {}", what, least, most, quote(text)));
    return number;
  }

 private:
  Conversion conversion_of(const host::TokenInfo& info, std::span<const std::string_view> words) const {
    if (words.empty()) return {};
    if (words.size() > 2) fail(fmt::format("expected a unit or FACTOR [OFFSET], found {} words more", words.size()));
    // A number is tried before a unit name. The words "0.5 2" give factor 0.5 and offset 2, so a
    // value of 10 becomes 7.
    if (const auto factor = factor_of(words[0])) {
      Conversion conversion{*factor};
      if (words.size() == 2) {
        const auto offset = finite_number(words[1]);
        if (!offset) fail(fmt::format("expected an offset, a number, found {}", quote(words[1])));
        conversion.offset = *offset;
      }
      return conversion;
    }
    // A named unit brings its own offset, so a second word is accepted only after a numeric
    // factor.
    if (words.size() == 2) fail(fmt::format("expected a number for the factor, found {}", quote(words[0])));
    if (const auto conversion = conversion_between(words[0], info.unit)) return *conversion;
    fail(fmt::format("no conversion from {} to {}, the unit of {}: give FACTOR [OFFSET]", quote(words[0]),
                     host::unit_name(info.unit), info.name));
  }

  std::string_view name_;
  const Line& line_;
};

// Each line of a mapping file that says something, in its words: at least
// `least` of them (`form` says which), the token the `token_at`th, its
// conversion the words after the first `least`; a token fed twice is refused.
template <typename Take>
void each_mapping(std::string_view text, std::string_view name, size_t least, std::string_view form, size_t token_at,
                  Take take) {
  // Holds token numbers, not the words as written, so a token named once by name and once by
  // number still counts as a repeat.
  std::set<uint32_t> tokens;
  for (const Line& line : meaningful_lines(text)) {
    const FileReader reader(name, line);
    // The comment is cut off before the split, so its words are not taken for a conversion. With
    // no # the whole line stays.
    const auto words = words_of(line.text.substr(0, line.text.find('#')));
    if (words.empty()) continue;
    // This must come before the words are indexed: both words[token_at] and subspan(least) need
    // that many words, and `token_at` has to be below `least`.
    if (words.size() < least) reader.fail(fmt::format("expected {}", form));
    const MappedToken target = reader.target(words[token_at], std::span(words).subspan(least));
    if (!tokens.insert(target.token).second)
      reader.fail(fmt::format("{} is fed by an earlier line already", words[token_at]));
    take(reader, words, target);
  }
}

}  // namespace

// Names are compared exactly, letter case included, and the first row that fits both unit and
// target wins.
std::optional<Conversion> conversion_between(std::string_view unit, host::Unit to) {
  for (const NamedConversion& named : named_conversions) {
    if (named.unit == unit && named.to == to) return named.conversion;
  }
  return std::nullopt;
}

DataOutputMap read_data_output_map(std::string_view text, std::string_view name) {
  DataOutputMap map;
  each_mapping(text, name, 3, "INDEX SLOT TOKEN [CONVERSION]", 2, [&](const FileReader& reader, const auto& words,
                                                                      const MappedToken& target) {
    const int index = reader.whole_number(words[0], "a Data Output index", 0, 100000);
    const int slot = reader.whole_number(words[1], "a slot", 0, 7);
    // emplace leaves an existing entry alone and says so, which is how a slot mapped twice is
    // noticed. One slot can therefore feed only one token.
    if (!map.emplace(std::pair(index, slot), target).second)
      reader.fail(fmt::format("index {} slot {} is mapped by an earlier line already", index, slot));
  });
  if (map.empty()) throw std::runtime_error(fmt::format("{}: maps no Data Output slot to a token", name));
  return map;
}

// The order of the lines is kept and matters: read_rref_values takes index 1 in a reply to mean
// the first entry. One dataref may appear on several lines, provided each feeds a different token.
std::vector<Dataref> read_dataref_list(std::string_view text, std::string_view name) {
  std::vector<Dataref> list;
  each_mapping(text, name, 2, "TOKEN DATAREF [CONVERSION]", 0, [&](const FileReader& reader, const auto& words,
                                                                  const MappedToken& target) {
    // The same limit as in rref_request, applied here so that the message can name the line.
    if (words[1].size() >= rref_path_size)
      reader.fail(fmt::format("the dataref's path is {} bytes or longer, more than X-Plane takes", rref_path_size));
    list.push_back({std::string(words[1]), target});
  });
  if (list.empty()) throw std::runtime_error(fmt::format("{}: names no dataref", name));
  return list;
}

std::string mapping_file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  // An empty file sets the failure flag on `text`, not on `in`, so it is returned as an empty
  // string and left for the readers to refuse.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) throw std::runtime_error(fmt::format("cannot read the mapping file {}", file.string()));
  return text.str();
}

}  // namespace bench::timelines
