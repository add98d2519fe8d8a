/*
 * Compares what a client has been sent with the latest news, writes any panel event before the
 * frame event, and advances only what it sent.
 */
#include "event_stream.h"

namespace bench::server {

std::string event_message(StreamPosition& sent, const FrameNews& latest) {
  std::string message;
  if (latest.panel_generation > sent.panel_generation) {
    message += "event: panel\ndata: {}\n\n";
    sent.panel_generation = latest.panel_generation;
  }
  if (latest.frame > sent.frame && latest.state) {
    message += "event: frame\ndata: " + *latest.state + "\n\n";
    sent.frame = latest.frame;
  }
  return message;
}

}  // namespace bench::server
