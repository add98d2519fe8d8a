/*
 * Opens one module, powers it, runs two frames, and gathers what can be learned of it into a
 * Description, which text_of or json_of then turns into output. The order in describe matters:
 * settings are parsed before the module is opened, the frame's values are taken before any
 * probing, and the causes are probed before the tokens. Both writers read the gauge's records
 * through the session reference, so the session has to outlive the Description. Failures leave as
 * exceptions, except a missing or undecodable background bitmap, which becomes part of the report.
 */
#include "cli/describe_command.h"

#include <fmt/format.h>

#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/module_argument.h"
#include "host/run_steps.h"
#include "host/token_catalogue.h"
#include "host/token_dependence.h"
#include "host/units.h"
#include "model/latin1.h"
#include "render/dib_reader.h"
#include "render/gauge_renderer.h"
#include "reports/cause_report.h"
#include "reports/run_report.h"
#include "worker/open_module.h"

namespace bench::cli {
namespace {

struct DescribeOptions {
  std::string module;
  std::vector<std::string> settings;  // TOKEN=VALUE, after the power
  bool json = false;
};

// The root element's bitmap, whose size is the gauge's.
struct Background {
  int32_t resource = 0;
  int width = 0;
  int height = 0;
  // Decides how the background is reported: while it is empty the width and height are printed,
  // otherwise they are ignored.
  std::string problem;  // why the size could not be read; empty when it was
};

// What describe shows of a gauge: its records, the values of a powered frame,
// what each element follows at that state, and the tokens it reads.
struct Description {
  // A reference, not a copy: text_of and json_of still read the gauge's records through it after
  // kill_all.
  const host::ModuleSession& session;
  Background background;
  // Its size is checked before each use, so a frame with fewer entries than the gauge has elements
  // is accepted.
  std::vector<host::ElementValues> frame;
  std::vector<render::Placement> placements;
  std::vector<host::ElementCause> causes;
  std::map<uint32_t, double> state;  // the values of the tokens the elements follow
  std::vector<host::RefreshedToken> tokens;
  // at throws std::out_of_range for a token that is not in the map, so state has to be filled from
  // the same causes that the reports walk through.
  double value_of(uint32_t token) const { return state.at(token); }
};

// Takes the first element's bitmap as the background. A missing or undecodable bitmap ends up in
// problem instead of an exception, so that the rest of the gauge can still be described.
Background read_background(const host::ModuleSession& session) {
  const auto& elements = session.description().elements;
  // Has to come before front(), which is undefined on an empty vector.
  if (elements.empty()) return {.problem = "the gauge has no elements"};
  Background background{.resource = elements.front().resource};
  const auto bytes = session.bitmap(background.resource);
  if (!bytes) {
    // The cast makes a negative resource print as its bit pattern: -1 gives 0xFFFFFFFF instead of
    // a minus sign.
    background.problem = fmt::format("bitmap 0x{:04X} is missing", static_cast<uint32_t>(background.resource));
    return background;
  }
  try {
    const auto bitmap = render::read_dib(*bytes);
    background.width = bitmap.width;
    background.height = bitmap.height;
  } catch (const std::exception& error) {
    background.problem = fmt::format("bitmap 0x{:04X}: {}", static_cast<uint32_t>(background.resource), error.what());
  }
  return background;
}

// Indexes count from 0 inside the program and from 1 in the output, to match the numbers
// element_line prints: {0, 2} gives "moves 1 3".
std::string moves_text(const std::vector<size_t>& moves) {
  if (moves.empty()) return "moves nothing";
  std::string text = "moves";
  for (size_t element : moves) text += fmt::format(" {}", element + 1);
  return text;
}

// values may be null, when the frame has no entry for this element; the arrow part is then left
// out, as it is for an empty list. The line has no newline, which the caller adds.
std::string element_line(const model::Element& element, size_t index, const host::ElementValues* values) {
  std::string line = fmt::format("  {:>2} {:<7} bitmap 0x{:04X} at ({}, {})", index + 1, model::kind_name(element.kind),
                                 static_cast<uint32_t>(element.resource), element.position.x, element.position.y);
  // The pivot and the calibration table are printed for needles alone; each table entry reads as
  // (x,y)=value.
  if (element.kind == model::ElementKind::needle) {
    line += fmt::format(" pivot ({}, {}), table", element.offset.x, element.offset.y);
    for (const auto& entry : element.needle.calibration) {
      line += fmt::format(" ({},{})={}", entry.point.x, entry.point.y, entry.value);
    }
  }
  if (values != nullptr && !values->values.empty()) {
    line += " ->";
    for (double value : values->values) line += fmt::format(" {}", value);
  }
  return line;
}

std::string text_of(const Description& described) {
  const auto& gauge = described.session.description();
  std::string text =
      fmt::format("{} ({} module): gauge {}, tooltip {}\n", gauge.module_name, described.session.format(),
                  gauge.gauge_name, gauge.tooltip ? "\"" + model::latin1_to_utf8(*gauge.tooltip) + "\"" : "none");
  const Background& background = described.background;
  text += background.problem.empty()
              ? fmt::format("background: bitmap 0x{:04X}, {} x {} pixels\n", static_cast<uint32_t>(background.resource),
                            background.width, background.height)
              : fmt::format("background: {}\n", background.problem);
  text += "elements, in drawing order, with their values after a powered frame:\n";
  for (size_t index = 0; index < gauge.elements.size(); ++index) {
    // Null past the end of the frame, so that the element's record is still printed without
    // values.
    const host::ElementValues* values = index < described.frame.size() ? &described.frame[index] : nullptr;
    text += element_line(gauge.elements[index], index, values) + "\n";
  }
  for (const auto& area : gauge.click_areas) {
    text += fmt::format("  click area ({}, {}, {}, {})\n", area.box.x, area.box.y, area.box.width, area.box.height);
  }
  // Ends the text here: without tokens the section on what each element follows is left out as
  // well.
  if (described.tokens.empty()) return text + "tokens: it looks up none\n";
  text += "tokens looked up on every update, in order, and the elements each moves:\n";
  for (const host::RefreshedToken& token : described.tokens) {
    // Null for a token the catalogue does not know; its number and the elements it moves are still
    // printed.
    const host::TokenInfo* info = host::find_token(token.token);
    const std::string what = info ? fmt::format("{}, {}", info->name, host::unit_name(info->unit)) : "not in the catalogue";
    // The number is made into text first so that the padding counts the 0x too: 0x3D takes four
    // characters and gets three spaces, to fill the seven of the column.
    text += fmt::format("  {:<7} {}: {}\n", fmt::format("0x{:X}", token.token), what, moves_text(token.moves));
  }
  text += "what each element follows at the state of that frame, and the values there:\n";
  const auto value_of = [&](uint32_t token) { return described.value_of(token); };
  // Bounded by both sizes, because each line takes its kind from the element and its text from the
  // cause with the same index.
  for (size_t index = 0; index < described.causes.size() && index < gauge.elements.size(); ++index) {
    text += fmt::format("  {:>2} {:<7} {}\n", index + 1, model::kind_name(gauge.elements[index].kind),
                        reports::cause_text(described.causes[index], value_of));
  }
  return text;
}

// ordered_json keeps keys in the order they are added, so the order of the statements here is the
// order in the output. What is not known (tooltip, background, a token's name or unit) is written
// as null, so that the keys stay the same for every gauge.
nlohmann::ordered_json json_of(const Description& described) {
  const auto& gauge = described.session.description();
  nlohmann::ordered_json report{{"module", gauge.module_name},
                                {"format", described.session.format()},
                                {"gauge", model::latin1_to_utf8(gauge.gauge_name)},
                                {"tooltip", gauge.tooltip ? nlohmann::ordered_json(model::latin1_to_utf8(*gauge.tooltip))
                                                          : nlohmann::ordered_json(nullptr)}};
  const Background& background = described.background;
  report["background"] = background.problem.empty() ? nlohmann::ordered_json{{"resource", background.resource},
                                                                             {"width", background.width},
                                                                             {"height", background.height}}
                                                    : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json elements = nlohmann::ordered_json::array();
  // An element needs a placement to be reported, since element_report is given it directly; the
  // frame's values may be missing and are then passed as null.
  for (size_t index = 0; index < gauge.elements.size() && index < described.placements.size(); ++index) {
    const host::ElementValues* values = index < described.frame.size() ? &described.frame[index] : nullptr;
    elements.push_back(reports::element_report(gauge.elements[index], index, values, described.placements[index]));
  }
  report["elements"] = std::move(elements);
  report["click_areas"] = reports::click_areas_report(gauge);
  nlohmann::ordered_json tokens = nlohmann::ordered_json::array();
  for (const host::RefreshedToken& token : described.tokens) {
    const host::TokenInfo* info = host::find_token(token.token);
    nlohmann::ordered_json moves = nlohmann::ordered_json::array();
    // Counted from 1, as in the text form.
    for (size_t element : token.moves) moves.push_back(element + 1);
    // Each inner pair begins with a string, so the JSON library reads the outer braces as an
    // object and not as an array.
    tokens.push_back({{"token", token.token},
                      {"name", info ? nlohmann::ordered_json(info->name) : nlohmann::ordered_json(nullptr)},
                      {"unit", info ? nlohmann::ordered_json(host::unit_name(info->unit)) : nlohmann::ordered_json(nullptr)},
                      {"moves", std::move(moves)}});
  }
  report["tokens"] = std::move(tokens);
  report["causes"] = reports::causes_report(described.causes, [&](uint32_t token) { return described.value_of(token); });
  return report;
}

void describe(const DescribeOptions& options) {
  std::vector<host::SetToken> settings;
  // A setting that cannot be parsed throws here, before the module is opened.
  for (const std::string& setting : options.settings) settings.push_back(host::parse_setting(setting));
  const auto opened = worker::open_module(find_module_argument(options.module));
  host::ModuleSession& session = *opened;
  // Comes before the user's settings, so that a --set of this same token is applied later and
  // takes the place of the 1.0.
  session.set_token(host::power_token, 1.0);
  for (const host::SetToken& setting : settings) session.set_token(setting.token, setting.value);
  // Added once the tokens are set, so that the first frame already runs with the requested state.
  session.add_instance();
  session.run_frames(2);  // the first frame's draw resets power_on; the second shows the powered gauge
  // Needs the frames above to have run. Placements, causes, state and tokens start empty and are
  // filled in below, in an order that matters.
  Description described{.session = session, .background = read_background(session), .frame = session.last_frame()};
  render::GaugeRenderer renderer(session);
  described.placements = renderer.place(described.frame);
  // Before the token probe, which leaves the tokens in the cruise state.
  described.causes = host::probe_causes(session);
  // Reads the values now, while the session still holds the state the causes were found at. Two
  // elements may follow the same token; the map then keeps one entry for it.
  for (const host::ElementCause& cause : described.causes) {
    for (uint32_t token : cause.tokens) described.state[token] = session.services().token(token);
  }
  described.tokens = host::probe_tokens(session);
  // The session object itself stays alive in opened until the function returns, which the writers
  // below rely on.
  session.kill_all();
  // Built whole before anything is written, so a failure leaves standard output empty.
  std::cout << (options.json
                    ? json_of(described).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n"
                    : text_of(described));
}

}  // namespace

void add_describe_command(CLI::App& app) {
  // Shared with the callback, because CLI11 writes into these fields while parsing, long after
  // this function has returned.
  auto options = std::make_shared<DescribeOptions>();
  auto* command =
      app.add_subcommand("describe",
                         "Show a module's gauge records, its values after a frame, what each element follows at that "
                         "state (the tokens found to change it, with their values) and the tokens it reads");
  command->add_option("module", options->module, module_argument_help)->type_name("MODULE")->required();
  // Without allow_extra_args(false), an option that fills a vector could take several words; with
  // it, in "--set 0x130=20 MODULE" the last word is still the module.
  command
      ->add_option("--set", options->settings,
                   "set a token before the frames, after the power: the state the elements' causes are found at "
                   "(oil_pressure=10656, 0x130=20); repeatable")
      ->type_name("TOKEN=VALUE")
      ->allow_extra_args(false);
  command->add_flag("--json", options->json, "print one JSON object instead of text");
  // Runs inside app.parse, so an exception from describe reaches the handlers in main, which print
  // one line and return 2.
  command->callback([options] { describe(*options); });
}

}  // namespace bench::cli
