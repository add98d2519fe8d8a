/*
 * Reads one --feed text into a FeedOption, or throws with the text, what is wrong and the forms
 * accepted. The kind ends at the first colon and commas divide the rest: the first part is a port
 * or an address, the later ones are NAME=VALUE options, each checked against the kind. Nothing is
 * opened or resolved here; addresses and map paths are only stored.
 */
#include "server/feed_option.h"

#include <fmt/format.h>

#include <charconv>
#include <stdexcept>
#include <vector>


namespace bench::server {
namespace {

constexpr std::string_view syntax =
    "udp:PORT, xplane-data:PORT[,from=ADDRESS][,map=FILE] or xplane-rref:ADDRESS[:PORT][,map=FILE][,rate=N]";

[[noreturn]] void fail(std::string_view text, const std::string& what) {
  throw std::invalid_argument(fmt::format("'{}': {}; expected {}", text, what, syntax));
}

int number_of(std::string_view whole, std::string_view text, std::string_view what, int least, int most) {
  int number = -1;
  // from_chars skips no space and takes no plus sign, and the whole text must be used up: "80x"
  // stops at the x and is refused, as is an empty text.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < least || number > most)
    fail(whole, fmt::format("{} must be a whole number from {} to {}, not '{}'", what, least, most, text));
  return number;
}

// Gives at least one part, empty for an empty text, so parts[0] is there for the caller. "1,,2"
// gives three parts. No value can hold a comma, a map's path included.
std::vector<std::string_view> parts_of(std::string_view text) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t comma = text.find(',', at);
    parts.push_back(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) return parts;
    at = comma + 1;
  }
}

// ADDRESS, ADDRESS:PORT or [IPV6]:PORT, into `feed`.
void read_x_plane_address(std::string_view whole, std::string_view text, XPlaneFeed& feed) {
  std::string_view host = text;
  std::optional<std::string_view> port;
  if (text.starts_with('[')) {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) fail(whole, "an IPv6 address's '[' is not closed");
    host = text.substr(1, close - 1);
    // In "[::1]:49000" the bracket closes at 4, so the host is "::1" and the port "49000". "[::1]"
    // alone keeps the default port.
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') fail(whole, "expected :PORT after the IPv6 address");
      port = text.substr(close + 2);
    }
  } else if (const size_t colon = text.find(':'); colon != std::string_view::npos && text.rfind(':') == colon) {
    // Reached only with a single colon. An address with several and no brackets, such as "::1", is
    // taken whole as the host.
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host.empty()) fail(whole, "X-Plane's address is missing");
  feed.x_plane_host = std::string(host);
  if (port) feed.x_plane_port = number_of(whole, *port, "X-Plane's port", 1, 65535);
}

}  // namespace

FeedOption read_feed_option(std::string_view text) {
  FeedOption option;
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) fail(text, "no kind of feed before ':'");
  const std::string_view kind = text.substr(0, colon);
  const std::vector<std::string_view> parts = parts_of(text.substr(colon + 1));
  if (kind == "udp") {
    if (parts.size() > 1) fail(text, "udp: takes a port alone");
    option.port = number_of(text, parts[0], "the port", 0, 65535);
    return option;
  }
  // From here the kind must be one of X-Plane's; udp has returned with xplane left empty, which
  // tells the kinds apart afterwards.
  XPlaneFeed& feed = option.xplane.emplace();
  if (kind == "xplane-data") {
    feed.output = XPlaneFeed::Output::data;
    option.port = number_of(text, parts[0], "the port", 0, 65535);
  } else if (kind == "xplane-rref") {
    feed.output = XPlaneFeed::Output::rref;
    read_x_plane_address(text, parts[0], feed);
  } else {
    fail(text, fmt::format("unknown kind of feed '{}'", kind));
  }
  for (size_t at = 1; at < parts.size(); ++at) {
    const std::string_view part = parts[at];
    const size_t equals = part.find('=');
    // Without an equals sign this is the whole part, which is refused below. Only the first sign
    // divides, so "map=a=b" names the file "a=b". An option given twice keeps its last value.
    const std::string_view name = part.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
    if (equals == std::string_view::npos || value.empty()) fail(text, fmt::format("expected NAME=VALUE, not '{}'", part));
    if (name == "map") {
      option.map = std::filesystem::path(value);
    } else if (name == "from" && feed.output == XPlaneFeed::Output::data) {
      feed.x_plane_host = std::string(value);
    } else if (name == "rate" && feed.output == XPlaneFeed::Output::rref) {
      feed.frequency = number_of(text, value, "rate", 1, 100);
    } else {
      fail(text, fmt::format("{} takes no '{}'", kind, name));
    }
  }
  return option;
}

}  // namespace bench::server
