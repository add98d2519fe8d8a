// A connection reads a request: its head, checked as it comes, the routes
// asked whether it may go on, then its body; and has it answered.
#include <fmt/format.h>

#include <boost/asio/post.hpp>
#include <boost/beast/http/read.hpp>

#include "http/connection.h"

namespace bench::http {
namespace {

// Whether the parser found the request malformed, rather than cut short.
bool malformed(beast::error_code error) {
  // Beast's parsing errors share one category, found here through one of its members. The three
  // left out mean that the bytes ended early, not that they were wrong.
  return error.category() == http::make_error_code(http::error::bad_target).category() &&
         error != http::error::end_of_stream && error != http::error::partial_message &&
         error != http::error::need_more;
}

// Whether the request's codings are chunked alone: the server undoes no other.
bool chunked_alone(const http::request_header<>& head) {
  // Codings are counted across all the Transfer-Encoding fields, since a sender may split the list
  // over several. "gzip, chunked" counts 2 and fails; ", chunked" skips the empty element, counts
  // 1 and passes.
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

}  // namespace

void Connection::arm_deadline(std::chrono::milliseconds time) {
  timed_out_ = false;
  deadline_.expires_after(time);
  // A wait that ended just before it was set again is not this one.
  deadline_.async_wait([self = shared_from_this(), armed = ++armings_](beast::error_code error) {
    // If the timer is armed a second time while the first wait's handler is already queued, that
    // handler arrives without an error but holds 1 where armings_ is 2, and so does nothing.
    if (error || self->closed_ || armed != self->armings_) return;
    self->timed_out_ = true;
    beast::error_code ignored;
    self->socket_.cancel(ignored);
  });
}

// Starts each request with a fresh parser but leaves buffer_ alone, as it may already hold the
// start of a pipelined request. The deadline is armed once for the whole head, so a client sending
// a byte at a time gains no extra time.
void Connection::read_head() {
  parser_.emplace();
  parser_->header_limit(static_cast<uint32_t>(server_.limits.largest_head));
  // The route's limit is known only once the head is read.
  parser_->body_limit(std::numeric_limits<uint64_t>::max());
  head_bytes_ = 0;
  head_only_ = false;
  arm_deadline(server_.limits.head_time);
  parse_head();
}

void Connection::parse_head() {
  if (buffer_.size() > 0) {
    beast::error_code error;
    // The parser takes only what it can use, so an unfinished line stays in the buffer and is
    // offered again with the bytes that follow. need_more is therefore no failure, just a reason
    // to read on.
    const size_t taken = parser_->put(buffer_.data(), error);
    buffer_.consume(taken);
    head_bytes_ += taken;
    if (error && error != http::error::need_more) return head_read(error);
    if (!error && parser_->is_header_done()) return head_read({});
  }
  const size_t held = head_bytes_ + buffer_.size();
  if (held > server_.limits.largest_head) return head_read(http::error::header_limit);
  // The extra byte lets an overlong head show itself, and keeps the read from having no room at
  // all. With a limit of 8192 and 8000 bytes held, at most 193 are read.
  socket_.async_read_some(buffer_.prepare(server_.limits.largest_head + 1 - held),
                          [self = shared_from_this()](beast::error_code error, size_t got) {
                            if (self->closed_) return;
                            self->buffer_.commit(got);
                            if (!error) return self->parse_head();
                            if (error == asio::error::eof) return self->head_read(http::error::end_of_stream);
                            self->head_read(error);
                          });
}

void Connection::head_read(beast::error_code error) {
  if (closed_) return;
  if (error) {
    // A kept-alive connection on which no further request has begun is closed without a word when
    // its time runs out; a 408 goes only to a client that had sent part of a head.
    const bool started = head_bytes_ > 0 || buffer_.size() > 0;
    if (timed_out(error) && started) return answer_and_linger(error_response(408, "the request's head took too long"));
    if (error == http::error::header_limit)
      return answer_and_linger(
          error_response(431, fmt::format("the request's head is over {} bytes", server_.limits.largest_head)));
    if (malformed(error))
      return answer_and_linger(error_response(400, fmt::format("the request is malformed: {}", error.message())));
    return close();  // the client went, or never said anything
  }
  const auto& head = parser_->get();
  // Set before the refusals below, so that their answers to a HEAD request leave out the body too.
  // The handlers see such a request as a GET.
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
  // Refused before the handlers are asked, so that they need not choose between two Hosts. A
  // request with none passes this test.
  if (hosts > 1) return answer_and_linger(error_response(400, "the request has more than one Host header"));
  if (head.find(http::field::transfer_encoding) != head.end() && !chunked_alone(head))
    return answer_and_linger(
        error_response(400,
                       "the request's Transfer-Encoding is not chunked alone: send the body chunked or with a "
                       "Content-Length, with no other coding"));
  // The handlers decide on the head alone: the request's body is still empty here, and their
  // answer sets how much of it will be read.
  Admission admission = server_.handlers.admit(request_);
  if (admission.refusal) return answer_and_linger(*admission.refusal);
  // A declared length is refused before any body is read. A chunked body declares none, so it is
  // held to the limit as it arrives, through body_limit and the error handled below.
  const auto declared = parser_->content_length();
  const auto too_large = error_response(413, fmt::format("the body is larger than {} bytes", admission.largest_body));
  if (declared && *declared > admission.largest_body) return answer_and_linger(too_large);
  aside_ = admission.aside;
  if (parser_->is_done()) return answer();
  parser_->body_limit(admission.largest_body);
  // The body gets a time of its own, counted from here and not from the start of the head. The
  // read first uses what the buffer already holds.
  const auto read_body = [self = shared_from_this(), too_large] {
    self->arm_deadline(self->server_.limits.body_time);
    http::async_read(self->socket_, self->buffer_, *self->parser_, [self, too_large](beast::error_code error, size_t) {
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
  // A client that expects 100-continue may hold its body back until told to go on. The refusals
  // above have all been made by now, so it can learn of one without sending the body.
  if (expect == head.end() || !beast::iequals(expect->value(), "100-continue")) return read_body();
  write({.own = "HTTP/1.1 100 Continue\r\n\r\n"}, [self = shared_from_this(), read_body] { read_body(); });
}

void Connection::answer() {
  request_.body = std::move(parser_->get().body());
  // Read now and carried along by value, because the next read_head replaces the parser.
  const bool keep_alive = parser_->get().keep_alive();
  if (!aside_) return send(answered(server_.handlers, std::exchange(request_, {})), keep_alive);
  deadline_.cancel();  // the answer takes what it takes; the client waits
  // The pool thread works on its own copy of the request and touches neither the socket nor the
  // connection's state. The response is posted back to the socket's executor, where the connection
  // may have closed in the meantime.
  asio::post(server_.aside, [self = shared_from_this(), request = std::exchange(request_, {}), keep_alive] {
    HttpResponse response = answered(self->server_.handlers, request);
    asio::post(self->socket_.get_executor(), [self, response = std::move(response), keep_alive]() mutable {
      if (!self->closed_) self->send(std::move(response), keep_alive);
    });
  });
}

// A standard exception from a handler becomes a 500 whose text is the exception's own, so the
// client sees that message.
HttpResponse Connection::answered(const HttpHandlers& handlers, const HttpRequest& request) {
  try {
    return handlers.answer(request);
  } catch (const std::exception& error) {
    return error_response(500, error.what());
  }
}

}  // namespace bench::http
