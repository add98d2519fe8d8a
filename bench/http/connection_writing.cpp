// A connection writes its answers, refuses what it cannot take, and ends.
#include <fmt/format.h>

#include <boost/asio/write.hpp>

#include "http/connection.h"

namespace bench::http {
namespace {

// After an answer that leaves a request's body unread, what the client still
// sends is read and dropped for a moment before the connection closes:
// closed at once, the unread bytes would reset it and could lose the answer.
constexpr auto lingering_time = std::chrono::seconds(2);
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

}  // namespace

void Connection::refuse_as_busy() {
  const std::string error =
      fmt::format("the server is busy: it takes {} connections at once, {} from one address; try again in a second",
                  server_.limits.connections, server_.limits.connections_per_address);
  HttpResponse busy = error_response(503, error);
  busy.headers.emplace_back("Retry-After", "1");
  answer_and_linger(busy);
}

void Connection::close() {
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

void Connection::send(HttpResponse response, bool keep_alive) {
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

void Connection::refuse_as_pinned(size_t size) {
  HttpResponse busy = error_response(
      503, fmt::format("the server is busy: it is sending {} MiB of large answers already, and takes at most {} "
                       "MiB of them at once, each counted once however many clients take it; this one is {} MiB; "
                       "try again in a second",
                       server_.pinned_bytes >> 20, server_.limits.largest_pinned >> 20, size >> 20));
  busy.headers.emplace_back("Retry-After", "1");
  answer_and_linger(busy);
}

void Connection::unpin() {
  if (pinned_) server_.unpin(*std::exchange(pinned_, nullptr));
}

void Connection::write(Outgoing outgoing, std::function<void()> then) {
  outgoing_ = std::move(outgoing);
  asio::async_write(socket_, outgoing_.buffers(),
                    [self = shared_from_this(), then = std::move(then)](beast::error_code error, size_t) {
                      if (self->closed_) return;
                      if (error) return self->close();
                      then();
                    });
}

void Connection::answer_and_linger(const HttpResponse& response) {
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

void Connection::drain() {
  buffer_.consume(buffer_.size());
  socket_.async_read_some(buffer_.prepare(64 * 1024), [self = shared_from_this()](beast::error_code error, size_t) {
    if (self->closed_) return;
    if (error) return self->close();
    self->drain();
  });
}

}  // namespace bench::http
