#include "http_server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <map>
#include <optional>
#include <set>

#include "port_holder.h"

namespace bench::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto keep_alive_interval = std::chrono::seconds(5);
// After an answer that leaves a request's body unread, what the client still
// sends is read and dropped for a moment before the connection closes:
// closed at once, the unread bytes would reset it and could lose the answer.
constexpr auto lingering_time = std::chrono::seconds(2);
constexpr int listen_backlog = 1024;
// Threads for the requests answered aside: two take long at once, and a third waits.
constexpr int answering_aside = 2;

std::string reason_of(int status) {
  const auto reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(status)));
  const std::string text(reason.data(), reason.size());
  return text == "<unknown-status>" ? "" : text;
}

std::string response_bytes(const HttpResponse& response, bool keep_alive) {
  std::string bytes = fmt::format("HTTP/1.1 {} {}\r\n", response.status, reason_of(response.status));
  if (!response.content_type.empty()) bytes += fmt::format("Content-Type: {}\r\n", response.content_type);
  for (const auto& [name, value] : response.headers) bytes += fmt::format("{}: {}\r\n", name, value);
  if (!keep_alive) bytes += "Connection: close\r\n";
  bytes += fmt::format("Content-Length: {}\r\n\r\n", response.body.size());
  bytes += response.body;
  return bytes;
}

std::string event_stream_head(const HttpResponse& response) {
  std::string bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
  for (const auto& [name, value] : response.headers) bytes += fmt::format("{}: {}\r\n", name, value);
  // The stream ends when the connection does.
  return bytes + "Connection: close\r\n\r\n";
}

// Room for as many connections as the limits allow, with the workers' and
// the panel's own files beside them.
void allow_many_files() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

class Connection;

}  // namespace

struct HttpServer::State {
  HttpLimits limits;
  HttpHandlers handlers;
  std::shared_ptr<std::atomic<size_t>> streams;
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer keep_alive{io};
  asio::steady_timer accept_pause{io};
  std::set<std::shared_ptr<Connection>> open;  // every connection, served or refused
  size_t served = 0;
  std::map<asio::ip::address, size_t> served_from;
  FrameNews latest;
  // Last, so that it goes first: a request answered aside finishes before the connections go.
  asio::thread_pool aside{answering_aside};

  void accept();
  void take(tcp::socket socket);
  void tell_streams();
  void keep_streams_alive();
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(HttpServer::State& server, tcp::socket socket, asio::ip::address address, bool counted)
      : server_(server), socket_(std::move(socket)), deadline_(socket_.get_executor()), address_(address), counted_(counted) {}

  void start() { read_head(); }

  // Beyond the limits: told so at once, and closed.
  void refuse_as_busy() {
    const std::string error = fmt::format(
        "the server is busy: it takes {} connections at once, {} from one address; try again in a second",
        server_.limits.connections, server_.limits.connections_per_address);
    HttpResponse busy = error_response(503, error);
    busy.headers.emplace_back("Retry-After", "1");
    answer_and_linger(busy);
  }

  // An event stream sends the latest frame when it has sent the last one.
  void send_news() {
    if (!streaming_ || writing_) return;
    std::string message = event_message(sent_, server_.latest);
    if (!message.empty()) write_stream(std::move(message));
  }

  void keep_alive(Clock::time_point now) {
    if (!streaming_) return;
    if (writing_ && now - write_started_ > server_.limits.stream_write_time) return close();
    if (!writing_ && now - write_started_ >= keep_alive_interval) write_stream(still_here_message);
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    deadline_.cancel();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    if (streaming_) --*server_.streams;
    if (counted_) {
      --server_.served;
      if (--server_.served_from[address_] == 0) server_.served_from.erase(address_);
    }
    server_.open.erase(shared_from_this());
  }

 private:
  // What is under way on the connection ends with operation_aborted when
  // `time` has passed, and timed_out_ says why.
  void arm_deadline(std::chrono::milliseconds time) {
    timed_out_ = false;
    deadline_.expires_after(time);
    // A wait that ended just before it was set again is not this one.
    deadline_.async_wait([self = shared_from_this(), armed = ++armings_](beast::error_code error) {
      if (error || self->closed_ || armed != self->armings_) return;
      self->timed_out_ = true;
      beast::error_code ignored;
      self->socket_.cancel(ignored);
    });
  }
  bool timed_out(beast::error_code error) const { return error == asio::error::operation_aborted && timed_out_; }

  void read_head() {
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(server_.limits.largest_head));
    // The route's limit is known only once the head is read.
    parser_->body_limit(std::numeric_limits<uint64_t>::max());
    arm_deadline(server_.limits.head_time);
    http::async_read_header(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, size_t) {
      self->head_read(error);
    });
  }

  void head_read(beast::error_code error) {
    if (closed_) return;
    if (error) {
      const bool started = buffer_.size() > 0 || parser_->got_some();
      if (timed_out(error) && started)
        return answer_and_linger(error_response(408, "the request's head took too long"));
      if (error == http::error::header_limit)
        return answer_and_linger(
            error_response(431, fmt::format("the request's head is over {} bytes", server_.limits.largest_head)));
      const bool malformed = error.category() == http::make_error_code(http::error::bad_target).category() &&
                             error != http::error::end_of_stream && error != http::error::partial_message;
      if (malformed)
        return answer_and_linger(error_response(400, fmt::format("the request is malformed: {}", error.message())));
      return close();  // the client went, or never said anything
    }
    const auto& head = parser_->get();
    const std::string_view target(head.target().data(), head.target().size());
    if (target.size() > server_.limits.largest_target)
      return answer_and_linger(
          error_response(414, fmt::format("the request's target is over {} bytes", server_.limits.largest_target)));
    auto split = target.starts_with('/') ? split_target(target) : std::nullopt;
    if (!split) return answer_and_linger(error_response(400, "the request's target is not a path with a query"));
    request_ = HttpRequest{.method = std::string(head.method_string()),
                           .path = std::move(split->first),
                           .query = std::move(split->second)};
    size_t hosts = 0;
    for (const auto& field : head) {
      request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
      if (field.name() == http::field::host) ++hosts;
    }
    if (hosts > 1) return answer_and_linger(error_response(400, "the request has more than one Host header"));
    if (head.find(http::field::transfer_encoding) != head.end() && !parser_->chunked())
      return answer_and_linger(
          error_response(400, "the request's Transfer-Encoding is not chunked: send the body chunked or with a "
                              "Content-Length"));
    Admission admission = server_.handlers.admit(request_);
    if (admission.refusal) return answer_and_linger(*admission.refusal);
    const auto declared = parser_->content_length();
    const auto too_large =
        error_response(413, fmt::format("the body is larger than {} bytes", admission.largest_body));
    if (declared && *declared > admission.largest_body) return answer_and_linger(too_large);
    aside_ = admission.aside;
    if (parser_->is_done()) return answer();
    parser_->body_limit(admission.largest_body);
    const auto read_body = [self = shared_from_this(), too_large] {
      self->arm_deadline(self->server_.limits.body_time);
      http::async_read(self->socket_, self->buffer_, *self->parser_,
                       [self, too_large](beast::error_code error, size_t) {
                         if (self->closed_) return;
                         if (error == http::error::body_limit) return self->answer_and_linger(too_large);
                         if (self->timed_out(error))
                           return self->answer_and_linger(error_response(408, "the request's body took too long"));
                         if (error) return self->close();
                         self->answer();
                       });
    };
    const auto expect = head.find(http::field::expect);
    if (expect == head.end() || !beast::iequals(expect->value(), "100-continue")) return read_body();
    outgoing_ = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(socket_, asio::buffer(outgoing_), [self = shared_from_this(), read_body](beast::error_code error, size_t) {
      if (self->closed_) return;
      if (error) return self->close();
      read_body();
    });
  }

  // The next request is read once this one is answered: pipelined answers keep their order.
  void answer() {
    request_.body = std::move(parser_->get().body());
    const bool keep_alive = parser_->get().keep_alive();
    if (!aside_) return send(answered(server_.handlers, std::exchange(request_, {})), keep_alive);
    deadline_.cancel();  // the answer takes what it takes; the client waits
    asio::post(server_.aside, [self = shared_from_this(), request = std::exchange(request_, {}), keep_alive] {
      HttpResponse response = answered(self->server_.handlers, request);
      asio::post(self->socket_.get_executor(), [self, response = std::move(response), keep_alive] {
        if (!self->closed_) self->send(response, keep_alive);
      });
    });
  }

  static HttpResponse answered(const HttpHandlers& handlers, const HttpRequest& request) {
    try {
      return handlers.answer(request);
    } catch (const std::exception& error) {
      return error_response(500, error.what());
    }
  }

  void send(const HttpResponse& response, bool keep_alive) {
    if (response.event_stream) return become_stream(response);
    outgoing_ = response_bytes(response, keep_alive);
    arm_deadline(server_.limits.body_time);
    asio::async_write(socket_, asio::buffer(outgoing_), [self = shared_from_this(), keep_alive](beast::error_code error, size_t) {
      if (self->closed_) return;
      if (error || !keep_alive) return self->close();
      self->read_head();  // a pipelined request may be in the buffer already
    });
  }

  // Answers, then reads and drops what the client still sends for a moment.
  void answer_and_linger(const HttpResponse& response) {
    outgoing_ = response_bytes(response, false);
    // However much the client still sends, and however slowly: the time is for all of it.
    arm_deadline(lingering_time);
    asio::async_write(socket_, asio::buffer(outgoing_), [self = shared_from_this()](beast::error_code error, size_t) {
      if (self->closed_) return;
      if (error) return self->close();
      beast::error_code ignored;
      self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
      self->drain();
    });
  }

  void drain() {
    buffer_.consume(buffer_.size());
    socket_.async_read_some(buffer_.prepare(64 * 1024), [self = shared_from_this()](beast::error_code error, size_t) {
      if (self->closed_) return;
      if (error) return self->close();
      self->drain();
    });
  }

  void become_stream(const HttpResponse& response) {
    streaming_ = true;
    ++*server_.streams;
    sent_.panel_generation = response.event_stream->panel_generation;
    if (response.event_stream->current.frame > server_.latest.frame) server_.latest = response.event_stream->current;
    deadline_.cancel();
    write_stream(event_stream_head(response) + event_message(sent_, server_.latest));
    watch_for_close();
  }

  // A stream's client sends nothing more: anything it does send, or its
  // leaving, ends the stream.
  void watch_for_close() {
    buffer_.consume(buffer_.size());
    socket_.async_read_some(buffer_.prepare(1024), [self = shared_from_this()](beast::error_code, size_t) {
      self->close();
    });
  }

  void write_stream(std::string message) {
    writing_ = true;
    write_started_ = Clock::now();
    outgoing_ = std::move(message);
    asio::async_write(socket_, asio::buffer(outgoing_), [self = shared_from_this()](beast::error_code error, size_t) {
      if (self->closed_) return;
      if (error) return self->close();
      self->writing_ = false;
      self->send_news();
    });
  }

  HttpServer::State& server_;
  tcp::socket socket_;
  asio::steady_timer deadline_;
  uint64_t armings_ = 0;
  bool timed_out_ = false;
  asio::ip::address address_;
  bool counted_;  // against the limits: refused connections are not
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpRequest request_;
  bool aside_ = false;  // the request is answered on a thread aside
  std::string outgoing_;
  bool closed_ = false;
  bool streaming_ = false;
  bool writing_ = false;
  Clock::time_point write_started_ = Clock::now();
  StreamPosition sent_;
};

}  // namespace

void HttpServer::State::accept() {
  acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (error) {
      // Out of descriptors, most likely: a moment for connections to end.
      accept_pause.expires_after(std::chrono::milliseconds(100));
      accept_pause.async_wait([this](beast::error_code waited) {
        if (!waited) accept();
      });
      return;
    }
    take(std::move(socket));
    accept();
  });
}

void HttpServer::State::take(tcp::socket socket) {
  // The workers are no one's to write to but the server.
  ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
  beast::error_code error;
  socket.set_option(tcp::no_delay(true), error);
  const tcp::endpoint peer = socket.remote_endpoint(error);
  if (error) return;
  const asio::ip::address address = peer.address();
  const auto from_there = served_from.find(address);
  const bool room = served < limits.connections &&
                    (from_there == served_from.end() || from_there->second < limits.connections_per_address);
  // Those refused take no more than those served, or are closed unanswered.
  if (!room && open.size() >= 2 * limits.connections) return;
  auto connection = std::make_shared<Connection>(*this, std::move(socket), address, room);
  open.insert(connection);
  if (!room) return connection->refuse_as_busy();
  ++served;
  ++served_from[address];
  connection->start();
}

void HttpServer::State::tell_streams() {
  const std::vector<std::shared_ptr<Connection>> all(open.begin(), open.end());
  for (const auto& connection : all) connection->send_news();
}

void HttpServer::State::keep_streams_alive() {
  keep_alive.expires_after(keep_alive_interval);
  keep_alive.async_wait([this](beast::error_code error) {
    if (error) return;
    const auto now = Clock::now();
    const std::vector<std::shared_ptr<Connection>> all(open.begin(), open.end());
    for (const auto& connection : all) connection->keep_alive(now);
    keep_streams_alive();
  });
}

HttpServer::HttpServer(const std::string& host, int port, HttpLimits limits, HttpHandlers handlers)
    : streams_(std::make_shared<std::atomic<size_t>>(0)), state_(std::make_unique<State>()) {
  state_->limits = limits;
  state_->handlers = std::move(handlers);
  state_->streams = streams_;
  allow_many_files();
  const auto cannot = [&](const std::string& why) {
    return std::runtime_error(fmt::format("serve: cannot listen on {} port {}: {}", host, port, why));
  };
  beast::error_code error;
  tcp::resolver resolver(state_->io);
  const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, error);
  if (error || found.empty()) throw cannot(error ? error.message() : "the address cannot be used");
  const tcp::endpoint endpoint = found.begin()->endpoint();
  tcp::acceptor& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), error);
  // Not SO_REUSEPORT, which lets a second server share the port and take
  // half its requests: a port another program holds is refused.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (error == asio::error::address_in_use) {
    const std::optional<std::string> holder = port_holder(port);
    throw cannot(fmt::format("the port is taken ({} listens on it); --port 0 takes any free port",
                             holder ? *holder : "another program"));
  }
  if (error == asio::error::access_denied) {
    throw cannot(fmt::format("{}; ports below 1024 need the administrator's rights, --port 0 takes any free port",
                             error.message()));
  }
  if (!error) acceptor.listen(listen_backlog, error);
  if (error) throw cannot(error.message());
  ::fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
  state_->accept();
  state_->keep_streams_alive();
}

// The connections go with the state's io_context, whose pending handlers hold
// them; a connection's destructor touches nothing of the state.
HttpServer::~HttpServer() = default;

int HttpServer::port() const {
  beast::error_code error;
  return state_->acceptor.local_endpoint(error).port();
}

void HttpServer::run() {
  state_->io.run();
}

void HttpServer::stop() {
  state_->io.stop();
}

void HttpServer::publish(FrameNews news) {
  asio::post(state_->io, [state = state_.get(), news = std::move(news)] {
    state->latest = news;
    state->tell_streams();
  });
}

}  // namespace bench::server
