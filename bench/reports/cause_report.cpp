/*
 * Tells which tokens an element follows and what they read now, as JSON or as one line of text.
 * Both forms look a token up in the catalogue and take its value from the caller's value_of, so a
 * token the catalogue lacks is still told, without name or unit. The JSON keeps the instrument's
 * reading unrounded, while the text rounds it.
 */
#include "reports/cause_report.h"

#include <fmt/format.h>

#include <cmath>

#include "host/token_catalogue.h"
#include "host/units.h"
#include "reports/run_report.h"

namespace bench::reports {
namespace {

// A reading as a pilot reads it: to the hundredth.
std::string hundredths(double value) {
  // 73.9537 becomes 7395.37, then 7395, then 73.95. NaN and infinities skip the rounding and are
  // printed as they are.
  return std::isfinite(value) ? fmt::format("{}", std::round(value * 100) / 100) : fmt::format("{}", value);
}

}  // namespace

nlohmann::ordered_json token_reading_report(uint32_t token, double value) {
  const host::TokenInfo* info = host::find_token(token);
  // Stays null unless the catalogue gives the instrument a unit of its own, so the key is present
  // either way.
  nlohmann::ordered_json instrument(nullptr);
  if (info && info->instrument.unit) {
    instrument = {{"unit", host::unit_name(*info->instrument.unit)},
                  {"symbol", host::unit_symbol(*info->instrument.unit)},
                  {"value", json_number(info->instrument.reading(value))},
                  {"factor", info->instrument.factor},
                  {"shift", info->instrument.shift}};
  }
  return {{"token", token},
          {"name", info ? nlohmann::ordered_json(info->name) : nlohmann::ordered_json(nullptr)},
          {"value", json_number(value)},
          {"unit", info ? nlohmann::ordered_json(host::unit_name(info->unit)) : nlohmann::ordered_json(nullptr)},
          {"symbol", info ? nlohmann::ordered_json(host::unit_symbol(info->unit)) : nlohmann::ordered_json(nullptr)},
          {"instrument", std::move(instrument)}};
}

nlohmann::ordered_json causes_report(const std::vector<host::ElementCause>& causes,
                                     const std::function<double(uint32_t)>& value_of) {
  nlohmann::ordered_json report = nlohmann::ordered_json::array();
  for (size_t index = 0; index < causes.size(); ++index) {
    nlohmann::ordered_json follows = nlohmann::ordered_json::array();
    for (uint32_t token : causes[index].tokens) follows.push_back(token_reading_report(token, value_of(token)));
    report.push_back(
        {{"index", index + 1}, {"follows", std::move(follows)}, {"changes_alone", causes[index].changes_alone}});
  }
  return report;
}

std::string cause_text(const host::ElementCause& cause, const std::function<double(uint32_t)>& value_of) {
  std::string text;
  for (uint32_t token : cause.tokens) {
    const double value = value_of(token);
    const host::TokenInfo* info = host::find_token(token);
    text += text.empty() ? "" : ", ";
    if (!info) {
      // Token 26 at 3.5 reads "0x1A at 3.5". The rest of the loop needs info, so it is skipped.
      text += fmt::format("0x{:X} at {}", token, value);
      continue;
    }
    text += fmt::format("{} {} {}", info->name, value, host::unit_symbol(info->unit));
    if (info->instrument.unit)
      text += fmt::format(" ({} {})", hundredths(info->instrument.reading(value)), host::unit_symbol(*info->instrument.unit));
  }
  if (text.empty()) text = "no token";
  // An element without tokens that changes alone gives "no token; it also changes by itself".
  return cause.changes_alone ? text + "; it also changes by itself" : text;
}

}  // namespace bench::reports
