// The flight-data log that common glass-cockpit avionics write to their card
// once a second, read as a timeline of the panel's tokens.
//
// The file: a first line "#airframe_info, log_version=..., airframe_name=...",
// a units line starting with '#', the column names (padded with spaces),
// then a row a second. Columns are found by name, wherever they stand and
// whichever an installation has; blank cells have no value. Time 0 is the
// first row with a time (Lcl Date and Lcl Time; rows before the first fix
// may have no date). Each token is its column in the simulator's units; the
// rate of turn, the inclinometer ball, the power and the single probes of
// CHT and EGT are derived (docs/file-formats.md, "Replaying a flight log", has
// the table).
#pragma once

#include <string_view>

#include "timelines/timeline.h"

namespace bench::timelines {

// Whether `text` is such a log: its first line starts with "#airframe_info".
bool is_flight_data_log(std::string_view text);

// Throws TimelineError naming `name`, the line and the column.
Timeline read_flight_data_log(std::string_view text, std::string_view name);

}  // namespace bench::timelines
