// The server's connections: HTTP/1.1 over TCP on one thread of its own,
// event-driven, so that a connection costs no thread however long it stays
// (an event stream, a slow client). Bounded whatever the clients do: a
// limit on connections in all and from one address (answered 503 with
// Retry-After, beyond them), on the time a request's head and body may take,
// on their sizes, and on the large answers held for clients that read them
// slowly or not at all; the routes are asked whether a request may go on as
// soon as its head is read, before its body is taken.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "http/event_stream.h"
#include "http/http_message.h"

namespace bench::http {

struct HttpLimits {
  size_t connections = 1024;             // open at once, in all
  size_t connections_per_address = 128;  // open at once, from one client address
  std::chrono::milliseconds head_time{10'000};  // from a request's first byte (or the connection's start) to its last header
  std::chrono::milliseconds body_time{60'000};  // for its body, and for its answer to leave
  std::chrono::milliseconds stream_write_time{30'000};  // for news to leave for a client that takes nothing
  size_t largest_head = 16 * 1024;       // request line and headers
  size_t largest_target = 2048;          // the path and query
  // The large bodies (a megabyte or more) being sent, in all: each counted
  // once however many clients it goes to; one more is answered 503.
  size_t largest_pinned = 64 * 1024 * 1024;
};

// What the routes say of a request whose head has been read.
struct Admission {
  std::optional<HttpResponse> refusal;  // answered at once, the body unread
  size_t largest_body = 0;
  // Answered on a thread aside, for a request that takes long (a module's
  // restart, a large download): the connections' thread serves the others meanwhile.
  bool aside = false;
};

// `admit` runs on the connections' thread; `answer` there too, or on one of
// the threads aside, at the same time as other answers.
struct HttpHandlers {
  std::function<Admission(const HttpRequest& head)> admit;
  std::function<HttpResponse(const HttpRequest& request)> answer;
};

class HttpServer {
 public:
  // Binds the address (port 0: any free one). Throws std::runtime_error
  // naming the address and why it cannot be had.
  HttpServer(const std::string& host, int port, HttpLimits limits, HttpHandlers handlers);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const;
  // Serves on the calling thread until stop().
  void run();
  // From any thread, also before run(): ends run() soon, dropping every connection.
  void stop();

  // From any thread: the latest news, for every event stream.
  void publish(std::shared_ptr<const StreamNews> news);
  // How many event streams are open.
  size_t streams() const { return streams_->load(); }

  struct State;  // what the connections share, in http_server.cpp

 private:
  std::shared_ptr<std::atomic<size_t>> streams_;
  std::unique_ptr<State> state_;
};

}  // namespace bench::http
