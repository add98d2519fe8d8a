/*
 * Reads a datagram line by line into records of token values and messages about bad lines. A line
 * with '=' is a record of pairs; otherwise its first cell tells a header, kept in timeline_ for
 * later rows, from a row of values. Each line is tried on its own, so a bad one becomes a problem
 * and the others still count. access_token_of() only extracts the access token for its caller to
 * check, and read() passes over it.
 */
#include "timelines/feed_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "host/run_steps.h"
#include "host/token_catalogue.h"
#include "timelines/csv_text.h"

namespace bench::timelines {
namespace {

constexpr std::string_view access_prefix = "token=";

class LineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A row starts with a value (or an empty cell); a header with a name (time,
// airspeed) or a hexadecimal token (0x3D), which is no number.
bool starts_a_row(std::string_view line) {
  std::string_view first = trimmed(line.substr(0, line.find_first_of(",;")));
  // For `"95,5";10` the cut at the comma leaves `"95` with no closing quote. find then gives npos
  // and substr takes all that is left, 95, so the line still counts as a row.
  if (first.starts_with('"')) first = first.substr(1, first.find('"', 1) - 1);
  return first.empty() || plain_number(first).has_value();
}

// One record of name=value pairs separated by ',', from `from` on.
std::vector<TokenValue> pairs(const Line& line, std::string_view source, size_t from) {
  std::vector<TokenValue> values;
  size_t at = from;
  // With <=, a comma at the end of the line gives one more, empty pair, which is refused as no
  // name=value.
  while (at <= line.text.size()) {
    const size_t end = std::min(line.text.find(',', at), line.text.size());
    const std::string_view pair = line.text.substr(at, end - at);
    const size_t lead = pair.find_first_not_of(" \t");
    // Counted from the start of the line, not from `from`: in "token=abc,airspeed=x" the pair
    // begins at column 11.
    const int column = static_cast<int>(at + (lead == std::string_view::npos ? 0 : lead)) + 1;
    const auto fail = [&](const std::string& what) {
      // Leaves the whole function, so one bad pair drops the entire record and not just itself.
      throw LineError(fmt::format("{}:{}:{}: {}", source, line.number, column, what));
    };
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) fail(fmt::format("expected name=value, found {}", quote(trimmed(pair))));
    const std::string_view name = trimmed(pair.substr(0, equals));
    const std::string_view text = trimmed(pair.substr(equals + 1));
    const auto token = host::token_number(name);
    if (!token || !host::find_token(*token))
      fail(fmt::format("unknown token {}; expected a catalogue name such as airspeed, or its number", quote(name)));
    const auto value = plain_number(text);
    if (!value) fail(fmt::format("expected a number for {} (or nan, inf, -inf), found {}", name, quote(text)));
    // Compared by number, since one token can be written in several ways: "0x3D=95,61=96" gives
    // token 61 twice.
    if (std::ranges::any_of(values, [&](const TokenValue& given) { return given.token == *token; }))
      fail(fmt::format("{} is token 0x{:X} again, which this line already gives", quote(name), *token));
    values.push_back({*token, *value});
    at = end + 1;
  }
  return values;
}

}  // namespace

std::optional<std::string_view> access_token_of(std::string_view datagram) {
  std::string_view first = trimmed(datagram.substr(0, datagram.find('\n')));
  if (first.ends_with('\r')) first = trimmed(first.substr(0, first.size() - 1));
  if (!first.starts_with(access_prefix)) return std::nullopt;
  // In "token=abc,airspeed=95" the comma is at 9, and 9 - 6 takes the 3 characters "abc"; with no
  // comma the length is huge and substr stops at the end. "token=" gives an empty view, not
  // nothing. The view points into the datagram.
  return trimmed(first.substr(access_prefix.size(), first.find(',') - access_prefix.size()));
}

FeedReading FeedReader::read(std::string_view datagram, std::string_view source) {
  FeedReading reading;
  int number = 0;
  size_t start = 0;
  while (start < datagram.size()) {
    const size_t newline = std::min(datagram.find('\n', start), datagram.size());
    std::string_view text = datagram.substr(start, newline - start);
    start = newline + 1;
    // Blank and comment lines are numbered too, so the access token is looked for only on the very
    // first line, as in access_token_of().
    ++number;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const std::string_view meaningful = trimmed(text);
    if (meaningful.empty() || meaningful.front() == '#') continue;
    // The access token: a line of its own, or the first pair of the first record.
    size_t from = 0;
    if (number == 1 && meaningful.starts_with(access_prefix)) {
      const size_t comma = text.find(',');
      if (comma == std::string_view::npos) continue;
      from = comma + 1;
    }
    const Line line{text, number};
    try {
      if (from > 0 || text.find('=') != std::string_view::npos) {
        reading.records.push_back(pairs(line, source, from));
      } else if (!starts_a_row(text)) {
        // Works on a copy, put in place only when the whole header is good; after a bad header,
        // rows go on being read by the old one.
        TimelineLines header = timeline_;
        header.read_header(text, source, number);
        for (const TimelineColumn& column : header.columns()) {
          if (!host::find_token(column.token))
            throw LineError(
                fmt::format("{}:{}:1: token 0x{:X} ({}) is not in the catalogue; the feed takes the "
                            "catalogue's tokens",
                            source, number, column.token, quote(column.header)));
        }
        timeline_ = std::move(header);
      } else if (!timeline_.has_header()) {
        throw LineError(fmt::format("{}:{}:1: a row of values before any header line of token names", source, number));
      } else if (const auto row = timeline_.read_row(text, source, number)) {
        std::vector<TokenValue> values;
        for (size_t i = 0; i < row->cells.size(); ++i) {
          // An empty cell adds no value, so its token is simply absent from this record.
          if (row->cells[i]) values.push_back({timeline_.columns()[i].token, *row->cells[i]});
        }
        reading.records.push_back(std::move(values));
      }
    } catch (const std::runtime_error& error) {  // LineError or TimelineError
      reading.problems.emplace_back(error.what());
    }
  }
  return reading;
}

}  // namespace bench::timelines
