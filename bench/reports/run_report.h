// What `gauge-bench run` reports: one JSON object (its fields are described in
// docs/run.md; other tools read it, so it changes only by adding fields),
// and a short summary for people, made from the same object.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "host/module_session.h"
#include "render/element_placement.h"

namespace bench::reports {

// Finite numbers as numbers; NaN and infinities as "nan", "inf", "-inf".
nlohmann::ordered_json json_number(double value);

// `placements` are those of the gauge as it stands after the last step.
nlohmann::ordered_json run_report(const host::ModuleSession& session, std::span<const render::Placement> placements);

std::string run_summary(const nlohmann::ordered_json& report);

// The report's pieces that `describe` shares: one element (index from 0;
// `values` null before any frame), and every click area in list order.
nlohmann::ordered_json element_report(const model::Element& element, size_t index, const host::ElementValues* values,
                                      const render::Placement& placement);
nlohmann::ordered_json click_areas_report(const model::GaugeDescription& gauge);

// For people: a line saying that the gauge looks up the power token and finds
// it off, so that what is gated on it shows 0; nothing otherwise.
std::string power_note(const host::ModuleSession& session);

}  // namespace bench::reports
