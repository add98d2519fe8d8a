// X-Plane's UDP datagrams, as bytes: the Data Output screen's DATA records
// and the RREF subscription's requests and replies. Every number is
// little-endian, whatever the machine's own order.
//   DATA  "DATA", one byte more (X-Plane's own, '*' or '@'), then records of
//         36 bytes: a 32-bit index and eight 32-bit floats, -999 in a slot
//         the index leaves unused
//   RREF request  "RREF", a NUL, a 32-bit frequency (times a second, 0 ends
//         the subscription), a 32-bit index (the asker's number for the
//         dataref), the dataref's path NUL-padded to 400 bytes: 413 bytes
//   RREF reply    "RREF", one byte more (','), then pairs of a 32-bit index
//         and a 32-bit float, 8 bytes each
// A datagram that is not whole (a wrong header, a length that leaves part of
// a record) is refused whole with the reason: one lost datagram of a stream
// at ten or more a second costs less than a value read from damaged bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bench::timelines {

inline constexpr size_t xplane_header_size = 5;
inline constexpr size_t data_record_size = 36;
inline constexpr size_t data_slots = 8;
inline constexpr size_t rref_pair_size = 8;
inline constexpr size_t rref_path_size = 400;
inline constexpr size_t rref_request_size = xplane_header_size + 8 + rref_path_size;

struct DataRecord {
  int32_t index = 0;
  std::array<float, data_slots> slots{};
};

struct RrefValue {
  int32_t index = 0;
  float value = 0;
};

// The records of a DATA datagram, or why it is refused.
std::variant<std::vector<DataRecord>, std::string> read_data_datagram(std::string_view bytes);

// The values of an RREF reply, or why it is refused.
std::variant<std::vector<RrefValue>, std::string> read_rref_reply(std::string_view bytes);

// The request for `path` at `frequency` times a second under `index`;
// frequency 0 ends it. Throws std::invalid_argument for a path of 400
// bytes or more (it needs its NUL) or one holding a NUL.
std::string rref_request(int32_t frequency, int32_t index, std::string_view path);

// The three fields of a request, read back (for a stand-in X-Plane).
struct RrefRequest {
  int32_t frequency = 0;
  int32_t index = 0;
  std::string path;
};
std::variant<RrefRequest, std::string> read_rref_request(std::string_view bytes);

// A DATA datagram of `records` (for senders standing in for X-Plane).
std::string data_datagram(const std::vector<DataRecord>& records, char fifth = '*');

// An RREF reply of `values`.
std::string rref_reply(const std::vector<RrefValue>& values);

}  // namespace bench::timelines
