// The messages between the bench and a module's worker process. Each message
// is a 4-byte little-endian length and that many bytes of CBOR, one map. The
// worker speaks first, with {"protocol": version}; then the bench sends one
// request at a time and the worker answers each with one reply.
//
// Request: {"call": NAME, "tokens": {TOKEN: VALUE, ...}, ...arguments}, where
// "tokens" carries the tokens set since the last request, applied before the
// call. Calls: "open" (module, sound), "bitmap" (resource), "add_instance",
// "kill_instance", "kill_all", "run_frames" (count), "click" (x, y), "close".
// Reply: {"error": MESSAGE} when the call failed as a module error, else
// {"instances": N, "lookups": [TOKEN, ...] (the tokens the module looked up
// since the last reply, in order), "key_events": [[E, V], ...] (new since the last reply),
// "faults": [...] (new), "sound": {...}, ...results}.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/module_session.h"
#include "model/gauge_model.h"
#include "worker/message_reader.h"

namespace bench::worker {

inline constexpr int protocol_version = 1;
// Longer than any reply (the largest is a background bitmap, under 1 MiB); a
// length beyond it is taken for a broken peer.
inline constexpr uint32_t max_message = 64u << 20;

// The peer said something that is not a message of this protocol.
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes one message; false when the peer has gone.
bool write_message(int fd, const nlohmann::json& message);

nlohmann::json to_message(const model::GaugeDescription& description);
model::GaugeDescription description_from(const nlohmann::json& message);
nlohmann::json to_message(const std::vector<host::ElementValues>& frame);
std::vector<host::ElementValues> frame_from(const nlohmann::json& message);

}  // namespace bench::worker
