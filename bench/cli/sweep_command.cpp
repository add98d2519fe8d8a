/*
 * Sweeps one token over a range on a single gauge instance and reports what each element did.
 * sweep_options() turns the command line into checked settings, then sweep() opens the module,
 * runs the sweep through a renderer, kills the instance and looks for needle faults in the
 * recorded samples. From that one result come the optional plot and either the text of text_of()
 * or the JSON of json_of(), which share the wording of finding_text(). Elements are counted from 0
 * inside and shown from 1, while positions in the list of token values stay 0-based.
 */
#include "cli/sweep_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/module_argument.h"
#include "cli/progress_bar.h"
#include "flights/sweep_findings.h"
#include "flights/sweep_plot.h"
#include "flights/token_sweep.h"
#include "host/run_steps.h"
#include "host/token_catalogue.h"
#include "host/units.h"
#include "reports/run_report.h"
#include "worker/open_module.h"

namespace bench::cli {
namespace {

struct SweepCommandOptions {
  std::string module;
  std::string token;
  // Empty means not given, which is kept apart from 0 so that the catalogue's limits can step in.
  std::optional<double> from, to;
  int steps = 100;
  int frames_per_step = 1;
  std::vector<std::string> settings;
  std::string plot;
  bool json = false;
};

// The swept token as messages and axes name it: "airspeed (knots)", or "token 0x3D".
std::string token_label(uint32_t token) {
  // Tokens outside the catalogue are allowed in a sweep, so a missing entry is an ordinary case
  // and the number is shown in hexadecimal.
  const host::TokenInfo* info = host::find_token(token);
  return info ? fmt::format("{} ({})", info->name, host::unit_name(info->unit)) : fmt::format("token 0x{:X}", token);
}

// "airspeed 40 to 44 knots", "token 0x3D 40 to 44"
std::string span_text(const flights::Sweep& sweep, size_t first, size_t last, std::string_view joiner) {
  // `first` and `last` index sweep.token_values, both inclusive. The joiner lets a jump read
  // "between 40 and 44" and a stretch "40 to 44".
  const host::TokenInfo* info = host::find_token(sweep.options.token);
  const std::string name = info ? std::string(info->name) : fmt::format("token 0x{:X}", sweep.options.token);
  const std::string unit = info ? " " + std::string(host::unit_name(info->unit)) : "";
  // A finding on a single value is written without a range, as in "airspeed 40 knots".
  if (first == last) return fmt::format("{} {:.6g}{}", name, sweep.token_values[first], unit);
  return fmt::format("{} {:.6g} {} {:.6g}{}", name, sweep.token_values[first], joiner, sweep.token_values[last], unit);
}

std::string finding_text(const flights::Sweep& sweep, const flights::SweepFinding& finding) {
  const std::string element = fmt::format("element {} (needle)", finding.element + 1);
  // Both ends belong to the finding, so first 10 and last 14 make 5 values.
  const size_t count = finding.last - finding.first + 1;
  switch (finding.kind) {
    case flights::FindingKind::jump:
      // For jumps and turns back, `degrees` is a turn, so its sign is dropped for the text; the
      // JSON keeps it. For a pinned needle it is the angle held, which is printed with its sign.
      return fmt::format("{} jumps {:.1f} degrees between {}", element, std::abs(finding.degrees),
                         span_text(sweep, finding.first, finding.last, "and"));
    case flights::FindingKind::turns_back:
      return fmt::format("{} turns back {:.2f} degrees between {}", element, std::abs(finding.degrees),
                         span_text(sweep, finding.first, finding.last, "and"));
    case flights::FindingKind::no_angle:
      return fmt::format("{} gives no angle at {} ({} values)", element, span_text(sweep, finding.first, finding.last, "to"),
                         count);
    case flights::FindingKind::pinned:
      return fmt::format("{} stays pinned at {:.1f} degrees for {} ({} values)", element, finding.degrees,
                         span_text(sweep, finding.first, finding.last, "to"), count);
  }
  return "";
}

// "12.5 .. 340" over the values there are; "-" when there are none.
template <typename Get>
std::string range_text(const flights::SweptElement& element, Get get) {
  // Starting from the inverted infinities makes the first finite value set both ends, and leaves
  // low above high when there is none, which is the test for "-" below.
  double low = INFINITY, high = -INFINITY;
  for (const flights::SweepSample& sample : element.samples) {
    // Samples with no value are passed over, and so are NaN and infinities, which would otherwise
    // spoil the minimum and maximum.
    if (const std::optional<double> value = get(sample); value && std::isfinite(*value)) {
      low = std::min(low, *value);
      high = std::max(high, *value);
    }
  }
  if (low > high) return "-";
  return low == high ? fmt::format("{:.6g}", low) : fmt::format("{:.6g} .. {:.6g}", low, high);
}

std::string placement_text(const flights::SweptElement& element) {
  switch (element.kind) {
    case model::ElementKind::needle:
      return "angle " + range_text(element, [](const auto& s) { return s.placement.angle; });
    case model::ElementKind::icon:
      // The picture number is turned into an optional double so that range_text() can treat it
      // like an angle; the range gives the lowest and highest picture, not how many were shown.
      return "picture " + range_text(element, [](const auto& s) {
               return s.placement.picture ? std::optional<double>(*s.placement.picture) : std::nullopt;
             });
    case model::ElementKind::moving_image:
    case model::ElementKind::sprite:
      return "shift x " + range_text(element, [](const auto& s) { return std::optional(s.placement.shift_x); }) +
             ", y " + range_text(element, [](const auto& s) { return std::optional(s.placement.shift_y); });
    case model::ElementKind::string: {
      // Counts the samples whose hidden bit is clear: with 101 samples and 20 of them hidden, the
      // text is "shown at 81 of 101 values".
      const auto shown = std::count_if(element.samples.begin(), element.samples.end(),
                                       [](const auto& s) { return (s.placement.image_flags & render::hidden_bit) == 0; });
      return fmt::format("shown at {} of {} values", shown, element.samples.size());
    }
    default:
      return "";
  }
}

// Each of the element's values' ranges, "0 .. 160" or "0, -841 .. 21".
std::string values_text(const flights::SweptElement& element) {
  // The first sample decides how many values are listed. A later sample with fewer of them gives
  // nothing for the missing ones instead of being read past its end.
  const size_t axes = element.samples.empty() ? 0 : element.samples.front().values.size();
  if (axes == 0) return "-";
  std::string text;
  for (size_t axis = 0; axis < axes; ++axis) {
    text += (axis ? ", " : "") + range_text(element, [axis](const auto& s) {
              return axis < s.values.size() ? std::optional(s.values[axis]) : std::nullopt;
            });
  }
  return text;
}

std::string text_of(const host::ModuleSession& session, const flights::Sweep& sweep,
                    const std::vector<flights::SweepFinding>& findings, bool token_read) {
  // The power state is read from the session's token as it stands now, so `--set 0x301=0` shows as
  // "off" unless something set it again afterwards.
  std::string text = fmt::format("{} ({} module): {} from {:.6g} to {:.6g} in {} steps, power {}\n",
                                 session.description().module_name, session.format(), token_label(sweep.options.token),
                                 sweep.options.from, sweep.options.to, sweep.options.steps,
                                 session.services().token(host::power_token) >= 1 ? "on" : "off");
  for (const auto& finding : findings) text += "  finding: " + finding_text(sweep, finding) + "\n";
  if (findings.empty()) text += "  no findings\n";
  for (const flights::CoarseStep& coarse : sweep.coarse_steps) {
    // Past half a revolution the direction is ambiguous: a needle that turned 200 degrees one way
    // stands where one turning 160 degrees the other way would.
    text += fmt::format(
        "  warning: element {} (needle) turns up to {:.0f} degrees in one step, more than half a revolution: the "
        "sweep cannot tell how it turns, so its jumps and turns back are not judged; --steps {} or more follows it\n",
        coarse.element + 1, coarse.degrees, coarse.steps_needed);
  }
  // Tells a gauge that ignores the token apart from one that reads it but happens to draw the same
  // throughout.
  if (!token_read) {
    const host::TokenInfo* info = host::find_token(sweep.options.token);
    text += fmt::format(
        "  the gauge never looked up {} during the sweep, so nothing it draws can follow it "
        "(describe lists the tokens it reads)\n",
        info ? std::string(info->name) : fmt::format("token 0x{:X}", sweep.options.token));
  }
  // The column widths here must match those of the row format below, or the headings drift away
  // from their columns.
  text += fmt::format("  {:>2} {:<7} {:<8} {:<22} {}\n", "#", "kind", "changes", "value", "drawn");
  for (const flights::SweptElement& element : sweep.elements) {
    // Matches on the element's own 0-based index, the same number that finding.element holds, not
    // on its position in this loop.
    const size_t own = std::count_if(findings.begin(), findings.end(),
                                     [&](const auto& finding) { return finding.element == element.index; });
    text += fmt::format("  {:>2} {:<7} {:<8} {:<22} {}{}\n", element.index + 1, model::kind_name(element.kind),
                        flights::element_changes(element) ? "yes" : "no",
                        values_text(element),
                        placement_text(element), own ? fmt::format(", {} finding{}", own, own == 1 ? "" : "s") : "");
  }
  return text;
}

// The kind decides which keys appear: a needle has "angle", an icon "picture", a moving image or
// sprite "shift", and a sprite "rotation" as well. A reader must therefore expect a key to be
// absent for other kinds.
nlohmann::ordered_json sample_json(model::ElementKind kind, const flights::SweepSample& sample) {
  nlohmann::ordered_json entry = nlohmann::ordered_json::object();
  nlohmann::ordered_json values = nlohmann::ordered_json::array();
  // Goes through json_number() because JSON has no NaN or infinity; those come out as strings such
  // as "nan".
  for (double value : sample.values) values.push_back(reports::json_number(value));
  entry["values"] = std::move(values);
  const render::Placement& placement = sample.placement;
  // A needle without an angle keeps the key with null, so "no angle here" differs from "not a
  // needle".
  if (kind == model::ElementKind::needle) entry["angle"] = placement.angle ? nlohmann::ordered_json(*placement.angle) : nullptr;
  if (kind == model::ElementKind::icon)
    entry["picture"] = placement.picture ? nlohmann::ordered_json(*placement.picture) : nullptr;
  if (kind == model::ElementKind::moving_image || kind == model::ElementKind::sprite)
    entry["shift"] = {reports::json_number(placement.shift_x), reports::json_number(placement.shift_y)};
  if (kind == model::ElementKind::sprite) entry["rotation"] = reports::json_number(placement.rotation);
  entry["hidden"] = (placement.image_flags & render::hidden_bit) != 0;
  entry["drawn"] = placement.drawn;
  return entry;
}

nlohmann::ordered_json json_of(const host::ModuleSession& session, const flights::Sweep& sweep,
                               const std::vector<flights::SweepFinding>& findings, bool token_read) {
  const host::TokenInfo* info = host::find_token(sweep.options.token);
  nlohmann::ordered_json settings = nlohmann::ordered_json::array();
  // Each setting becomes a two-element array of number and value, not an object: `0x301=0` is
  // listed as 769 followed by zero.
  for (const host::SetToken& setting : sweep.options.settings) settings.push_back({setting.token, reports::json_number(setting.value)});
  // A braced list whose entries are all pairs starting with a string becomes an object, and
  // ordered_json keeps the keys in the order written. "name" and "unit" are null for a token
  // outside the catalogue.
  nlohmann::ordered_json report{
      {"module", session.description().module_name},
      {"format", session.format()},
      {"token",
       {{"token", sweep.options.token},
        {"name", info ? nlohmann::ordered_json(info->name) : nullptr},
        {"unit", info ? nlohmann::ordered_json(host::unit_name(info->unit)) : nullptr},
        {"read", token_read}}},
      {"from", sweep.options.from},
      {"to", sweep.options.to},
      {"steps", sweep.options.steps},
      {"frames_per_step", sweep.options.frames_per_step},
      {"powered", sweep.options.powered},
      {"settings", std::move(settings)},
      {"token_values", sweep.token_values}};
  nlohmann::ordered_json elements = nlohmann::ordered_json::array();
  for (const flights::SweptElement& element : sweep.elements) {
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    for (const flights::SweepSample& sample : element.samples) samples.push_back(sample_json(element.kind, sample));
    // "samples" runs parallel to "token_values" and does not repeat the token's value in each
    // entry.
    elements.push_back({{"index", element.index + 1},
                        {"kind", model::kind_name(element.kind)},
                        {"changes", flights::element_changes(element)},
                        {"samples", std::move(samples)}});
  }
  report["elements"] = std::move(elements);
  nlohmann::ordered_json found = nlohmann::ordered_json::array();
  for (const auto& finding : findings) {
    // "element" counts from 1 as in the text, but "first" and "last" are 0-based positions in
    // "token_values"; "from" and "to" give the token's values at those positions.
    found.push_back({{"element", finding.element + 1},
                     {"kind", flights::finding_name(finding.kind)},
                     {"first", finding.first},
                     {"last", finding.last},
                     {"from", sweep.token_values[finding.first]},
                     {"to", sweep.token_values[finding.last]},
                     {"degrees", finding.degrees},
                     {"text", finding_text(sweep, finding)}});
  }
  report["findings"] = std::move(found);
  nlohmann::ordered_json coarse_steps = nlohmann::ordered_json::array();
  for (const flights::CoarseStep& coarse : sweep.coarse_steps) {
    coarse_steps.push_back(
        {{"element", coarse.element + 1}, {"degrees", coarse.degrees}, {"steps_needed", coarse.steps_needed}});
  }
  report["coarse_steps"] = std::move(coarse_steps);
  return report;
}

// Checks everything that can be judged without the module and throws UsageError for input that
// cannot make a sweep.
flights::SweepOptions sweep_options(const SweepCommandOptions& options) {
  const auto token = host::token_number(options.token);
  if (!token)
    throw host::UsageError(fmt::format("--token {}: expected a token number (0x3D, 61) or a catalogue name (airspeed)",
                                 options.token));
  const host::TokenInfo* info = host::find_token(*token);
  // The catalogue supplies a missing end of the range. Without an entry there is nothing to supply
  // it, so both ends must be given; the 0 in value_or() below is then never used.
  if (!info && (!options.from || !options.to))
    throw host::UsageError(fmt::format("--token {}: not in the catalogue, so --from and --to are needed", options.token));
  flights::SweepOptions sweep{.token = *token,
                              .from = options.from.value_or(info ? info->min : 0),
                              .to = options.to.value_or(info ? info->max : 0),
                              .steps = options.steps,
                              .frames_per_step = options.frames_per_step};
  // Tested after the defaults are filled in, because a number option can also parse as "nan" or
  // "inf", and a NaN would slip through the equality test that follows.
  if (!std::isfinite(sweep.from) || !std::isfinite(sweep.to))
    throw host::UsageError("--from and --to: expected finite numbers");
  // Equal ends are refused, but a falling range is not: from 100 to 0 goes through as given.
  if (sweep.from == sweep.to) throw host::UsageError(fmt::format("--from and --to: both are {}; a sweep needs a range", sweep.from));
  // Settings keep their order from the command line.
  for (const std::string& setting : options.settings) sweep.settings.push_back(host::parse_setting(setting));
  return sweep;
}

void sweep(const SweepCommandOptions& options) {
  flights::SweepOptions sweep_settings = sweep_options(options);
  if (!options.plot.empty()) flights::plot_format(options.plot);  // a wrong name is told before the sweep
  // N steps are N intervals with N + 1 values, so the default of 100 gives the bar 101.
  ProgressBar progress("sweep", options.steps + 1);
  // Captures the bar by reference, so this callback must not be called after sweep() returns.
  sweep_settings.progress = [&progress](int done, int total) {
    progress.update(done, fmt::format("{}/{} values", done, total));
  };
  // Opened after the options and the plot's file name have been checked, so a mistake there does
  // not start the module.
  const auto opened = worker::open_module(find_module_argument(options.module));
  host::ModuleSession& session = *opened;
  render::GaugeRenderer renderer(session);
  const flights::Sweep swept = flights::sweep_token(session, renderer, sweep_settings);
  // A reference into the session, searched before kill_all(), so a lookup the gauge makes while
  // being killed does not count as reading the token.
  const auto& lookups = session.services().lookups();
  const bool token_read = std::ranges::find(lookups, swept.options.token) != lookups.end();
  session.kill_all();
  // Works on the recorded samples alone, so the instance can already be gone; the session itself
  // is still needed for the module's name and format.
  const auto findings = flights::find_needle_faults(swept);
  // The plot is written before the report is printed, so if it throws, nothing has gone to
  // standard output.
  if (!options.plot.empty()) {
    flights::plot_sweep(swept, findings,
                        {.title = fmt::format("{}: {} from {:.6g} to {:.6g}", session.description().module_name,
                                              token_label(swept.options.token), swept.options.from, swept.options.to),
                         .token_axis = token_label(swept.options.token)},
                        options.plot);
  }
  // Compact JSON on one line. The replace handler matters for module names that are not valid
  // UTF-8: the default handler would throw and lose the whole report. text_of() ends its own last
  // line, so a newline is added to the JSON alone.
  std::cout << (options.json ? json_of(session, swept, findings, token_read)
                                       .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                                   "\n"
                             : text_of(session, swept, findings, token_read));
}

}  // namespace

void add_sweep_command(CLI::App& app) {
  // The callback shares ownership, since CLI11 writes into these fields by reference long after
  // this function has returned.
  auto options = std::make_shared<SweepCommandOptions>();
  auto* command = app.add_subcommand(
      "sweep",
      "Sweep a token across a range on one instance: each element's values and placement at every step, needles "
      "that jump, turn back, give no angle or stay pinned flagged, and a plot");
  command->add_option("module", options->module, module_argument_help)->type_name("MODULE")->required();
  command->add_option("--token", options->token, "the token swept: a number (0x3D, 61) or a catalogue name (airspeed)")
      ->type_name("T")
      ->required();
  command->add_option("--from", options->from, "the first value (default: the catalogue's minimum for the token)")
      ->type_name("A");
  command->add_option("--to", options->to, "the last value (default: the catalogue's maximum for the token)")
      ->type_name("B");
  command->add_option("--steps", options->steps, "intervals between A and B: N + 1 values, both ends included")
      ->type_name("N")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  command->add_option("--frames-per-step", options->frames_per_step,
                      "frames run at each value before it is recorded (more for lights that wait, such as the "
                      "annunciator's 20 frames)")
      ->type_name("N")
      ->check(CLI::Range(1, 10000))
      ->capture_default_str();
  // One value for each --set, so that a MODULE argument following it is not taken as another
  // setting.
  command->add_option("--set", options->settings,
                      "set a token before the first frame (0x3D=95.5, airspeed=95.5). Power (0x301) is set to 1 "
                      "first, so the gauge is powered; --set 0x301=0 sweeps it unpowered")
      ->type_name("TOKEN=VALUE")
      ->allow_extra_args(false);
  command->add_option("--plot", options->plot,
                      "draw value and placement against the token for each element that changes, findings marked: "
                      "PNG or SVG by the extension")
      ->type_name("OUT.png|OUT.svg");
  command->add_flag("--json", options->json, "print one JSON object instead of text");
  command->footer(
      "One frame runs first (its draw resets power_on, as in the simulator), then at each value the token is set "
      "and the frames run. Findings (needles only): jump (a step turning it more than 5 degrees and 4 times the "
      "median of those of the 3 steps either side that move it), turns_back (against its net direction), "
      "no_angle, pinned (its value changes over the sweep but its angle holds for 3 or more values from an end, "
      "or over all of them). Exit status 0 when the sweep ran, findings or not.");
  // Runs during parsing, once the required options and range checks have passed.
  command->callback([options] { sweep(*options); });
}

}  // namespace bench::cli
