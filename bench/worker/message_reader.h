// The reading half of the worker protocol (protocol.h): length-prefixed
// CBOR messages off one connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace bench::worker {

// Reads the messages of one connection, each in as few reads as it takes: a
// message that has come whole is one read (each read and each wake-up costs,
// and a live panel exchanges a message with every worker every frame).
class MessageReader {
 public:
  explicit MessageReader(int fd) : fd_(fd) {}

  // The next message; nothing when the peer closed the connection before a
  // message began. Throws ProtocolError for a malformed one. Blocks: the
  // bench waits for readiness (with its time limit) before calling.
  std::optional<nlohmann::json> next();
  // Whether next() has a whole message without reading.
  bool has_message() const;

 private:
  int fd_;
  std::vector<uint8_t> buffer_;  // grows to the largest message, and stays
  size_t filled_ = 0;            // bytes of it read but not yet taken
};

}  // namespace bench::worker
