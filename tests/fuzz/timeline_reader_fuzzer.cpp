// Bytes as a flight file: a timeline, or an avionics flight-data log when
// the first line says so. The reader may refuse them with a TimelineError that
// names a line and a column; a timeline it accepts has rows with rising times
// and a cell for every column, and values_at anywhere gives at most one value
// per column.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timelines/flight_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bench::timelines::Timeline timeline;
  try {
    timeline = bench::timelines::read_flight(text, "fuzz.csv");
  } catch (const bench::timelines::TimelineError& error) {
    if (std::string_view(error.what()).substr(0, 9) != "fuzz.csv:") __builtin_trap();
    return 0;
  }
  if (timeline.rows.empty()) __builtin_trap();
  for (size_t row = 0; row < timeline.rows.size(); ++row) {
    if (timeline.rows[row].cells.size() != timeline.columns.size()) __builtin_trap();
    if (!std::isfinite(timeline.rows[row].time)) __builtin_trap();
    if (row > 0 && !(timeline.rows[row].time > timeline.rows[row - 1].time)) __builtin_trap();
  }
  const double span = timeline.end() - timeline.start();
  for (const double time : {timeline.start() - 1, timeline.start(), timeline.start() + span / 3, timeline.end(),
                            timeline.end() + 1, std::nan("")}) {
    if (timeline.values_at(time).size() > timeline.columns.size()) __builtin_trap();
  }
  return 0;
}
