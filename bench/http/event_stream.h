// What an event stream carries (text/event-stream): the news an application
// publishes, and a comment now and then that finds a client that has gone.
// A slow client skips news: it is always sent the latest, and nothing queues
// for it. What the news says, and how a client is told of it, is the
// application's: the transport keeps each stream's position and writes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bench::http {

// Where one client's stream stands, in the application's own counts: the
// transport keeps it for each stream, and reads nothing of it.
struct StreamPosition {
  std::array<uint64_t, 2> counts{};
};

// A message for one client: text of its own, then bytes every stream sends
// from the one copy (a stream costs a write, not a copy), then constant text.
struct EventMessage {
  std::string text;
  std::shared_ptr<const std::string> shared;  // null: none
  std::string_view after;                     // with `shared`

  bool empty() const { return text.empty() && !shared; }
};

// The latest news, immutable, as the application publishes it to every stream.
class StreamNews {
 public:
  explicit StreamNews(uint64_t sequence) : sequence(sequence) {}
  virtual ~StreamNews() = default;

  // The message that brings a client at `sent` up to this news, and moves
  // `sent` here; empty when it has everything.
  virtual EventMessage message_for(StreamPosition& sent) const = 0;

  const uint64_t sequence;  // newer news has a larger one
};

// Where a client's stream starts: the news it is sent first (the latest,
// unless the transport has newer), and where the client stands.
struct EventStreamStart {
  std::shared_ptr<const StreamNews> current;
  StreamPosition position;
};

inline constexpr const char* still_here_message = ": still here\n\n";

}  // namespace bench::http
