// A timeline's values at a moment, by token, for the tests' expectations.
#pragma once

#include <cstdint>
#include <map>

#include "timelines/timeline.h"

namespace bench::flights {

inline std::map<uint32_t, double> values_by_token(const timelines::Timeline& timeline, double time) {
  std::map<uint32_t, double> values;
  for (const timelines::TokenValue& value : timeline.values_at(time)) values[value.token] = value.value;
  return values;
}

}  // namespace bench::flights
