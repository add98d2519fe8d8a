/*
 * Sends a flight's text to one of three readers, a given mapping winning even over an
 * "#airframe_info" first line.
 */
#include "timelines/flight_file.h"

#include "timelines/csv_text.h"
#include "timelines/flight_data_log.h"

namespace bench::timelines {

Timeline read_flight(std::string_view text, std::string_view name, const LogMapping* mapping) {
  if (mapping) return read_mapped_log(text, name, *mapping);
  if (is_flight_data_log(text)) return read_flight_data_log(text, name);
  return read_timeline(text, name);
}

Timeline read_flight_file(const std::filesystem::path& file, const std::optional<std::filesystem::path>& mapping) {
  if (!mapping) return read_flight(read_flight_text(file), file.string());
  // Read before the flight, so a bad mapping is reported first; it must outlive the call, which
  // takes its address.
  const LogMapping read_mapping = read_log_mapping_file(*mapping);
  return read_flight(read_flight_text(file), file.string(), &read_mapping);
}

}  // namespace bench::timelines
