// A mapping file: how to read any other logger's CSV file as a timeline,
// without code. Lines of `key = value`; blank lines and lines starting with
// '#' are passed over; keys in any letter case:
//
//   separator = ;
//   decimal = ,
//   time = Time
//   time format = clock
//   date = Date
//   date format = dd.mm.yyyy
//   airspeed = IAS (kt)
//   vertical_speed = VS, 0,0166667
//   oil_temperature = Oil T, 1, 459,67
//
// `separator`: , (the default), ;, | or tab. `decimal`: the decimal mark of
// the log's numbers and of the mapping's own, . or ,; by default , where the
// separator is ; (as a spreadsheet set to such a language writes), . where
// it is not; 95.5 is read where it is the comma too. `time`: the time
// column, by name. `time format`: seconds (the default) or clock,
// hh:mm:ss[.fff]. `date`: a date column beside a clock time, if any, and
// `date format` how it is written: yyyy-mm-dd (the default) or dd.mm.yyyy.
// Any other key is a token, by catalogue name or number, and its value the
// column, then optionally a factor and an offset: the token is the column's
// number times the factor plus the offset. A column name with a comma in it
// is quoted, as in CSV. Where the decimal mark is the comma, a comma between
// two digits is the mark (0,0166667); elsewhere such a comma is refused, as
// it would split a number in two.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "timelines/log_table.h"
#include "timelines/timeline.h"

namespace bench::timelines {

struct MappedColumn {
  uint32_t token = 0;
  std::string column;
  double factor = 1;
  double offset = 0;
  std::string where;  // "mapping.txt:7:12", for messages
};

struct LogMapping {
  char separator = ',';
  DecimalMark decimal = DecimalMark::point;
  LogTimeColumns time;
  std::vector<MappedColumn> columns;
};

// `name` is used in messages. Throws TimelineError naming the file, line and column.
LogMapping read_log_mapping(std::string_view text, std::string_view name);
LogMapping read_log_mapping_file(const std::filesystem::path& file);

// The log `text` read through `mapping`: a column the mapping names and the
// log lacks is an error naming both.
Timeline read_mapped_log(std::string_view text, std::string_view name, const LogMapping& mapping);

}  // namespace bench::timelines
