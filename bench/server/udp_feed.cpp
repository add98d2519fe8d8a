/*
 * Receives token values over UDP on one thread and hands them to whoever calls take(). The
 * constructor binds the socket, looks up the source's peer and starts the thread last. listen()
 * waits on the socket and a stop pipe and passes what arrives to take_datagram(), which checks it,
 * has the source read it and files the values under the mutex. take() and status_json() may come
 * from other threads and meet the reading thread only under that mutex.
 */
#include "server/udp_feed.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "http/access_policy.h"
#include "reports/run_report.h"
#include "server/token_keys.h"

namespace bench::server {
namespace {

// Senders that gave the token, remembered; the oldest is forgotten first.
constexpr size_t admitted_kept = 64;
// Arrivals kept for the rate: a flood counts as this many a second.
constexpr size_t recent_records_kept = 100000;

// The sender's address as text, an IPv4 address that came through an IPv6
// socket as its own, and its port.
std::pair<std::string, int> sender_of(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  } else {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  }
  std::string host = text;
  if (host.starts_with("::ffff:") && host.find('.') != std::string::npos) host.erase(0, 7);
  return {host, port};
}

// Every numeric address `host` names; throws naming it when it names none.
std::vector<std::string> numeric_addresses(const std::string& host) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found); error != 0)
    throw std::runtime_error(fmt::format("--feed: cannot find the address {}: {}", host, gai_strerror(error)));
  std::vector<std::string> addresses;
  for (const addrinfo* at = found; at; at = at->ai_next) {
    sockaddr_storage address{};
    std::memcpy(&address, at->ai_addr, at->ai_addrlen);
    // Written by sender_of, as an arriving sender's is, so that take_datagram can compare the two
    // as plain text.
    addresses.push_back(sender_of(address).first);
  }
  freeaddrinfo(found);
  return addresses;
}

// The peer's address, of the family the feed's socket is bound in.
std::pair<sockaddr_storage, socklen_t> peer_address(int socket_fd, const std::string& host, int port) {
  sockaddr_storage bound{};
  socklen_t bound_length = sizeof bound;
  getsockname(socket_fd, reinterpret_cast<sockaddr*>(&bound), &bound_length);
  addrinfo hints{};
  hints.ai_family = bound.ss_family;
  hints.ai_socktype = SOCK_DGRAM;
  // An IPv6 socket cannot send to a plain IPv4 address; a host that has only IPv4 is given here in
  // its mapped form.
  if (bound.ss_family == AF_INET6) hints.ai_flags = AI_V4MAPPED;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0)
    throw std::runtime_error(fmt::format("--feed: cannot find the address {}: {}", host, gai_strerror(error)));
  std::pair<sockaddr_storage, socklen_t> peer{};
  std::memcpy(&peer.first, found->ai_addr, found->ai_addrlen);
  peer.second = found->ai_addrlen;
  freeaddrinfo(found);
  return peer;
}

// The bench's own lines.
class LineSource : public FeedSource {
 public:
  timelines::FeedReading read(std::string_view datagram, std::string_view sender) override {
    return reader_.read(datagram, fmt::format("datagram from {}", sender));
  }
  bool carries_token() const override { return true; }
  void describe(nlohmann::ordered_json& status) const override { status["source"] = "lines"; }

 private:
  // Keeps the last header line between datagrams, so rows may come in later datagrams than the
  // header that names their columns.
  timelines::FeedReader reader_;
};

// How often a source that sends is asked what is due.
constexpr int sending_tick_ms = 100;

int bound_socket(const std::string& host, int port, int& bound_port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0)
    throw std::runtime_error(fmt::format("--feed: cannot listen on {}: {}", host, gai_strerror(error)));
  std::string why = "no address";
  int socket_fd = -1;
  for (const addrinfo* at = found; at && socket_fd < 0; at = at->ai_next) {
    socket_fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
    if (socket_fd >= 0 && bind(socket_fd, at->ai_addr, at->ai_addrlen) != 0) {
      // Taken before close, which may change errno.
      why = std::strerror(errno);
      close(socket_fd);
      socket_fd = -1;
    }
  }
  freeaddrinfo(found);
  if (socket_fd < 0)
    throw std::runtime_error(fmt::format("--feed: cannot listen on {} UDP port {}: {}", host, port, why));
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // Asked of the socket because port 0 lets the system choose, and the argument would then still
  // say 0.
  getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length);
  bound_port = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                             : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
  return socket_fd;
}

double seconds_between(UdpFeed::Clock::time_point from, UdpFeed::Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

UdpFeed::UdpFeed(const std::string& host, int port, Access access, std::unique_ptr<FeedSource> source)
    : access_(std::move(access)), source_(source ? std::move(source) : std::make_unique<LineSource>()) {
  // Looked up before the socket exists, so a throw here leaves nothing to close. Later failures
  // close the socket by hand, since a destructor does not run for an object whose constructor
  // threw.
  if (access_.only_from) only_from_ = numeric_addresses(*access_.only_from);
  socket_ = bound_socket(host, port, port_);
  if (const auto peer = source_->peer()) {
    try {
      peer_ = peer_address(socket_, peer->first, peer->second);
    } catch (...) {
      close(socket_);
      throw;
    }
  }
  address_ = fmt::format("{}:{}", host.find(':') != std::string::npos ? "[" + host + "]" : host, port_);
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    close(socket_);
    throw std::runtime_error("--feed: cannot make the feed's stop pipe");
  }
  // Started last: the thread uses the socket, pipe, peer and source without a lock, so all of them
  // must be set by now.
  thread_ = std::thread([this] { listen(); });
}

UdpFeed::~UdpFeed() {
  const char stop = 0;
  (void)!write(stop_pipe_[1], &stop, 1);
  // The reading thread is done with the source from here, so farewell() can run on this one. The
  // descriptors are closed after that, since the farewell goes out through the socket.
  thread_.join();
  send_to_peer(source_->farewell());
  for (int fd : {socket_, stop_pipe_[0], stop_pipe_[1]}) close(fd);
}

void UdpFeed::listen() {
  std::string buffer(largest_datagram + 1, '\0');
  pollfd waiting[2] = {{socket_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
  for (;;) {
    if (peer_) send_to_peer(source_->due(Clock::now(), peer_heard_));
    // With a peer the wait ends after 100 ms so that due() is asked again; without one it has no
    // time limit, and the stop byte is what wakes an idle feed.
    if (poll(waiting, 2, peer_ ? sending_tick_ms : -1) < 0 && errno != EINTR) return;
    // Looked at before the socket, so the feed ends even while datagrams keep coming.
    if (waiting[1].revents) return;
    if (!(waiting[0].revents & POLLIN)) continue;
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    // MSG_TRUNC: the datagram's whole size, however much of it fits.
    const ssize_t size = recvfrom(socket_, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&from), &length);
    if (size < 0) continue;
    // A 9000-byte datagram gives size 9000 but only 8193 bytes in the buffer. The view covers what
    // was stored, and the true size goes along for the limit check.
    const size_t kept = std::min(static_cast<size_t>(size), buffer.size());
    const auto [host, port] = sender_of(from);
    take_datagram(std::string_view(buffer.data(), kept), static_cast<size_t>(size), fmt::format("{} port {}", host, port),
                  host, Clock::now());
  }
}

void UdpFeed::send_to_peer(const std::vector<std::string>& datagrams) {
  // peer_ is read only inside the loop: a source without a peer must return no datagrams, as
  // FeedSource's defaults do.
  for (const std::string& datagram : datagrams) {
    // A peer that is not there yet is asked again when next due.
    (void)sendto(socket_, datagram.data(), datagram.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&peer_->first), peer_->second);
  }
}

void UdpFeed::take_datagram(std::string_view bytes, size_t size, const std::string& sender,
                            const std::string& sender_host, Clock::time_point now) {
  {
    // Counted before any check, so datagrams_ includes the refused ones. The lock is dropped again
    // at the end of this block because refuse() takes the same mutex, which is not recursive.
    std::lock_guard lock(mutex_);
    ++datagrams_;
  }
  if (size > largest_datagram)
    return refuse(fmt::format("datagram from {}: {} bytes, larger than the feed takes ({} bytes at most)", sender, size,
                              largest_datagram));
  if (!only_from_.empty() && std::ranges::find(only_from_, sender_host) == only_from_.end())
    return refuse(fmt::format("datagram from {}: not from {}, the only sender this feed hears", sender,
                              *access_.only_from));
  // A wrong token is refused even from an admitted sender. A missing or empty one is let through
  // only when in_every_datagram is false and this sender, address and port together, is still
  // among the admitted.
  if (access_.token && source_->carries_token()) {
    auto given = timelines::access_token_of(bytes);
    if (given && given->empty()) given.reset();  // the protocol file's, its property not set
    if (given && !http::same_secret(*given, *access_.token))
      return refuse(fmt::format("datagram from {}: the access token is wrong", sender));
    if (given && !access_.in_every_datagram) {
      // Moves a sender that gives the token again to the back, without a duplicate, so the one
      // dropped beyond 64 is the one that gave it longest ago.
      std::erase(admitted_, sender);
      admitted_.push_back(sender);
      if (admitted_.size() > admitted_kept) admitted_.pop_front();
    } else if (!given && (access_.in_every_datagram || std::ranges::find(admitted_, sender) == admitted_.end())) {
      return refuse(fmt::format(
          "datagram from {}: the access token is missing: begin {} datagram with token=TOKEN (a line of its own, or "
          "the first pair of the record), the token printed with the page's address",
          sender, access_.in_every_datagram ? "every" : "a"));
    }
  }
  // Read without the lock, so a long datagram does not hold up take(); the source's reading state
  // belongs to this thread.
  timelines::FeedReading reading = source_->read(bytes, sender);
  if (peer_ && !reading.records.empty()) peer_heard_ = now;
  std::lock_guard lock(mutex_);
  if (!reading.records.empty()) {
    // After more than 2 seconds without a record the feed counts as begun anew, and the tokens of
    // the earlier run leave the status. This must come before last_record_ is moved to now.
    if (!last_record_ || now - *last_record_ > quiet_limit) fed_tokens_.clear();
    last_record_ = now;
  }
  for (const auto& record : reading.records) {
    for (const timelines::TokenValue& value : record) {
      // A later record overwrites an earlier one: 90 and then 95 for one token before the next
      // take() gives only 95.
      pending_[value.token] = value.value;
      fed_tokens_.insert(value.token);
    }
    ++records_;
    recent_records_.push_back(now);
    if (recent_records_.size() > recent_records_kept) recent_records_.pop_front();
  }
  refused_ += reading.problems.size();
  if (!reading.problems.empty()) last_refusal_ = std::move(reading.problems.back());
}

void UdpFeed::refuse(std::string reason) {
  std::lock_guard lock(mutex_);
  ++refused_;
  last_refusal_ = std::move(reason);
}

std::vector<timelines::TokenValue> UdpFeed::take() {
  std::lock_guard lock(mutex_);
  std::vector<timelines::TokenValue> values;
  values.reserve(pending_.size());
  for (const auto& [token, value] : pending_) values.push_back({token, value});
  pending_.clear();
  return values;
}

nlohmann::ordered_json UdpFeed::status_json(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  while (!recent_records_.empty() && now - recent_records_.front() > std::chrono::seconds(1))
    recent_records_.pop_front();
  // Exactly 2 seconds still counts as receiving, in step with take_datagram, which starts a new
  // token set only beyond that.
  const bool receiving = last_record_ && now - *last_record_ <= quiet_limit;
  nlohmann::ordered_json tokens = nlohmann::ordered_json::array();
  if (receiving) {
    for (uint32_t token : fed_tokens_) tokens.push_back(token_key(token));
  }
  nlohmann::ordered_json status = {{"address", address_},
          {"receiving", receiving},
          {"records_per_second", recent_records_.size()},
          {"last_record_age", last_record_ ? reports::json_number(seconds_between(*last_record_, now)) : nullptr},
          {"records", records_},
          {"datagrams", datagrams_},
          {"refused", refused_},
          {"last_refusal", last_refusal_ ? nlohmann::ordered_json(*last_refusal_) : nullptr},
          {"tokens", std::move(tokens)}};
  source_->describe(status);
  return status;
}

}  // namespace bench::server
