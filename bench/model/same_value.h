#pragma once

#include <cmath>

namespace bench::model {

// Two readings are the same when they are equal or both NaN: a module may
// hand the bench NaN, and a NaN that stays NaN has not changed.
inline bool same_value(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace bench::model
