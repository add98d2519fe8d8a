// Any flight file, opened by its kind: with a mapping, a logger's CSV read
// through it; a first line "#airframe_info", the avionics' flight-data log;
// anything else, a timeline as a person writes it. Every command and the
// server read flights through here.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "timelines/log_mapping.h"
#include "timelines/timeline.h"

namespace bench::timelines {

// `name` is used in messages. Throws TimelineError.
Timeline read_flight(std::string_view text, std::string_view name, const LogMapping* mapping = nullptr);

// `mapping`: a mapping file to read the flight through. Throws TimelineError
// naming the file that cannot be read.
Timeline read_flight_file(const std::filesystem::path& file,
                          const std::optional<std::filesystem::path>& mapping = std::nullopt);

}  // namespace bench::timelines
