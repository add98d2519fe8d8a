/*
 * Gathers the bytes of a connection in one buffer and cuts CBOR messages off its front. Bytes read
 * beyond a message stay for the next call, so one read can serve several messages, and
 * has_message() must be asked before polling the descriptor, which knows nothing of buffered
 * bytes.
 */
#include "worker/message_reader.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "worker/protocol.h"

namespace bench::worker {
namespace {

// The bytes 2C 01 00 00 give 300. The top byte is widened first, as shifting it as an int could
// reach the sign bit.
uint32_t length_at(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A read asks for at least this much, so that a small message and its length come in one.
constexpr size_t read_size = 64 * 1024;

}  // namespace

bool MessageReader::has_message() const {
  return filled_ >= 4 && filled_ - 4 >= length_at(buffer_.data());
}

std::optional<nlohmann::json> MessageReader::next() {
  size_t wanted = 4;  // the length, until it has come
  for (;;) {
    if (filled_ >= 4) {
      const uint32_t size = length_at(buffer_.data());
      // Checked before the buffer grows, so a wrong length cannot ask for gigabytes.
      if (size > max_message) throw ProtocolError(fmt::format("a message of {} bytes, more than any message", size));
      wanted = 4 + size_t{size};
      if (filled_ >= wanted) break;
    }
    // Here filled_ is below wanted, so the read has room and a result of 0 can only mean the
    // peer's end.
    if (buffer_.size() < std::max(wanted, read_size)) buffer_.resize(std::max(wanted, read_size));
    ssize_t got;
    do got = ::read(fd_, buffer_.data() + filled_, buffer_.size() - filled_);
    while (got < 0 && errno == EINTR);
    if (got < 0) throw ProtocolError(fmt::format("the connection failed: {}", std::strerror(errno)));
    if (got == 0) {
      if (filled_ == 0) return std::nullopt;
      throw ProtocolError(fmt::format("the connection closed inside a message ({} of {} bytes)", filled_, wanted));
    }
    filled_ += static_cast<size_t>(got);
  }
  const auto begin = buffer_.begin() + 4;
  const auto end = buffer_.begin() + static_cast<ptrdiff_t>(wanted);
  // Without exceptions, malformed CBOR gives a discarded value, which the is_object() test below
  // refuses.
  nlohmann::json message = nlohmann::json::from_cbor(begin, end, true, false);
  std::copy(end, buffer_.begin() + static_cast<ptrdiff_t>(filled_), buffer_.begin());  // what came after it
  filled_ -= wanted;
  if (!message.is_object()) throw ProtocolError("a message that is not a CBOR map");
  return message;
}

}  // namespace bench::worker
