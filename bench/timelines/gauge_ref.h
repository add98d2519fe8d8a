// A gauge of a panel as files name it: the module's name and which of the
// places that show it (from 1, in the panel's order).
#pragma once

#include <string>

namespace bench::timelines {

struct GaugeRef {
  std::string module;
  int place = 1;
};

}  // namespace bench::timelines
