/*
 * Converts a value to a needle angle by interpolating between the directions of the table's
 * points. needle_angle() first unwraps those directions into a sequence that never falls, then
 * picks the segment holding the value, or an end segment to continue.
 */
#include "render/needle_geometry.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace bench::render {

double normalised_degrees(double degrees) {
  // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
  double turned = std::fmod(degrees, 360.0);
  if (turned < 0) turned += 360.0;
  return turned >= 360.0 ? 0.0 : turned;  // -1e-15 + 360 rounds to 360
}

double direction_degrees(model::Point pivot, model::Point point) {
  const double right = point.x - pivot.x;
  const double up = pivot.y - point.y;
  // With its arguments in this order, atan2 is zero straight up and grows clockwise: a point
  // directly to the right gives 90.
  return normalised_degrees(std::atan2(right, up) * 180.0 / std::numbers::pi);
}

std::optional<double> needle_angle(std::span<const model::CalibrationPoint> table, model::Point pivot, double value) {
  if (table.empty() || std::isnan(value)) return std::nullopt;
  if (table.size() == 1) return direction_degrees(pivot, table.front().point);

  // Each entry's angle unwrapped along the table, so that every step turns clockwise.
  std::vector<double> angles{direction_degrees(pivot, table.front().point)};
  for (size_t entry = 1; entry < table.size(); ++entry) {
    const double step = direction_degrees(pivot, table[entry].point) - direction_degrees(pivot, table[entry - 1].point);
    // Directions 350 and 10 differ by -340, which becomes a step of 20, so the angles run 350,
    // 370.
    angles.push_back(angles.back() + normalised_degrees(step));
  }

  auto along = [&](size_t segment) -> std::optional<double> {
    const double from = table[segment].value;
    const double to = table[segment + 1].value;
    if (from == to) return angles[segment];
    // The fraction may lie outside 0 to 1, which continues the segment's line: with values 0 and
    // 10 at angles 350 and 370, value 15 gives 380, returned as 20.
    const double angle = angles[segment] + (value - from) / (to - from) * (angles[segment + 1] - angles[segment]);
    if (!std::isfinite(angle)) return std::nullopt;
    return normalised_degrees(angle);
  };

  for (size_t segment = 0; segment + 1 < table.size(); ++segment) {
    const double from = table[segment].value;
    const double to = table[segment + 1].value;
    if ((from <= value && value <= to) || (to <= value && value <= from)) return along(segment);
  }
  // Outside the table: continue the end segment on the side the value lies.
  const bool rising = table.back().value >= table.front().value;
  const bool before_first = rising ? value < table.front().value : value > table.front().value;
  // At least two entries remain here, so size() - 2 is the last segment.
  return along(before_first ? 0 : table.size() - 2);
}

}  // namespace bench::render
