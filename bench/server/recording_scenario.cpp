/*
 * Turns a recording into scenario JSON, with MarkedValue as the link between the two functions.
 * element_values flattens the running modules' last frames into a list that tells which gauge,
 * element and axis each number belongs to. recording_scenario writes the recording's timeline line
 * by line, then one expectation for each value stored in each mark, at that mark's time.
 */
#include "server/recording_scenario.h"

#include <cmath>
#include <set>
#include <stdexcept>
#include <string_view>

#include "running/gauge_places.h"

namespace bench::server {

using Json = nlohmann::ordered_json;

std::vector<MarkedValue> element_values(const running::LivePanel& panel) {
  std::vector<MarkedValue> values;
  std::set<const running::LiveModule*> done;
  for (size_t index = 0; index < panel.places().size(); ++index) {
    const running::LiveModule* module = panel.places()[index].module;
    // The insert comes last so that only a running module is entered; it fails for one met at an
    // earlier place, whose values would otherwise be repeated.
    if (!module || !module->running() || !done.insert(module).second) continue;
    const timelines::GaugeRef gauge = running::gauge_at(panel, index);
    const auto& elements = module->session->description().elements;
    const auto& frame = module->session->last_frame();
    for (size_t element = 0; element < frame.size() && element < elements.size(); ++element) {
      if (elements[element].kind == model::ElementKind::static_image) continue;
      const auto& given = frame[element].values;
      for (size_t axis = 0; axis < given.size(); ++axis) {
        // Elements count from 1 here and axes from 0: the second element's first value is element
        // 2, axis 0.
        if (std::isfinite(given[axis])) values.push_back({gauge, element + 1, axis, given[axis]});
      }
    }
  }
  return values;
}

Json recording_scenario(const RecordingSnapshot& recording, const ScenarioSource& source) {
  if (recording.marks.empty())
    throw std::invalid_argument("nothing was marked: press Mark (or M) while recording, at each moment to check");
  Json scenario = {{"panel", std::filesystem::absolute(source.panel).lexically_normal().string()}};
  if (!source.gauge_folders.empty()) {
    Json folders = Json::array();
    for (const auto& folder : source.gauge_folders)
      folders.push_back(std::filesystem::absolute(folder).lexically_normal().string());
    scenario["gauges"] = std::move(folders);
  }
  scenario["rate"] = source.rate;
  Json lines = Json::array();
  const std::string csv = recording.timeline_csv();
  for (size_t start = 0; start < csv.size();) {
    const size_t end = csv.find('\n', start);
    // With "a\nb" the second search finds no newline, so the count is huge and substr stops at the
    // end of the text; a newline at the very end adds no empty line.
    lines.push_back(csv.substr(start, end - start));
    start = end == std::string::npos ? csv.size() : end + 1;
  }
  scenario["timeline_lines"] = std::move(lines);
  Json expectations = Json::array();
  for (const RecordedMark& mark : recording.marks) {
    for (const MarkedValue& value : mark.values) {
      Json expectation = {{"at", recording.time_of(mark.frame)}, {"gauge", value.gauge.module}};
      // Place 1 and axis 0 are not written, so a missing key stands for the first.
      if (value.gauge.place != 1) expectation["place"] = value.gauge.place;
      expectation["element"] = value.element;
      if (value.axis != 0) expectation["axis"] = value.axis;
      expectation["value"] = value.value;
      expectations.push_back(std::move(expectation));
    }
  }
  scenario["expect"] = std::move(expectations);
  return scenario;
}

}  // namespace bench::server
