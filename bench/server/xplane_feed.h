// X-Plane as the live feed's source (docs/xplane.md, "Flying the panel from
// X-Plane"): the Data Output screen's DATA datagrams, sent to the feed's
// port, or the datarefs the bench asks X-Plane for by RREF, at X-Plane's
// address and port. A subscription lasts while X-Plane answers: when no
// reply has come for `renew_after` (X-Plane restarted, a new flight loaded,
// replies lost), it is asked for again; the feed ends each one (frequency 0)
// as it ends.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "server/udp_feed.h"
#include "timelines/xplane_mapping.h"

namespace bench::server {

struct XPlaneFeed {
  enum class Output { data, rref };
  Output output = Output::data;
  // The mapping file's text, and its name for messages.
  std::string map_text;
  std::string map_name;
  // data: the one address heard, if named; rref: X-Plane's own.
  std::optional<std::string> x_plane_host;
  int x_plane_port = 49000;  // rref: where X-Plane listens
  int frequency = 20;        // rref: replies a second
};

inline constexpr auto renew_after = std::chrono::seconds(2);

// The source for `feed`; throws std::runtime_error naming what is wrong in
// its mapping.
std::unique_ptr<FeedSource> xplane_source(const XPlaneFeed& feed);

}  // namespace bench::server
