/*
 * Turns X-Plane datagrams into structs and back, a byte at a time, so the machine's own byte order
 * never enters. The readers check the length and the first bytes before they touch a field; the
 * little helpers that fetch numbers check nothing themselves and rely on that. A refused datagram
 * comes back as the string of the result variant. The writers lay fields down in the order the
 * readers take them up.
 */
#include "timelines/xplane_datagrams.h"

#include <fmt/format.h>

#include <bit>
#include <stdexcept>

namespace bench::timelines {
namespace {

// Needs `at + 4` to lie within `bytes`, as nothing here checks it. The lowest byte comes first: 01
// 02 00 00 gives 1 + 2 * 256 = 513. Without the cast to unsigned char, a byte of 0x80 or more
// could be sign-extended and set all the higher bits.
uint32_t read_u32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

int32_t read_i32(std::string_view bytes, size_t at) {
  return static_cast<int32_t>(read_u32(bytes, at));
}

float read_f32(std::string_view bytes, size_t at) {
  return std::bit_cast<float>(read_u32(bytes, at));
}

void append_u32(std::string& bytes, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void append_i32(std::string& bytes, int32_t value) {
  append_u32(bytes, static_cast<uint32_t>(value));
}

void append_f32(std::string& bytes, float value) {
  append_u32(bytes, std::bit_cast<uint32_t>(value));
}

// The header's first four bytes as text a message can show.
std::string shown_header(std::string_view bytes) {
  std::string shown;
  // A byte outside printable ASCII is written as an escape, so a NUL or a stray binary byte cannot
  // garble the message.
  for (char c : bytes.substr(0, 4)) shown += c >= 0x20 && c < 0x7F ? std::string(1, c) : fmt::format("\\x{:02X}", static_cast<unsigned char>(c));
  return shown;
}

// Why `bytes` is not `name`'s header and whole `unit`-byte parts, or nothing.
std::string body_problem(std::string_view bytes, std::string_view name, size_t unit, std::string_view part) {
  // The length is tested first, so the subtraction below cannot wrap. The fifth byte is not
  // compared, as it may vary.
  if (bytes.size() < xplane_header_size || bytes.substr(0, 4) != name)
    return fmt::format("not an X-Plane {} datagram: it begins \"{}\" ({} bytes)", name, shown_header(bytes),
                       bytes.size());
  const size_t body = bytes.size() - xplane_header_size;
  if (body == 0) return fmt::format("an X-Plane {} datagram with no {}", name, part);
  // With 36-byte records, 77 bytes leave 72, two records; 76 leave 71, which is refused.
  if (body % unit != 0)
    return fmt::format("an X-Plane {} datagram of {} bytes: after its {}-byte header, {} bytes are not whole {}s of {} bytes",
                       name, bytes.size(), xplane_header_size, body, part, unit);
  return {};
}

}  // namespace

std::variant<std::vector<DataRecord>, std::string> read_data_datagram(std::string_view bytes) {
  if (std::string problem = body_problem(bytes, "DATA", data_record_size, "record"); !problem.empty()) return problem;
  std::vector<DataRecord> records;
  for (size_t at = xplane_header_size; at < bytes.size(); at += data_record_size) {
    DataRecord& record = records.emplace_back();
    record.index = read_i32(bytes, at);
    // The index takes the first four bytes; slot 7 starts at 4 + 28 = 32 and ends with the
    // record's last byte.
    for (size_t slot = 0; slot < data_slots; ++slot) record.slots[slot] = read_f32(bytes, at + 4 + 4 * slot);
  }
  return records;
}

std::variant<std::vector<RrefValue>, std::string> read_rref_reply(std::string_view bytes) {
  if (std::string problem = body_problem(bytes, "RREF", rref_pair_size, "value"); !problem.empty()) return problem;
  std::vector<RrefValue> values;
  for (size_t at = xplane_header_size; at < bytes.size(); at += rref_pair_size)
    values.push_back({read_i32(bytes, at), read_f32(bytes, at + 4)});
  return values;
}

std::string rref_request(int32_t frequency, int32_t index, std::string_view path) {
  // A path of 399 bytes still fits with one NUL after it; at 400 the resize below would leave no
  // terminator.
  if (path.size() >= rref_path_size || path.find('\0') != std::string_view::npos)
    throw std::invalid_argument(fmt::format("the dataref {} is not a path of under {} bytes", path, rref_path_size));
  std::string bytes("RREF", 4);
  bytes += '\0';
  append_i32(bytes, frequency);
  append_i32(bytes, index);
  bytes += path;
  bytes.resize(rref_request_size, '\0');
  return bytes;
}

std::variant<RrefRequest, std::string> read_rref_request(std::string_view bytes) {
  // The explicit length of 5 keeps the NUL in the comparison; built from the literal alone, the
  // view would stop at "RREF".
  if (bytes.size() != rref_request_size || bytes.substr(0, 5) != std::string_view("RREF\0", 5))
    return fmt::format("not an RREF request: {} bytes beginning \"{}\"", bytes.size(), shown_header(bytes));
  const std::string_view field = bytes.substr(xplane_header_size + 8);
  // If the field holds no NUL, find gives npos and the whole 400 bytes become the path.
  return RrefRequest{read_i32(bytes, 5), read_i32(bytes, 9), std::string(field.substr(0, field.find('\0')))};
}

// With no records this gives the bare five-byte header, which read_data_datagram refuses.
std::string data_datagram(const std::vector<DataRecord>& records, char fifth) {
  std::string bytes = "DATA";
  bytes += fifth;
  for (const DataRecord& record : records) {
    append_i32(bytes, record.index);
    for (float value : record.slots) append_f32(bytes, value);
  }
  return bytes;
}

std::string rref_reply(const std::vector<RrefValue>& values) {
  std::string bytes = "RREF,";
  for (const RrefValue& value : values) {
    append_i32(bytes, value.index);
    append_f32(bytes, value.value);
  }
  return bytes;
}

}  // namespace bench::timelines
