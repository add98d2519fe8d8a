// Between a panel's places and the names files give them: a module's name
// and which of the places that show it (GaugeRef), both ways.
#pragma once

#include <cstddef>
#include <stdexcept>

#include "running/live_panel.h"
#include "timelines/gauge_ref.h"

namespace bench::running {

// A gauge the panel does not show: "no place of the panel shows the module X (it shows A, B)".
class GaugeNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The index in panel.places() of the gauge; throws GaugeNotFound.
size_t place_of(const running::LivePanel& panel, const timelines::GaugeRef& gauge);

// How files name the place at `index` of panel.places().
timelines::GaugeRef gauge_at(const running::LivePanel& panel, size_t index);

}  // namespace bench::running
