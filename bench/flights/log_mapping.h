// A mapping file: how to read any other logger's CSV file as a timeline,
// without code. Lines of `key = value`; blank lines and lines starting with
// '#' are passed over; keys in any letter case:
//
//   separator = ;
//   time = Time
//   time format = clock
//   date = Date
//   airspeed = IAS (kt)
//   vertical_speed = VS, 0.0166667
//   oil_temperature = Oil T, 1, 459.67
//
// `separator`: , (the default), ;, | or tab. `time`: the time column, by
// name. `time format`: seconds (the default) or clock, hh:mm:ss[.fff].
// `date`: a date column yyyy-mm-dd beside a clock time, if any. Any other
// key is a token, by catalogue name or number, and its value the column,
// then optionally a factor and an offset: the token is the column's number
// times the factor plus the offset. A column name with a comma in it is
// quoted, as in CSV.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "log_table.h"
#include "timeline.h"

namespace bench::flights {

struct MappedColumn {
  uint32_t token = 0;
  std::string column;
  double factor = 1;
  double offset = 0;
  std::string where;  // "mapping.txt:7:12", for messages
};

struct LogMapping {
  char separator = ',';
  LogTimeColumns time;
  std::vector<MappedColumn> columns;
};

// `name` is used in messages. Throws TimelineError naming the file, line and column.
LogMapping read_log_mapping(std::string_view text, std::string_view name);
LogMapping read_log_mapping_file(const std::filesystem::path& file);

// The log `text` read through `mapping`: a column the mapping names and the
// log lacks is an error naming both.
Timeline read_mapped_log(std::string_view text, std::string_view name, const LogMapping& mapping);

}  // namespace bench::flights
