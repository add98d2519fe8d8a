// The live feed of `serve --feed udp:PORT`: token values in UDP datagrams
// from any program (FlightGear's generic protocol, nc, a script), in the
// lines `flights/FeedReader` reads. A thread of its own reads the socket, so
// that the frame clock never waits on it: the frame takes, under the feed's
// own lock, the latest value of each token received since the frame before.
// Bad lines and oversized datagrams are counted, the latest problem kept;
// nothing a sender does stops the feed. With an access token, every
// datagram must begin with it (token=TOKEN, a line of its own or the first
// pair of the first record): a datagram's sender address can be forged by
// anyone on the path. Only where the feed is on loopback, where no one
// beyond the machine can send, may a sender give it once, in its first
// datagram, and be heard from its address and port from then on. A source
// whose datagrams cannot carry the token (X-Plane's) is heard only from the
// one address the user names.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <utility>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "timelines/feed_reader.h"

namespace bench::server {

// What a feed's datagrams are: the bench's lines unless the feed is given
// another source. A source may also ask for its datagrams: it sends to its
// peer what `due` returns, from the feed's own socket, and `farewell`'s as
// the feed ends. All of it is called on the feed's reading thread, but
// `describe`, on any thread, under the feed's lock.
class FeedSource {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~FeedSource() = default;
  virtual timelines::FeedReading read(std::string_view datagram, std::string_view sender) = 0;
  // Whether the access token is in its datagrams, as in the bench's lines.
  virtual bool carries_token() const { return false; }
  // Where it sends, "HOST:PORT" parted; nothing: it only listens.
  virtual std::optional<std::pair<std::string, int>> peer() const { return std::nullopt; }
  // `heard`: the latest datagram from the peer that gave a record.
  virtual std::vector<std::string> due(Clock::time_point, std::optional<Clock::time_point> /*heard*/) { return {}; }
  virtual std::vector<std::string> farewell() { return {}; }
  // Its own fields of the feed's status.
  virtual void describe(nlohmann::ordered_json& status) const = 0;
};

class UdpFeed {
 public:
  using Clock = std::chrono::steady_clock;

  // A feed that has had no record for this long has stopped: the page's
  // controls are the user's again.
  static constexpr auto quiet_limit = std::chrono::seconds(2);
  // A datagram larger than this is refused whole (a record of every
  // catalogued token takes under 1 KiB).
  static constexpr size_t largest_datagram = 8192;

  // Binds HOST:PORT (0: any free port) and starts reading. Throws
  // std::runtime_error naming the address when it cannot be bound.
  struct Access {
    std::optional<std::string> token;  // required when set
    // Whether the token must be in every datagram, not once a sender.
    bool in_every_datagram = true;
    // The one sender address heard, when set, at any port: for a source
    // whose datagrams carry no token.
    std::optional<std::string> only_from;
  };
  // `source`: the bench's lines when none.
  UdpFeed(const std::string& host, int port, Access access, std::unique_ptr<FeedSource> source = nullptr);
  ~UdpFeed();
  UdpFeed(const UdpFeed&) = delete;
  UdpFeed& operator=(const UdpFeed&) = delete;

  int port() const { return port_; }
  const std::string& address() const { return address_; }  // "127.0.0.1:5501"
  // The latest value of each token received since the last call.
  std::vector<timelines::TokenValue> take();
  // {"address", "receiving", "records_per_second", "last_record_age", "records",
  //  "datagrams", "refused", "last_refusal", "tokens"}: docs/http-api.md.
  nlohmann::ordered_json status_json(Clock::time_point now = Clock::now());

 private:
  void listen();
  void take_datagram(std::string_view bytes, size_t size, const std::string& sender, const std::string& sender_host,
                     Clock::time_point now);
  void refuse(std::string reason);
  void send_to_peer(const std::vector<std::string>& datagrams);

  std::string address_;
  int port_ = 0;
  int socket_ = -1;
  int stop_pipe_[2] = {-1, -1};
  Access access_;

  std::unique_ptr<FeedSource> source_;
  std::vector<std::string> only_from_;  // Access::only_from's addresses, numeric
  std::optional<std::pair<sockaddr_storage, socklen_t>> peer_;

  // The reading thread's own.
  std::optional<Clock::time_point> peer_heard_;
  std::deque<std::string> admitted_;  // senders that gave the token, the latest last

  std::mutex mutex_;  // guards what follows
  std::map<uint32_t, double> pending_;
  std::set<uint32_t> fed_tokens_;  // since the feed last began receiving
  std::deque<Clock::time_point> recent_records_;
  std::optional<Clock::time_point> last_record_;
  uint64_t records_ = 0;
  uint64_t datagrams_ = 0;
  uint64_t refused_ = 0;
  std::optional<std::string> last_refusal_;

  std::thread thread_;
};

}  // namespace bench::server
