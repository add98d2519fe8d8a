// `serve --feed`, read: the bench's lines on a UDP port, or X-Plane's.
//   udp:PORT                                    the bench's lines
//   xplane-data:PORT[,from=ADDRESS][,map=FILE]  Data Output's DATA datagrams
//   xplane-rref:ADDRESS[:PORT][,map=FILE][,rate=N]
//                                               datarefs asked for by RREF
//                                               from X-Plane at ADDRESS (port
//                                               49000 unless given), N replies
//                                               a second (20 unless given)
// The bench's own port is PORT for the first two and any free port for
// RREF, on serve's --host address. Without map=, serve takes the installed
// feeds/xplane/data-output.map or datarefs.map.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "server/xplane_feed.h"

namespace bench::server {

struct FeedOption {
  int port = 0;
  std::optional<XPlaneFeed> xplane;  // its mapping not read yet
  std::optional<std::filesystem::path> map;
};

// Throws std::invalid_argument saying what in `text` is wrong.
FeedOption read_feed_option(std::string_view text);

}  // namespace bench::server
