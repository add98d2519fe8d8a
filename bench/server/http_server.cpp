#include "http_server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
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
#include <array>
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
// The streams are told of a frame a few at a time, the requests and new
// connections served between them: for five hundred pages a frame is five
// hundred writes, milliseconds of them.
constexpr size_t streams_told_at_once = 32;
// How soon a stream whose client was behind is looked at again.
constexpr auto look_again_interval = std::chrono::milliseconds(50);
// After an answer that leaves a request's body unread, what the client still
// sends is read and dropped for a moment before the connection closes:
// closed at once, the unread bytes would reset it and could lose the answer.
constexpr auto lingering_time = std::chrono::seconds(2);
constexpr int listen_backlog = 1024;
// Threads for the requests answered aside: two take long at once, and a third waits.
constexpr int answering_aside = 2;
// A body of this size or more is pinned while it is sent, against the server's limit.
constexpr size_t large_body = 1024 * 1024;

std::string reason_of(int status) {
  const auto reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(status)));
  const std::string text(reason.data(), reason.size());
  return text == "<unknown-status>" ? "" : text;
}

// An answer's head, saying its body's length (which a HEAD's answer says without the body).
std::string response_head(const HttpResponse& response, size_t body_size, bool keep_alive) {
  std::string bytes = fmt::format("HTTP/1.1 {} {}\r\n", response.status, reason_of(response.status));
  if (!response.content_type.empty()) bytes += fmt::format("Content-Type: {}\r\n", response.content_type);
  for (const auto& [name, value] : response.headers) bytes += fmt::format("{}: {}\r\n", name, value);
  if (!keep_alive) bytes += "Connection: close\r\n";
  bytes += fmt::format("Content-Length: {}\r\n\r\n", body_size);
  return bytes;
}

std::string event_stream_head(const HttpResponse& response) {
  std::string bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
  for (const auto& [name, value] : response.headers) bytes += fmt::format("{}: {}\r\n", name, value);
  // The stream ends when the connection does.
  return bytes + "Connection: close\r\n\r\n";
}

// What a write sends: bytes of the connection's own, then bytes it shares
// with others (a large body, a frame's state), held until they are sent.
struct Outgoing {
  std::string own;
  std::shared_ptr<const std::string> shared;
  std::string_view after;  // after the shared bytes: constant text

  std::array<asio::const_buffer, 3> buffers() const {
    return {asio::buffer(own), shared ? asio::buffer(*shared) : asio::const_buffer{}, asio::buffer(after)};
  }
};

Outgoing stream_bytes(std::string own, const EventMessage& message) {
  Outgoing outgoing{.own = std::move(own) + message.text};
  if (!message.state) return outgoing;
  outgoing.own += frame_event_head;
  outgoing.shared = message.state;
  outgoing.after = event_end;
  return outgoing;
}

// Whether the parser found the request malformed, rather than cut short.
bool malformed(beast::error_code error) {
  return error.category() == http::make_error_code(http::error::bad_target).category() &&
         error != http::error::end_of_stream && error != http::error::partial_message &&
         error != http::error::need_more;
}

// Whether the request's codings are chunked alone: the server undoes no other.
bool chunked_alone(const http::request_header<>& head) {
  size_t codings = 0;
  bool chunked = false;
  for (auto [field, end] = head.equal_range(http::field::transfer_encoding); field != end; ++field) {
    std::string_view list(field->value().data(), field->value().size());
    while (!list.empty()) {
      const size_t comma = list.find(',');
      std::string_view coding = list.substr(0, comma);
      list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      const size_t first = coding.find_first_not_of(" \t");
      if (first == std::string_view::npos) continue;  // an empty element of the list
      coding = coding.substr(first, coding.find_last_not_of(" \t") - first + 1);
      ++codings;
      chunked = beast::iequals(beast::string_view(coding.data(), coding.size()), "chunked");
    }
  }
  return codings == 1 && chunked;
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
  std::set<std::shared_ptr<Connection>> streaming;  // those of them that are event streams
  std::set<std::shared_ptr<Connection>> behind;     // streams whose client has yet to take the last frame
  std::vector<std::shared_ptr<Connection>> to_tell;  // streams yet to be told of the latest frame
  asio::steady_timer looking_again{io};
  size_t served = 0;
  std::map<asio::ip::address, size_t> served_from;
  FrameNews latest;
  // The large bodies being sent, by where they are held: how many
  // connections send each, and their bytes in all, each counted once.
  std::map<const std::string*, size_t> pinned;
  size_t pinned_bytes = 0;
  // Last, so that it goes first: a request answered aside finishes before the connections go.
  asio::thread_pool aside{answering_aside};

  void accept();
  void take(tcp::socket socket);
  void tell_streams();
  void tell_some_streams();
  void keep_streams_alive();
  void look_again(std::shared_ptr<Connection> stream);
  // False, and nothing pinned, when it would take the pinned bytes beyond their limit.
  bool pin(const std::string& body);
  void unpin(const std::string& body);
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

  // An event stream sends the latest frame once the client has taken the
  // last one: not merely once the kernel has, which would fill the
  // kernel's buffers, a frame at a time, for every client that reads
  // nothing (a megabyte each, and with a thousand such clients the whole
  // machine's TCP slows down for want of memory). A client behind is looked
  // at again, with the others behind, every moment.
  void send_news() {
    if (closed_ || !streaming_ || writing_ || behind_) return;
    int unsent = 0;
    if (::ioctl(socket_.native_handle(), SIOCOUTQNSD, &unsent) == 0 && unsent > 0) {
      behind_ = true;
      return server_.look_again(shared_from_this());
    }
    EventMessage message = event_message(sent_, server_.latest);
    if (!message.empty()) write_stream(stream_bytes({}, message));
  }

  void look_again() {
    behind_ = false;
    send_news();
  }

  void keep_alive(Clock::time_point now) {
    if (!streaming_) return;
    // Since the last frame left: a client that takes nothing is let go.
    if ((writing_ || behind_) && now - write_started_ > server_.limits.stream_write_time) return close();
    if (!writing_ && !behind_ && now - write_started_ >= keep_alive_interval) write_stream({.own = still_here_message});
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    deadline_.cancel();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    unpin();
    if (streaming_) {
      --*server_.streams;
      server_.streaming.erase(shared_from_this());
      server_.behind.erase(shared_from_this());
    }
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
    head_bytes_ = 0;
    head_only_ = false;
    arm_deadline(server_.limits.head_time);
    parse_head();
  }

  // The parser is given what has come, and the head's bytes are counted
  // here, every one of them: the parser's own limit counts only the bytes
  // it has not yet taken, and a head of many short lines is taken a line at
  // a time. What is read is no more than the limit leaves room for.
  void parse_head() {
    if (buffer_.size() > 0) {
      beast::error_code error;
      const size_t taken = parser_->put(buffer_.data(), error);
      buffer_.consume(taken);
      head_bytes_ += taken;
      if (error && error != http::error::need_more) return head_read(error);
      if (!error && parser_->is_header_done()) return head_read({});
    }
    const size_t held = head_bytes_ + buffer_.size();
    if (held > server_.limits.largest_head) return head_read(http::error::header_limit);
    socket_.async_read_some(buffer_.prepare(server_.limits.largest_head + 1 - held),
                            [self = shared_from_this()](beast::error_code error, size_t got) {
                              if (self->closed_) return;
                              self->buffer_.commit(got);
                              if (!error) return self->parse_head();
                              if (error == asio::error::eof) return self->head_read(http::error::end_of_stream);
                              self->head_read(error);
                            });
  }

  void head_read(beast::error_code error) {
    if (closed_) return;
    if (error) {
      const bool started = head_bytes_ > 0 || buffer_.size() > 0;
      if (timed_out(error) && started)
        return answer_and_linger(error_response(408, "the request's head took too long"));
      if (error == http::error::header_limit)
        return answer_and_linger(
            error_response(431, fmt::format("the request's head is over {} bytes", server_.limits.largest_head)));
      if (malformed(error))
        return answer_and_linger(error_response(400, fmt::format("the request is malformed: {}", error.message())));
      return close();  // the client went, or never said anything
    }
    const auto& head = parser_->get();
    head_only_ = head.method() == http::verb::head;
    const std::string_view target(head.target().data(), head.target().size());
    if (target.size() > server_.limits.largest_target)
      return answer_and_linger(
          error_response(414, fmt::format("the request's target is over {} bytes", server_.limits.largest_target)));
    auto split = target.starts_with('/') ? split_target(target) : std::nullopt;
    if (!split) return answer_and_linger(error_response(400, "the request's target is not a path with a query"));
    request_ = HttpRequest{.method = head_only_ ? "GET" : std::string(head.method_string()),
                           .path = std::move(split->first),
                           .query = std::move(split->second)};
    size_t hosts = 0;
    for (const auto& field : head) {
      request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
      if (field.name() == http::field::host) ++hosts;
    }
    if (hosts > 1) return answer_and_linger(error_response(400, "the request has more than one Host header"));
    if (head.find(http::field::transfer_encoding) != head.end() && !chunked_alone(head))
      return answer_and_linger(
          error_response(400, "the request's Transfer-Encoding is not chunked alone: send the body chunked or with a "
                              "Content-Length, with no other coding"));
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
                         if (malformed(error))
                           return self->answer_and_linger(
                               error_response(400, fmt::format("the request's body is malformed: {}", error.message())));
                         if (error) return self->close();
                         self->answer();
                       });
    };
    const auto expect = head.find(http::field::expect);
    if (expect == head.end() || !beast::iequals(expect->value(), "100-continue")) return read_body();
    write({.own = "HTTP/1.1 100 Continue\r\n\r\n"}, [self = shared_from_this(), read_body] { read_body(); });
  }

  // The next request is read once this one is answered: pipelined answers keep their order.
  void answer() {
    request_.body = std::move(parser_->get().body());
    const bool keep_alive = parser_->get().keep_alive();
    if (!aside_) return send(answered(server_.handlers, std::exchange(request_, {})), keep_alive);
    deadline_.cancel();  // the answer takes what it takes; the client waits
    asio::post(server_.aside, [self = shared_from_this(), request = std::exchange(request_, {}), keep_alive] {
      HttpResponse response = answered(self->server_.handlers, request);
      asio::post(self->socket_.get_executor(), [self, response = std::move(response), keep_alive]() mutable {
        if (!self->closed_) self->send(std::move(response), keep_alive);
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

  void send(HttpResponse response, bool keep_alive) {
    const auto then = [self = shared_from_this(), keep_alive] {
      if (!keep_alive) return self->close();
      self->read_head();  // a pipelined request may be in the buffer already
    };
    if (response.event_stream) {
      if (!head_only_) return become_stream(response);
      return write({.own = event_stream_head(response)}, [self = shared_from_this()] { self->close(); });
    }
    auto body = response.shared_body ? std::move(response.shared_body)
                                     : std::make_shared<const std::string>(std::move(response.body));
    // A head alone is timed too: one answered aside has no deadline left.
    arm_deadline(server_.limits.body_time);
    if (head_only_) return write({.own = response_head(response, body->size(), keep_alive)}, then);
    if (body->size() >= large_body) {
      if (!server_.pin(*body)) return refuse_as_pinned(body->size());
      pinned_ = body;
    }
    Outgoing outgoing{.own = response_head(response, body->size(), keep_alive), .shared = std::move(body)};
    write(std::move(outgoing), [self = shared_from_this(), then] {
      self->unpin();
      then();
    });
  }

  void refuse_as_pinned(size_t size) {
    HttpResponse busy = error_response(
        503, fmt::format("the server is busy: it is sending {} MiB of large answers already, and takes at most {} "
                         "MiB of them at once, each counted once however many clients take it; this one is {} MiB; "
                         "try again in a second",
                         server_.pinned_bytes >> 20, server_.limits.largest_pinned >> 20, size >> 20));
    busy.headers.emplace_back("Retry-After", "1");
    answer_and_linger(busy);
  }

  void unpin() {
    if (pinned_) server_.unpin(*std::exchange(pinned_, nullptr));
  }

  // Writes what is given, then goes on with `then`; closes on an error.
  void write(Outgoing outgoing, std::function<void()> then) {
    outgoing_ = std::move(outgoing);
    asio::async_write(socket_, outgoing_.buffers(),
                      [self = shared_from_this(), then = std::move(then)](beast::error_code error, size_t) {
                        if (self->closed_) return;
                        if (error) return self->close();
                        then();
                      });
  }

  // Answers, then reads and drops what the client still sends for a moment.
  void answer_and_linger(const HttpResponse& response) {
    // However much the client still sends, and however slowly: the time is for all of it.
    arm_deadline(lingering_time);
    Outgoing outgoing{.own = response_head(response, response.body.size(), false)};
    if (!head_only_) outgoing.own += response.body;
    write(std::move(outgoing), [self = shared_from_this()] {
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
    server_.streaming.insert(shared_from_this());
    ++*server_.streams;
    sent_.panel_generation = response.event_stream->panel_generation;
    if (response.event_stream->current.frame > server_.latest.frame) server_.latest = response.event_stream->current;
    deadline_.cancel();
    write_stream(stream_bytes(event_stream_head(response), event_message(sent_, server_.latest)));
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

  void write_stream(Outgoing message) {
    writing_ = true;
    write_started_ = Clock::now();
    write(std::move(message), [self = shared_from_this()] {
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
  size_t head_bytes_ = 0;  // of the request's head, taken by the parser
  bool head_only_ = false;  // a HEAD request: its answer's head is sent, not its body
  HttpRequest request_;
  bool aside_ = false;  // the request is answered on a thread aside
  Outgoing outgoing_;
  std::shared_ptr<const std::string> pinned_;  // the large body being sent, counted in the server's pinned bytes
  bool closed_ = false;
  bool streaming_ = false;
  bool writing_ = false;
  bool behind_ = false;  // the kernel held bytes of the stream unsent, when last looked at
  Clock::time_point write_started_ = Clock::now();  // of the latest frame, or comment, written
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

bool HttpServer::State::pin(const std::string& body) {
  const auto held = pinned.find(&body);
  if (held != pinned.end()) {
    ++held->second;
    return true;
  }
  if (pinned_bytes + body.size() > limits.largest_pinned) return false;
  pinned.emplace(&body, 1);
  pinned_bytes += body.size();
  return true;
}

void HttpServer::State::unpin(const std::string& body) {
  const auto held = pinned.find(&body);
  if (held == pinned.end() || --held->second > 0) return;
  pinned.erase(held);
  pinned_bytes -= body.size();
}

void HttpServer::State::tell_streams() {
  const bool telling = !to_tell.empty();
  to_tell.assign(streaming.begin(), streaming.end());
  if (!telling) tell_some_streams();
}

void HttpServer::State::tell_some_streams() {
  for (size_t told = 0; told < streams_told_at_once && !to_tell.empty(); ++told) {
    to_tell.back()->send_news();
    to_tell.pop_back();
  }
  if (!to_tell.empty()) asio::post(io, [this] { tell_some_streams(); });
}

void HttpServer::State::look_again(std::shared_ptr<Connection> stream) {
  const bool waiting = !behind.empty();
  behind.insert(std::move(stream));
  if (waiting) return;
  looking_again.expires_after(look_again_interval);
  looking_again.async_wait([this](beast::error_code error) {
    if (error) return;
    const std::set<std::shared_ptr<Connection>> all = std::exchange(behind, {});
    for (const auto& connection : all) connection->look_again();
  });
}

void HttpServer::State::keep_streams_alive() {
  keep_alive.expires_after(keep_alive_interval);
  keep_alive.async_wait([this](beast::error_code error) {
    if (error) return;
    const auto now = Clock::now();
    const std::vector<std::shared_ptr<Connection>> all(streaming.begin(), streaming.end());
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
