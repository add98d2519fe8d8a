// What the page's event stream carries (text/event-stream): `frame` with the
// state of each frame, `panel` when the panel itself changed (a module
// restarted, failed or found its tokens), and a comment now and then that
// finds a page that has gone. A slow client skips frames: it is always sent
// the latest, and nothing queues for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bench::http {

// The latest frame, as the frame thread publishes it to every stream.
struct FrameNews {
  uint64_t frame = 0;
  uint64_t panel_generation = 0;
  std::shared_ptr<const std::string> state;  // the state's JSON
};

// Where a client's stream starts: the frame it is sent first, and the panel
// as it last read it (a change since is told at once).
struct EventStreamStart {
  FrameNews current;
  uint64_t panel_generation = 0;
};

// What one client has been sent so far.
struct StreamPosition {
  uint64_t frame = 0;
  uint64_t panel_generation = 0;
};

// A message for one client: text of its own (the panel event, a comment),
// then a frame event whose state is the frame's own copy, which every
// stream sends from: a frame costs each stream a write, not a copy.
struct EventMessage {
  std::string text;
  std::shared_ptr<const std::string> state;  // null: no frame event

  bool empty() const { return text.empty() && !state; }
};

inline constexpr std::string_view frame_event_head = "event: frame\ndata: ";
inline constexpr std::string_view event_end = "\n\n";

// The message that brings a client at `sent` up to `latest`, and moves
// `sent` there; empty when it has everything (or `latest` is older).
EventMessage event_message(StreamPosition& sent, const FrameNews& latest);

inline constexpr const char* still_here_message = ": still here\n\n";

}  // namespace bench::http
