/*
 * Converts both ways between an index into panel.places() and a module name with its place number,
 * counted from 1 among the places that show that module.
 */
#include "gauge_places.h"

#include <fmt/format.h>

#include <vector>

namespace bench::flights {

size_t place_of(const panels::LivePanel& panel, const GaugeRef& gauge) {
  const auto& places = panel.places();
  std::vector<size_t> named;
  for (size_t i = 0; i < places.size(); ++i)
    if (places[i].place->module == gauge.module) named.push_back(i);
  if (named.empty()) {
    std::string modules;
    for (const auto& module : panel.modules()) modules += (modules.empty() ? "" : ", ") + module->name;
    throw GaugeNotFound(fmt::format("no place of the panel shows the module {} (it shows {})", gauge.module, modules));
  }
  if (static_cast<size_t>(gauge.place) > named.size())
    throw GaugeNotFound(fmt::format("{} has {} place{} in the panel, not {}", gauge.module, named.size(),
                                    named.size() == 1 ? "" : "s", gauge.place));
  // With places showing A, B, A, the reference "A, place 2" gives named = {0, 2} and returns 2.
  return named[gauge.place - 1];
}

GaugeRef gauge_at(const panels::LivePanel& panel, size_t index) {
  const auto& places = panel.places();
  GaugeRef gauge{.module = places.at(index).place->module, .place = 0};
  // Counts `index` itself too, so the first match is place 1; at() above has already thrown for an
  // index past the end.
  for (size_t i = 0; i <= index; ++i) gauge.place += places[i].place->module == gauge.module;
  return gauge;
}

}  // namespace bench::flights
