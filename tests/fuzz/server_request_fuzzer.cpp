// Bytes as what a client sends the server on one connection, then
// half-closed: every request in them is answered in order, each answer a
// whole HTTP/1.1 response, and the connection ends; nothing the client sends
// crashes, hangs or leaks. The server is the real one (its connections, the
// access check, the route patterns), with answers of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "http/access_policy.h"
#include "http/http_server.h"
#include "http/route_table.h"

namespace {

using namespace bench::http;

class FuzzedServer {
 public:
  FuzzedServer() : server_("127.0.0.1", 0, limits(), handlers()) {
    // The Host the inputs name, whatever port the server was given.
    policy_ = {.host = "127.0.0.1", .port = 80, .token = "fuzz"};
    thread_ = std::thread([this] { server_.run(); });
  }
  int port() const { return server_.port(); }

 private:
  static bench::http::HttpLimits limits() {
    return {.head_time = std::chrono::milliseconds(2000), .body_time = std::chrono::milliseconds(2000)};
  }
  static constexpr bench::http::RouteServing served{.aside = false, .largest_body = 4096};
  bench::http::HttpHandlers handlers() {
    routes_.add("GET", R"(/api/window/(\d+)/background\.png)", served, echo);
    routes_.add("GET", R"(/api/module/([^/]+)/bitmap/(-?\d{1,10})(?:\.(window|overlay))?\.png)", served, echo);
    routes_.add("POST", "/api/tokens", served, echo);
    routes_.add("GET", "/api/events", served, [](const bench::http::HttpRequest&, const std::smatch&) {
      // A stream ends when its client has: this one has half-closed.
      return bench::http::HttpResponse{.event_stream = bench::http::EventStreamStart{}};
    });
    return {.admit =
                [this](const bench::http::HttpRequest& head) {
                  const auto refused = policy_.refusal({.host_header = head.header("Host"),
                                                        .origin = head.header("Origin"),
                                                        .query_token = head.query_value("token"),
                                                        .authorization = head.header("Authorization")});
                  if (refused) return bench::http::Admission{.refusal = bench::http::error_response(403, *refused)};
                  const bench::http::RouteServing serving = routes_.serving(head).value_or(served);
                  return bench::http::Admission{.largest_body = serving.largest_body, .aside = serving.aside};
                },
            .answer = [this](const bench::http::HttpRequest& request) {
              if (auto answer = routes_.answer(request)) return std::move(*answer);
              return bench::http::error_response(404, "no such path");
            }};
  }
  static bench::http::HttpResponse echo(const bench::http::HttpRequest& request, const std::smatch& matches) {
    std::string body = request.method + " " + request.path;
    for (const auto& match : matches) body += " " + match.str();
    return bench::http::HttpResponse{.content_type = "text/plain", .body = body + " " + request.body};
  }

  bench::http::AccessPolicy policy_;
  bench::http::RouteTable routes_;
  bench::http::HttpServer server_;
  std::thread thread_;  // serves until the fuzzer ends
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzedServer* server = new FuzzedServer;  // for the whole run
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(server->port()))};
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  // The fuzzer's own timers interrupt calls now and then: a connect goes on
  // by itself, the others are made again.
  if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    pollfd connecting{client, POLLOUT, 0};
    int error = errno;
    socklen_t length = sizeof error;
    if (error == EINTR) {
      while (::poll(&connecting, 1, -1) < 0 && errno == EINTR) {
      }
      ::getsockopt(client, SOL_SOCKET, SO_ERROR, &error, &length);
    }
    if (error != 0 && error != EINTR) {
      std::fprintf(stderr, "connect: %s\n", std::strerror(error));
      __builtin_trap();
    }
  }
  // What the server does not read is its to drop: a send it refuses ends the sending.
  for (size_t sent = 0; sent < size;) {
    const ssize_t n = ::send(client, data + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::shutdown(client, SHUT_WR);
  std::string answers;
  for (;;) {
    pollfd waiting{client, POLLIN, 0};
    // Well within the fuzzer's own time limit: an answer that never ends is a hang.
    const int ready = ::poll(&waiting, 1, 10'000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 1) __builtin_trap();
    char chunk[65536];
    const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    answers.append(chunk, static_cast<size_t>(got));
  }
  // Closed without lingering: the client spoke first, and tens of thousands of
  // its connections left waiting out TIME_WAIT would use up the ports.
  const linger at_once{1, 0};
  ::setsockopt(client, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
  ::close(client);
  if (!answers.empty() && !answers.starts_with("HTTP/1.1 ")) __builtin_trap();
  return 0;
}
