// Bytes as X-Plane's datagrams, read through a mapping, and as a mapping
// file. A datagram the readers refuse gives no record and says why; one they
// take gives finite values of mapped tokens only. A mapping file is read or
// refused naming the file.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "timelines/xplane_reading.h"

namespace {

using namespace bench::timelines;

const bench::timelines::DataOutputMap& data_map() {
  static const bench::timelines::DataOutputMap map = bench::timelines::read_data_output_map("3 0 airspeed kt\n4 2 vertical_speed ft/min\n17 1 bank\n", "m");
  return map;
}

const std::vector<bench::timelines::Dataref>& dataref_list() {
  static const std::vector<bench::timelines::Dataref> list = bench::timelines::read_dataref_list("airspeed a kt\noil_temperature b degC\n", "m");
  return list;
}

void check(const bench::timelines::FeedReading& reading, std::initializer_list<uint32_t> tokens) {
  if (reading.records.size() > 1) __builtin_trap();
  for (const auto& record : reading.records) {
    if (record.empty()) __builtin_trap();
    for (const bench::timelines::TokenValue& value : record) {
      if (!std::isfinite(value.value) || std::ranges::find(tokens, value.token) == tokens.end()) __builtin_trap();
    }
  }
  for (const std::string& problem : reading.problems) {
    if (!problem.starts_with("datagram from fuzz: ")) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bench::timelines::read_data_output(bytes, data_map(), "fuzz"), {0x3D, 0x22C, 0x50});
  check(bench::timelines::read_rref_values(bytes, dataref_list(), "fuzz"), {0x3D, 0x231});
  for (const bool rows : {true, false}) {
    try {
      if (rows) {
        bench::timelines::read_data_output_map(bytes, "fuzz.map");
      } else {
        bench::timelines::read_dataref_list(bytes, "fuzz.map");
      }
    } catch (const std::runtime_error& error) {
      if (!std::string_view(error.what()).starts_with("fuzz.map")) __builtin_trap();
    }
  }
  return 0;
}
