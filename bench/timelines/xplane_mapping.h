// Which of X-Plane's numbers feed which token, read from the mapping files
// of feeds/xplane (docs/file-formats.md, "X-Plane's mapping files"):
//   data-output.map  INDEX SLOT TOKEN [CONVERSION]: a Data Output row's index
//                    (0 and up), the slot in it (0 to 7), the token
//   datarefs.map     TOKEN DATAREF [CONVERSION]: the token, the dataref's path
//                    (an array's element as name[0])
// CONVERSION turns X-Plane's unit into the token's: a unit's name (ft/min,
// inHg, psi, degC, degF, gal/h, lb/h, kg/s, kg, lb; or the token's own unit, kt,
// ft, deg, rpm, V, A, gal, bool), or FACTOR [OFFSET] as numbers (value *
// FACTOR + OFFSET; a factor may be a fraction, 1/60); none: the token's
// unit already. `#` begins a comment; blank lines are passed over. Tokens are
// named by catalogue name or number. A line that cannot be read fails the
// whole file, naming the file, the line and what was wrong.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/units.h"

namespace bench::timelines {

struct Conversion {
  double factor = 1;
  double offset = 0;
  double applied(double value) const { return value * factor + offset; }
};

// The conversion from X-Plane's `unit` (as the files name it) to `to`, or
// nothing when the bench has none between them.
std::optional<Conversion> conversion_between(std::string_view unit, host::Unit to);

struct MappedToken {
  uint32_t token = 0;
  Conversion conversion;
};

// Data Output: (index, slot) to the token it feeds.
using DataOutputMap = std::map<std::pair<int32_t, int>, MappedToken>;

struct Dataref {
  std::string path;
  MappedToken target;
};

// `name` names the text in messages. Throws std::runtime_error.
DataOutputMap read_data_output_map(std::string_view text, std::string_view name);
std::vector<Dataref> read_dataref_list(std::string_view text, std::string_view name);

// The file's text; throws std::runtime_error naming it when it cannot be read.
std::string mapping_file_text(const std::filesystem::path& file);

}  // namespace bench::timelines
