// The transport's own, for its sources alone: a connection, from a request's
// head to its answer or its event stream (connection_reading.cpp,
// connection_writing.cpp, event_streams.cpp), and what the connections share.
#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "http/http_server.h"

namespace bench::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Threads for the requests answered aside: two take long at once, and a third waits.
constexpr int answering_aside = 2;

// What a write sends: bytes of the connection's own, then bytes it shares
// with others (a large body, a stream's news), held until they are sent.
struct Outgoing {
  std::string own;
  std::shared_ptr<const std::string> shared;
  std::string_view after;  // after the shared bytes: constant text

  std::array<asio::const_buffer, 3> buffers() const {
    return {asio::buffer(own), shared ? asio::buffer(*shared) : asio::const_buffer{}, asio::buffer(after)};
  }
};

// The head of an event stream's answer.
std::string event_stream_head(const HttpResponse& response);

class Connection;

struct HttpServer::State {
  HttpLimits limits;
  HttpHandlers handlers;
  std::shared_ptr<std::atomic<size_t>> streams;
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer keep_alive{io};
  asio::steady_timer accept_pause{io};
  std::set<std::shared_ptr<Connection>> open;        // every connection, served or refused
  std::set<std::shared_ptr<Connection>> streaming;   // those of them that are event streams
  std::set<std::shared_ptr<Connection>> behind;      // streams whose client has yet to take the last news
  std::vector<std::shared_ptr<Connection>> to_tell;  // streams yet to be told of the latest news
  asio::steady_timer looking_again{io};
  size_t served = 0;
  std::map<asio::ip::address, size_t> served_from;
  std::shared_ptr<const StreamNews> latest;  // null: none yet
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

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(HttpServer::State& server, tcp::socket socket, asio::ip::address address, bool counted)
      : server_(server),
        socket_(std::move(socket)),
        deadline_(socket_.get_executor()),
        address_(address),
        counted_(counted) {}
  void start() { read_head(); }
  // Beyond the limits: told so at once, and closed.
  void refuse_as_busy();
  // An event stream sends the latest news once the client has taken the
  // last one: not merely once the kernel has, which would fill the
  // kernel's buffers, a message at a time, for every client that reads
  // nothing (a megabyte each, and with a thousand such clients the whole
  // machine's TCP slows down for want of memory). A client behind is looked
  // at again, with the others behind, every moment.
  void send_news();
  void look_again();
  void keep_alive(Clock::time_point now);
  void close();

 private:
  // What is under way on the connection ends with operation_aborted when
  // `time` has passed, and timed_out_ says why.
  void arm_deadline(std::chrono::milliseconds time);
  bool timed_out(beast::error_code error) const { return error == asio::error::operation_aborted && timed_out_; }
  void read_head();
  // The parser is given what has come, and the head's bytes are counted
  // here, every one of them: the parser's own limit counts only the bytes
  // it has not yet taken, and a head of many short lines is taken a line at
  // a time. What is read is no more than the limit leaves room for.
  void parse_head();
  void head_read(beast::error_code error);
  // The next request is read once this one is answered: pipelined answers keep their order.
  void answer();
  static HttpResponse answered(const HttpHandlers& handlers, const HttpRequest& request);
  void send(HttpResponse response, bool keep_alive);
  void refuse_as_pinned(size_t size);
  void unpin();
  // Writes what is given, then goes on with `then`; closes on an error.
  void write(Outgoing outgoing, std::function<void()> then);
  // Answers, then reads and drops what the client still sends for a moment.
  void answer_and_linger(const HttpResponse& response);
  void drain();
  void become_stream(const HttpResponse& response);
  // A stream's client sends nothing more: anything it does send, or its
  // leaving, ends the stream.
  void watch_for_close();
  void write_stream(Outgoing message);

  HttpServer::State& server_;
  tcp::socket socket_;
  asio::steady_timer deadline_;
  uint64_t armings_ = 0;
  bool timed_out_ = false;
  asio::ip::address address_;
  bool counted_;  // against the limits: refused connections are not
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  size_t head_bytes_ = 0;   // of the request's head, taken by the parser
  bool head_only_ = false;  // a HEAD request: its answer's head is sent, not its body
  HttpRequest request_;
  bool aside_ = false;  // the request is answered on a thread aside
  Outgoing outgoing_;
  std::shared_ptr<const std::string> pinned_;  // the large body being sent, counted in the server's pinned bytes
  bool closed_ = false;
  bool streaming_ = false;
  bool writing_ = false;
  bool behind_ = false;                             // the kernel held bytes of the stream unsent, when last looked at
  Clock::time_point write_started_ = Clock::now();  // of the latest news, or comment, written
  StreamPosition sent_;
};

}  // namespace bench::http
