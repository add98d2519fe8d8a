// What the page's event stream is told: `frame` with the state of each
// frame, `panel` when the panel itself changed (a module restarted, failed
// or found its tokens).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "http/event_stream.h"

namespace bench::server {

// The latest frame, as the frame thread publishes it to every stream.
class FrameNews : public http::StreamNews {
 public:
  FrameNews(uint64_t frame, uint64_t panel_generation, std::shared_ptr<const std::string> state)
      : http::StreamNews(frame), panel_generation(panel_generation), state(std::move(state)) {}

  // A client's position counts the frame and the panel's generation it was sent.
  http::EventMessage message_for(http::StreamPosition& sent) const override;

  const uint64_t panel_generation;
  const std::shared_ptr<const std::string> state;  // the state's JSON
};

// Where a client's stream starts: the frame it is sent first, and the panel
// as it last read it (a change since is told at once).
http::EventStreamStart frame_stream_start(uint64_t frame, uint64_t panel_generation,
                                          std::shared_ptr<const std::string> state, uint64_t read_generation);

inline constexpr std::string_view frame_event_head = "event: frame\ndata: ";
inline constexpr std::string_view event_end = "\n\n";

}  // namespace bench::server
