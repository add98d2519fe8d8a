// The event streams: a connection that carries the latest news to its
// client, as fast as the client takes it, and the server telling them all.
#include <fmt/format.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <boost/asio/post.hpp>

#include "http/connection.h"

namespace bench::http {
namespace {

constexpr auto keep_alive_interval = std::chrono::seconds(5);
// The streams are told of news a few at a time, the requests and new
// connections served between them: for five hundred pages each news is five
// hundred writes, milliseconds of them.
constexpr size_t streams_told_at_once = 32;
// How soon a stream whose client was behind is looked at again.
constexpr auto look_again_interval = std::chrono::milliseconds(50);

Outgoing stream_bytes(std::string own, EventMessage message) {
  return {.own = std::move(own) + message.text, .shared = std::move(message.shared), .after = message.after};
}

}  // namespace

std::string event_stream_head(const HttpResponse& response) {
  std::string bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
  for (const auto& [name, value] : response.headers) bytes += fmt::format("{}: {}\r\n", name, value);
  // The stream ends when the connection does.
  return bytes + "Connection: close\r\n\r\n";
}

void Connection::send_news() {
  if (closed_ || !streaming_ || writing_ || behind_) return;
  int unsent = 0;
  if (::ioctl(socket_.native_handle(), SIOCOUTQNSD, &unsent) == 0 && unsent > 0) {
    behind_ = true;
    return server_.look_again(shared_from_this());
  }
  if (!server_.latest) return;
  EventMessage message = server_.latest->message_for(sent_);
  if (!message.empty()) write_stream(stream_bytes({}, std::move(message)));
}

void Connection::look_again() {
  behind_ = false;
  send_news();
}

void Connection::keep_alive(Clock::time_point now) {
  if (!streaming_) return;
  // Since the last news left: a client that takes nothing is let go.
  if ((writing_ || behind_) && now - write_started_ > server_.limits.stream_write_time) return close();
  if (!writing_ && !behind_ && now - write_started_ >= keep_alive_interval) write_stream({.own = still_here_message});
}

void Connection::become_stream(const HttpResponse& response) {
  streaming_ = true;
  server_.streaming.insert(shared_from_this());
  ++*server_.streams;
  const EventStreamStart& start = *response.event_stream;
  sent_ = start.position;
  if (start.current && start.current->sequence > (server_.latest ? server_.latest->sequence : 0))
    server_.latest = start.current;
  deadline_.cancel();
  EventMessage first = server_.latest ? server_.latest->message_for(sent_) : EventMessage{};
  write_stream(stream_bytes(event_stream_head(response), std::move(first)));
  watch_for_close();
}

void Connection::watch_for_close() {
  buffer_.consume(buffer_.size());
  socket_.async_read_some(buffer_.prepare(1024),
                          [self = shared_from_this()](beast::error_code, size_t) { self->close(); });
}

void Connection::write_stream(Outgoing message) {
  writing_ = true;
  write_started_ = Clock::now();
  write(std::move(message), [self = shared_from_this()] {
    self->writing_ = false;
    self->send_news();
  });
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

}  // namespace bench::http
