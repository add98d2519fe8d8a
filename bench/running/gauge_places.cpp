#include "running/gauge_places.h"

#include <fmt/format.h>

#include <vector>

#include "model/letter_case.h"

namespace bench::running {
namespace {

// A reference names a module as the panel file does, in any letter case: by
// the name its line writes (without a folder) or the module file found.
bool shows_module(const running::LivePlace& place, std::string_view module) {
  return model::same_ignoring_case(place.place->module_name(), module) ||
         (place.module && model::same_ignoring_case(place.module->name, module));
}

// The name a reference gives the module of a place: the module file found,
// else the name its line writes.
std::string module_name_of(const running::LivePlace& place) {
  return place.module ? place.module->name : std::string(place.place->module_name());
}

}  // namespace

size_t place_of(const running::LivePanel& panel, const timelines::GaugeRef& gauge) {
  const auto& places = panel.places();
  std::vector<size_t> named;
  for (size_t i = 0; i < places.size(); ++i)
    if (shows_module(places[i], gauge.module)) named.push_back(i);
  if (named.empty()) {
    std::string modules;
    for (const auto& module : panel.modules()) modules += (modules.empty() ? "" : ", ") + module->name;
    throw GaugeNotFound(fmt::format("no place of the panel shows the module {} (it shows {})", gauge.module, modules));
  }
  if (static_cast<size_t>(gauge.place) > named.size())
    throw GaugeNotFound(fmt::format("{} has {} place{} in the panel, not {}", gauge.module, named.size(),
                                    named.size() == 1 ? "" : "s", gauge.place));
  return named[gauge.place - 1];
}

timelines::GaugeRef gauge_at(const running::LivePanel& panel, size_t index) {
  const auto& places = panel.places();
  timelines::GaugeRef gauge{.module = module_name_of(places.at(index)), .place = 0};
  for (size_t i = 0; i <= index; ++i) gauge.place += shows_module(places[i], gauge.module);
  return gauge;
}

}  // namespace bench::running
