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
// datagram, and be heard from its address and port from then on.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "feed_reader.h"

namespace bench::server {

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
  };
  UdpFeed(const std::string& host, int port, Access access);
  ~UdpFeed();
  UdpFeed(const UdpFeed&) = delete;
  UdpFeed& operator=(const UdpFeed&) = delete;

  int port() const { return port_; }
  const std::string& address() const { return address_; }  // "127.0.0.1:5501"
  // The latest value of each token received since the last call.
  std::vector<flights::TokenValue> take();
  // {"address", "receiving", "records_per_second", "last_record_age", "records",
  //  "datagrams", "refused", "last_refusal", "tokens"}: docs/http-api.md.
  nlohmann::ordered_json status_json(Clock::time_point now = Clock::now());

 private:
  void listen();
  void take_datagram(std::string_view bytes, size_t size, const std::string& sender, Clock::time_point now);
  void refuse(std::string reason);

  std::string address_;
  int port_ = 0;
  int socket_ = -1;
  int stop_pipe_[2] = {-1, -1};
  Access access_;

  // The reading thread's own.
  flights::FeedReader reader_;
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
