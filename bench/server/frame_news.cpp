/*
 * Works out what one client still lacks by comparing the latest frame with the counts in that
 * client's position, which advance as each event is added.
 */
#include "server/frame_news.h"

namespace bench::server {
namespace {

constexpr size_t frame_sent = 0;
constexpr size_t panel_generation_sent = 1;

}  // namespace

http::EventMessage FrameNews::message_for(http::StreamPosition& sent) const {
  http::EventMessage message;
  if (panel_generation > sent.counts[panel_generation_sent]) {
    message.text = "event: panel\ndata: {}\n\n";
    sent.counts[panel_generation_sent] = panel_generation;
  }
  // A null state leaves the count alone, so the frame is not taken as sent.
  if (sequence > sent.counts[frame_sent] && state) {
    message.text += frame_event_head;
    message.shared = state;
    message.after = event_end;
    sent.counts[frame_sent] = sequence;
  }
  return message;
}

http::EventStreamStart frame_stream_start(uint64_t frame, uint64_t panel_generation,
                                          std::shared_ptr<const std::string> state, uint64_t read_generation) {
  http::EventStreamStart start{.current = std::make_shared<FrameNews>(frame, panel_generation, std::move(state))};
  // A client that read generation 4 while 5 is current gets the panel event in its first message.
  start.position.counts[panel_generation_sent] = read_generation;
  return start;
}

}  // namespace bench::server
