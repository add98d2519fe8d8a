// An HTTP client for the server's tests, over a plain socket to 127.0.0.1:
// whole requests as a browser sends them, and the bytes a hostile or slow
// client sends, with what came back however the server answered (or not).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Reply {
  int status = 0;  // 0: no answer at all
  nlohmann::json body;
  std::string content_type;
  Headers headers;
  std::string bytes;  // the body

  std::string header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }))
        return value;
    }
    return {};
  }
};

// A socket connected to 127.0.0.1:`port` from `from`; -1 when it cannot be.
// `receive_buffer` bytes, when given, bound what the socket takes in unread.
inline int connected_socket(int port, const std::string& from, int receive_buffer = 0) {
  const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0) return -1;
  if (receive_buffer > 0) ::setsockopt(connection, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  // The port is chosen at connect, for this server: chosen at bind, it may
  // be one whose last connection to it is still in TIME_WAIT.
  const int yes = 1;
  ::setsockopt(connection, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
  sockaddr_in source{.sin_family = AF_INET};
  inet_pton(AF_INET, from.c_str(), &source.sin_addr);
  sockaddr_in server{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  if (::bind(connection, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
      ::connect(connection, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    ::close(connection);
    return -1;
  }
  return connection;
}

class HttpConnection {
 public:
  // Connects to the port from `from` (any address of 127.0.0.0/8, which a
  // test uses to act as many clients), taking in at most `receive_buffer`
  // bytes unread when given.
  explicit HttpConnection(int port, const std::string& from = "127.0.0.1", int receive_buffer = 0) {
    socket_ = connected_socket(port, from, receive_buffer);
    connected_ = socket_ >= 0;
  }
  ~HttpConnection() {
    if (socket_ >= 0) ::close(socket_);
  }
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;
  HttpConnection(HttpConnection&& other) noexcept
      : socket_(std::exchange(other.socket_, -1)),
        connected_(other.connected_),
        ended_(other.ended_),
        reset_(other.reset_),
        received_(std::move(other.received_)) {}

  bool connected() const { return connected_; }
  // Whether the server has closed its side (or reset the connection).
  bool ended() const { return ended_; }
  bool reset() const { return reset_; }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }
  void half_close() { ::shutdown(socket_, SHUT_WR); }

  // Reads until `enough` says so of what has come, the server ends the
  // connection, or `seconds` pass; returns everything that came.
  std::string receive(const std::function<bool(const std::string&)>& enough, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ended_ && !enough(received_)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd waiting{socket_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[65536];
      const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
      if (got <= 0) {
        ended_ = true;
        reset_ = got < 0;
        break;
      }
      received_.append(chunk, static_cast<size_t>(got));
    }
    return received_;
  }
  // Takes the first `length` bytes received off what receive() keeps.
  void consume(size_t length) { received_.erase(0, length); }

 private:
  int socket_ = -1;
  bool connected_ = false;
  bool ended_ = false;
  bool reset_ = false;
  std::string received_;
};

// A request's bytes. Host is 127.0.0.1:<port> unless `headers` name one.
inline std::string request_bytes(int port, std::string_view method, const std::string& target,
                                 const Headers& headers = {}, const std::string& body = {},
                                 bool with_length = true) {
  std::string bytes = std::string(method) + " " + target + " HTTP/1.1\r\n";
  bool host = false;
  for (const auto& [name, value] : headers) {
    bytes += name + ": " + value + "\r\n";
    host = host || name == "Host";
  }
  if (!host) bytes += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  if (with_length && (!body.empty() || method == "POST")) bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return bytes + "\r\n" + body;
}

// The length of the first whole response in `bytes` (its head, and its body
// by Content-Length), or 0 when it is not all there yet.
inline size_t whole_response_length(const std::string& bytes) {
  const size_t head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string::npos) return 0;
  size_t length = 0;
  const std::string head = bytes.substr(0, head_end);
  for (size_t line = head.find("\r\n"); line != std::string::npos; line = head.find("\r\n", line + 2)) {
    const std::string field = head.substr(line + 2, head.find("\r\n", line + 2) - line - 2);
    if (field.size() > 15 && strncasecmp(field.c_str(), "content-length:", 15) == 0) length = std::stoul(field.substr(15));
  }
  return bytes.size() >= head_end + 4 + length ? head_end + 4 + length : 0;
}

// The first response in `bytes`; status 0 when there is none.
inline Reply parse_reply(const std::string& bytes) {
  Reply reply;
  const size_t length = whole_response_length(bytes);
  if (length == 0 || !bytes.starts_with("HTTP/1.")) return reply;
  const size_t head_end = bytes.find("\r\n\r\n");
  reply.status = std::stoi(bytes.substr(9, 3));
  const std::string head = bytes.substr(0, head_end);
  for (size_t line = head.find("\r\n"); line != std::string::npos; line = head.find("\r\n", line + 2)) {
    const std::string field = head.substr(line + 2, head.find("\r\n", line + 2) - line - 2);
    const size_t colon = field.find(':');
    if (colon == std::string::npos) continue;
    const size_t value = field.find_first_not_of(' ', colon + 1);
    reply.headers.emplace_back(field.substr(0, colon), value == std::string::npos ? "" : field.substr(value));
  }
  reply.bytes = bytes.substr(head_end + 4, length - head_end - 4);
  reply.content_type = reply.header("Content-Type");
  if (reply.content_type.starts_with("application/json"))
    reply.body = nlohmann::json::parse(reply.bytes, nullptr, false);
  return reply;
}

// One request on a connection of its own, and its answer; status 0 when
// none came within `seconds`.
inline Reply round_trip(int port, const std::string& request, double seconds = 60) {
  HttpConnection connection(port);
  if (!connection.connected()) return {};
  // A server may answer before it has read all (a body too large): the answer counts.
  connection.send(request);
  return parse_reply(connection.receive(
      [](const std::string& received) { return whole_response_length(received) != 0; }, seconds));
}

}  // namespace bench::testing
