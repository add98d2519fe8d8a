/*
 * Turns a module session and its placements into one ordered JSON object, and that object into
 * text. run_report gathers the elements, click areas, key events, sound counts and faults, leaving
 * single elements and the click areas to functions that can be called on their own. run_summary
 * reads nothing but the finished object, so the two must agree on field names and on which fields
 * may be absent. power_note stands apart and asks the session directly.
 */
#include "reports/run_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "host/token_catalogue.h"
#include "model/latin1.h"

namespace bench::reports {
namespace {

nlohmann::ordered_json json_numbers(const std::vector<double>& values) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (double value : values) list.push_back(json_number(value));
  return list;
}

// Null keeps the key in place, so a needle without an angle can be told from an element whose kind
// has no angle at all.
template <typename Value>
nlohmann::ordered_json or_null(const std::optional<Value>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// JSON cannot write NaN or infinity, and the library would dump them as null, which would hide
// which one it was. A reader of these fields must therefore accept a string as well as a number.
nlohmann::ordered_json json_number(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

nlohmann::ordered_json element_report(const model::Element& element, size_t index, const host::ElementValues* values,
                                      const render::Placement& placement) {
  nlohmann::ordered_json entry{{"index", index + 1}, {"kind", model::kind_name(element.kind)}};
  if (element.kind != model::ElementKind::string) entry["resource"] = element.resource;
  // These three kinds report their first value as "value"; other kinds report the whole list as
  // "values". Neither key is written when values is null or its list is empty.
  const bool one_value =
      element.kind == model::ElementKind::needle || element.kind == model::ElementKind::icon || element.kind == model::ElementKind::string;
  if (values != nullptr && one_value && !values->values.empty()) entry["value"] = json_number(values->values[0]);
  if (values != nullptr && !one_value && !values->values.empty()) entry["values"] = json_numbers(values->values);
  if (values != nullptr && element.kind == model::ElementKind::needle) entry["angle"] = or_null(placement.angle);
  if (values != nullptr && element.kind == model::ElementKind::icon) entry["picture"] = or_null(placement.picture);
  if (element.kind == model::ElementKind::string) {
    // JSON strings must be UTF-8, and dump() throws on invalid bytes, hence the conversion. The
    // fields in this block come from the placement, so a string has them even when values is null.
    entry["text"] = model::latin1_to_utf8(placement.text);
    entry["flags"] = placement.image_flags;
    entry["hidden"] = (placement.image_flags & render::hidden_bit) != 0;
    entry["lit"] = (placement.image_flags & render::lit_bit) != 0;
  }
  return entry;
}

nlohmann::ordered_json click_areas_report(const model::GaugeDescription& gauge) {
  nlohmann::ordered_json click_areas = nlohmann::ordered_json::array();
  for (const model::ClickArea& area : gauge.click_areas) {
    // The outer braces hold pairs that start with a string, so they become an object; the four
    // plain numbers of the box become a list, as in "box": [10, 20, 32, 16].
    click_areas.push_back({{"box", {area.box.x, area.box.y, area.box.width, area.box.height}},
                           {"cursor", area.cursor},
                           {"flags", area.mouse_flags}});
  }
  return click_areas;
}

nlohmann::ordered_json run_report(const host::ModuleSession& session, std::span<const render::Placement> placements) {
  const model::GaugeDescription& gauge = session.description();
  const auto& frame = session.last_frame();
  nlohmann::ordered_json report{{"module", gauge.module_name},
                                {"format", session.format()},
                                {"tooltip", gauge.tooltip ? nlohmann::ordered_json(model::latin1_to_utf8(*gauge.tooltip))
                                                          : nlohmann::ordered_json(nullptr)}};

  nlohmann::ordered_json elements = nlohmann::ordered_json::array();
  // Filled in a fixed order: the services' faults, the sound library's, then the placement notes
  // met in the element loop. It is moved into the report at the end, so later steps can still add
  // to it.
  nlohmann::ordered_json faults = nlohmann::ordered_json::array();
  for (const std::string& fault : session.services().faults()) faults.push_back(fault);
  for (const std::string& fault : session.services().sound().faults()) faults.push_back(fault);
  // Stops at the shorter of elements and placements. An element past the end of the last frame
  // gets null values: with five elements, five placements and three frame entries, the last two
  // are listed without a value.
  for (size_t index = 0; index < gauge.elements.size() && index < placements.size(); ++index) {
    elements.push_back(element_report(gauge.elements[index], index, index < frame.size() ? &frame[index] : nullptr,
                                      placements[index]));
    if (!placements[index].note.empty())
      faults.push_back(fmt::format("element {}: {}", index + 1, placements[index].note));
  }
  report["elements"] = std::move(elements);

  report["click_areas"] = click_areas_report(gauge);

  nlohmann::ordered_json key_events = nlohmann::ordered_json::array();
  // Two numbers make a list, not an object; run_summary reads them back by position, event first.
  for (const model::KeyEvent& event : session.services().key_events()) key_events.push_back({event.event, event.value});
  report["key_events"] = std::move(key_events);

  const model::SoundCounts& sound = session.services().sound().counts();
  report["sound"] = {{"loads", sound.loads}, {"releases", sound.releases}, {"terminate_calls", sound.terminate_calls}};
  report["faults"] = std::move(faults);
  return report;
}

// Expects an object shaped like run_report's: the top-level keys are read without a check, and on
// a const object a missing key is undefined behaviour. Only an element's optional fields are
// tested with contains().
std::string run_summary(const nlohmann::ordered_json& report) {
  std::string summary = fmt::format("{} ({} module), tooltip {}\n", report["module"].get<std::string>(),
                                    report["format"].get<std::string>(), report["tooltip"].dump());
  for (const auto& element : report["elements"]) {
    std::string line = fmt::format("  {:>2} {:<7}", element["index"].get<int>(), element["kind"].get<std::string>());
    // Resource 26 is printed as 0x001A.
    if (element.contains("resource")) line += fmt::format(" 0x{:04X}", element["resource"].get<int32_t>());
    // dump() keeps the quotes of a string, so a NaN shows as value "nan" while a number stands
    // bare.
    if (element.contains("value")) line += " value " + element["value"].dump();
    if (element.contains("values")) line += " values " + element["values"].dump();
    if (element.contains("angle")) line += " at " + element["angle"].dump() + " degrees";
    if (element.contains("picture")) line += " shows " + element["picture"].dump();
    // element_report writes "hidden" along with "text", so testing for the text covers both.
    if (element.contains("text"))
      line += fmt::format(" {} \"{}\"", element["hidden"].get<bool>() ? "hidden" : "shown",
                          element["text"].get<std::string>());
    summary += line + "\n";
  }
  for (const auto& event : report["key_events"]) {
    summary += fmt::format("  key event 0x{:X} value {}\n", event[0].get<uint32_t>(), event[1].get<uint32_t>());
  }
  const auto& sound = report["sound"];
  summary += fmt::format("  sound library: {} loads, {} releases, {} TerminateSounds calls\n",
                         sound["loads"].get<int>(), sound["releases"].get<int>(), sound["terminate_calls"].get<int>());
  for (const auto& fault : report["faults"]) summary += "  fault: " + fault.get<std::string>() + "\n";
  return summary;
}

// Returns an empty string when the power token is not among the lookups, or when its value is 1 or
// more in size. So 0.9 and -0.9 bring the note, 1 and -1 do not, and NaN brings it because its
// comparison is false.
std::string power_note(const host::ModuleSession& session) {
  const model::PanelServices& services = session.services();
  const double power = services.token(host::power_token);
  // The gauges keep the token truncated toward zero: power is on from 1.
  if (std::ranges::find(services.lookups(), host::power_token) == services.lookups().end() || std::abs(power) >= 1.0)
    return "";
  return fmt::format(
      "  note: this gauge reads the power token 0x{:X}, which is {}: a gauge with a power gate shows 0 until --set "
      "0x{:X}=1\n",
      host::power_token, power, host::power_token);
}

}  // namespace bench::reports
