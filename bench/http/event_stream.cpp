/*
 * Builds what one client still lacks, moving its position forward only for what the message
 * carries.
 */
#include "event_stream.h"

namespace bench::http {

EventMessage event_message(StreamPosition& sent, const FrameNews& latest) {
  EventMessage message;
  if (latest.panel_generation > sent.panel_generation) {
    message.text = "event: panel\ndata: {}\n\n";
    sent.panel_generation = latest.panel_generation;
  }
  // News without a state leaves the frame position unmoved.
  if (latest.frame > sent.frame && latest.state) {
    message.state = latest.state;
    sent.frame = latest.frame;
  }
  return message;
}

}  // namespace bench::http
