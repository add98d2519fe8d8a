// Many clients of a server at once, from one thread, as a load test and its
// benchmark run them: pages following the event stream, API requests at a
// steady rate (each on a connection of its own, as a burst of fetches
// makes them), pages that open the stream and never read it (a tab asleep),
// and clients that send their request's head a byte a second.
// The clients come from several addresses of 127.0.0.0/8, as many machines'
// would, so that the limit per address holds each of them.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "../http/http_client.h"

namespace bench::testing {

struct LoadPlan {
  int port = 0;
  std::string token;  // sent in each request's query when not empty
  int streams = 0;
  int sleeping_streams = 0;  // open the stream, then never read a byte
  double requests_per_second = 0;  // GET /api/state
  int slow_heads = 0;
  double seconds = 10;
  int clients_per_address = 100;
  // After the load, how long the requests still under way may take: they
  // are waited for, however slow the machine, not counted unanswered.
  double drain_seconds = 300;
};

struct LoadFigures {
  int streams_served = 0;        // answered 200, and sent frames
  int streams_without_frames = 0;
  int sleeping_streams_held = 0;  // still open when the load ends
  int requests = 0;
  int requests_answered = 0;  // 200
  std::vector<double> request_ms;
  int slow_heads_held = 0;  // still open, unanswered, when the load ends
  int busy = 0;             // answered 503, any kind
  int other_answers = 0;    // any other status
  int resets = 0;           // connections reset or refused
  int unanswered = 0;       // requests still waiting once the load has been drained
  double frames_per_second = 0;

  double request_percentile(double share) const {
    if (request_ms.empty()) return 0;
    std::vector<double> sorted = request_ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(share * static_cast<double>(sorted.size())))];
  }
};

class LoadClients {
 public:
  explicit LoadClients(LoadPlan plan) : plan_(std::move(plan)) {}

  LoadFigures run() {
    using Clock = std::chrono::steady_clock;
    const uint64_t first_frame = frame_now();
    const auto start = Clock::now();
    for (int i = 0; i < plan_.streams; ++i) open(Kind::stream, "/api/events");
    for (int i = 0; i < plan_.sleeping_streams; ++i) open(Kind::sleeping, "/api/events");
    for (int i = 0; i < plan_.slow_heads; ++i) open(Kind::slow, "/api/state");
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan_.seconds));
    auto next_request = plan_.requests_per_second > 0 ? start : end;
    auto next_byte = start;
    const auto request_period = std::chrono::duration<double>(
        plan_.requests_per_second > 0 ? 1.0 / plan_.requests_per_second : plan_.seconds + 1);
    while (Clock::now() < end) {
      const auto now = Clock::now();
      while (next_request <= now) {
        open(Kind::request, "/api/state");
        ++figures_.requests;
        next_request += std::chrono::duration_cast<Clock::duration>(request_period);
      }
      if (next_byte <= now) {
        for (Client& client : clients_) {
          if (client.kind == Kind::slow && client.fd >= 0 && client.sent < client.out.size()) send_some(client, 1);
        }
        next_byte = now + std::chrono::seconds(1);
      }
      wait_and_read(std::min({next_request, next_byte, end}));
    }
    for (const Client& client : clients_) {
      if (client.kind == Kind::slow && client.fd >= 0 && client.status == 0) ++figures_.slow_heads_held;
      if (client.kind == Kind::sleeping && client.fd >= 0) ++figures_.sleeping_streams_held;
    }
    const auto drained = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(plan_.drain_seconds));
    while (Clock::now() < drained && std::ranges::any_of(clients_, [](const Client& client) {
             return client.kind == Kind::request && client.fd >= 0;
           }))
      wait_and_read(std::min(drained, Clock::now() + std::chrono::milliseconds(100)));
    figures_.frames_per_second = static_cast<double>(frame_now() - first_frame) /
                                 std::chrono::duration<double>(Clock::now() - start).count();
    for (Client& client : clients_) {
      if (client.fd < 0) continue;
      if (client.kind == Kind::stream) {
        if (client.status == 200 && client.frames > 0) ++figures_.streams_served;
        else if (client.status == 200 || client.status == 0) ++figures_.streams_without_frames;
      } else if (client.kind == Kind::request) {
        ++figures_.unanswered;
      }
      ::close(client.fd);
    }
    return figures_;
  }

 private:
  enum class Kind { stream, request, slow, sleeping };
  struct Client {
    Kind kind;
    int fd = -1;
    std::string out;
    size_t sent = 0;
    std::string head;  // what came, up to the end of the response's head
    std::string tail;  // the last bytes of the stream, to find events across reads
    int status = 0;
    int frames = 0;
    std::chrono::steady_clock::time_point started;
  };

  uint64_t frame_now() const {
    const Reply state = round_trip(plan_.port, request_bytes(plan_.port, "GET", with_token("/api/state")));
    return state.status == 200 ? state.body["frame"].get<uint64_t>() : 0;
  }

  std::string with_token(const std::string& path) const {
    return plan_.token.empty() ? path : path + "?token=" + plan_.token;
  }

  void open(Kind kind, const std::string& path) {
    Client client{.kind = kind, .started = std::chrono::steady_clock::now()};
    client.out = request_bytes(plan_.port, "GET", with_token(path), {{"Connection", kind == Kind::stream || kind == Kind::sleeping ? "keep-alive" : "close"}});
    const int index = next_address_++;
    // Requests come from 127.0.0.1; pages and slow clients from 127.1.x.y, a
    // hundred to an address.
    const std::string from = kind == Kind::request ? "127.0.0.1"
                                                   : "127.1." + std::to_string(index / plan_.clients_per_address / 250) +
                                                         "." + std::to_string(1 + index / plan_.clients_per_address % 250);
    // A sleeping page's socket takes little, so that what it leaves unread stays with the server.
    client.fd = connected_socket(plan_.port, from, kind == Kind::sleeping ? 4096 : 0);
    if (client.fd < 0) {
      ++figures_.resets;
      return;
    }
    ::fcntl(client.fd, F_SETFL, O_NONBLOCK);
    if (kind != Kind::slow) send_some(client, client.out.size());
    clients_.push_back(std::move(client));
  }

  void send_some(Client& client, size_t bytes) {
    const ssize_t sent = ::send(client.fd, client.out.data() + client.sent,
                                std::min(bytes, client.out.size() - client.sent), MSG_NOSIGNAL);
    if (sent > 0) client.sent += static_cast<size_t>(sent);
    else if (errno != EAGAIN) end(client, true);
  }

  void end(Client& client, bool reset) {
    if (reset) ++figures_.resets;
    ::close(client.fd);
    client.fd = -1;
  }

  void wait_and_read(std::chrono::steady_clock::time_point until) {
    std::vector<pollfd> waiting;
    std::vector<size_t> which;
    for (size_t i = 0; i < clients_.size(); ++i) {
      if (clients_[i].fd < 0 || clients_[i].kind == Kind::sleeping) continue;
      waiting.push_back({clients_[i].fd, POLLIN, 0});
      which.push_back(i);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (::poll(waiting.data(), waiting.size(), static_cast<int>(std::max<int64_t>(0, left.count()) + 1)) <= 0) return;
    for (size_t k = 0; k < waiting.size(); ++k) {
      if (waiting[k].revents) read_from(clients_[which[k]]);
    }
    std::erase_if(clients_, [](const Client& client) { return client.fd < 0; });
  }

  void read_from(Client& client) {
    char chunk[65536];
    const ssize_t got = ::recv(client.fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EAGAIN) return;
    if (got <= 0) {
      const bool reset = got < 0;
      // A request answered whole ends here: its answer is taken as it stands.
      if (!reset && client.kind == Kind::request) take_answer(client);
      else if (!reset && client.status == 0 && client.kind != Kind::request) ++figures_.other_answers;
      return end(client, reset);
    }
    const std::string_view data(chunk, static_cast<size_t>(got));
    if (client.status == 0 || client.kind == Kind::request) {
      client.head.append(data);
      if (client.status == 0 && client.head.size() >= 12 && client.head.starts_with("HTTP/1.1 ")) {
        client.status = std::stoi(client.head.substr(9, 3));
        if (client.status == 503) ++figures_.busy;
        else if (client.status != 200) ++figures_.other_answers;
      }
    }
    if (client.kind == Kind::stream) {
      std::string window = client.tail + std::string(data);
      for (size_t at = window.find("event: frame"); at != std::string::npos; at = window.find("event: frame", at + 1))
        ++client.frames;
      client.tail = window.substr(window.size() > 11 ? window.size() - 11 : 0);
    }
  }

  void take_answer(Client& client) {
    if (client.status == 200 && whole_response_length(client.head) != 0) {
      ++figures_.requests_answered;
      figures_.request_ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - client.started).count());
    }
  }

  LoadPlan plan_;
  LoadFigures figures_;
  std::vector<Client> clients_;
  int next_address_ = 0;
};

}  // namespace bench::testing
