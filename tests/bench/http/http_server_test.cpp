// The server's connections, with routes of the tests' own: HTTP as the
// standard says, the limits on connections, times and sizes, and the event
// streams, whatever the client sends.
#include "http/http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "http_client.h"
#include "patience.h"
#include "server/frame_news.h"

namespace bench::testing {
namespace http_server_test {

using http::Admission;
using server::FrameNews;
using http::HttpLimits;
using http::HttpRequest;
using http::HttpResponse;
using http::HttpServer;

constexpr size_t largest_body = 1000;
// Far more than a client's socket and the server's take in unread.
constexpr size_t download_size = 16 << 20;

// Echoes "METHOD path body"; /refused is refused as its head arrives;
// /events is an event stream starting at frame 1; /download/shared is one
// body every client shares, /download/own one written for each.
http::HttpHandlers echo_routes() {
  return {.admit =
              [](const http::HttpRequest& head) {
                if (head.path == "/refused") return http::Admission{.refusal = http::error_response(403, "not you")};
                return http::Admission{.largest_body = largest_body};
              },
          .answer = [](const http::HttpRequest& request) {
            if (request.path == "/events") {
              return http::HttpResponse{
                  .event_stream = server::frame_stream_start(1, 1, std::make_shared<const std::string>("\"first\""), 1)};
            }
            static const auto shared = std::make_shared<const std::string>(download_size, 'd');
            if (request.path == "/download/shared") return http::HttpResponse{.shared_body = shared};
            if (request.path == "/download/own") return http::HttpResponse{.body = std::string(download_size, 'o')};
            return http::HttpResponse{.content_type = "text/plain",
                                .body = request.method + " " + request.path + " " + request.body};
          }};
}

class EchoServer {
 public:
  explicit EchoServer(http::HttpLimits limits = {}) : server_("127.0.0.1", 0, limits, echo_routes()) {
    thread_ = std::thread([this] { server_.run(); });
  }
  ~EchoServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return server_.port(); }
  http::HttpServer& server() { return server_; }

 private:
  http::HttpServer server_;
  std::thread thread_;
};

// Everything a connection carries back until the server closes it.
std::string all_answers(int port, const std::string& bytes, bool half_close = false) {
  HttpConnection connection(port);
  connection.send(bytes);
  if (half_close) connection.half_close();
  return connection.receive([](const std::string&) { return false; }, patience_seconds);
}

// A chunked body of `chunks`, then its last chunk.
std::string chunked(const std::string& chunks) {
  return "Transfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n";
}

struct RequestCase {
  const char* what;
  std::string bytes;  // after "POST /echo HTTP/1.1\r\nHost: h\r\n"
  int status;
  std::string answer;  // in the body
};

TEST(HttpServer, AnswersEachRequestAsTheStandardSays) {
  EchoServer echo;
  const RequestCase cases[] = {
      {"a body by length", "Content-Length: 3\r\n\r\nabc", 200, "POST /echo abc"},
      {"the same length twice", "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc", 200, "POST /echo abc"},
      {"a chunked body", "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 200, "POST /echo abcde"},
      {"two lengths", "Content-Length: 3\r\nContent-Length: 5\r\n\r\nabcde", 400, "Content-Length"},
      {"a length and chunks", "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 400,
       "Transfer-Encoding"},
      {"a coding not chunked", "Transfer-Encoding: gzip\r\n\r\nabc", 400, "not chunked"},
      {"gzip, then chunked", "Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 400, "not chunked"},
      {"gzip and chunked on two lines", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       400, "not chunked"},
      {"chunked in any case, among empty list elements", "Transfer-Encoding: , Chunked ,\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 200,
       "POST /echo abc"},
      {"a negative length", "Content-Length: -1\r\n\r\n", 400, "Content-Length"},
      {"a length beyond 64 bits", "Content-Length: 18446744073709551616\r\n\r\n", 400, "Content-Length"},
      {"a length in floating point", "Content-Length: 1e12\r\n\r\n", 400, "Content-Length"},
      // Refused before a byte of the body is sent.
      {"a length over the limit", "Content-Length: 1000000000000\r\n\r\n", 413, "larger than 1000 bytes"},
      {"chunks over the limit", "Transfer-Encoding: chunked\r\n\r\n7D0\r\n" + std::string(2000, 'x') + "\r\n0\r\n\r\n",
       413, "larger than 1000 bytes"},
      // A chunk's size is hex digits, as many as there are, then its extensions, which are ignored.
      {"a chunk size that is not hex", chunked("zz\r\nabc\r\n"), 400, "malformed"},
      {"a negative chunk size", chunked("-1\r\nabc\r\n"), 400, "malformed"},
      {"a chunk size of 2^64", chunked("10000000000000000\r\nabc\r\n"), 400, "malformed"},
      {"a chunk size with 0x", chunked("0x10\r\nabc\r\n"), 400, "malformed"},
      {"an empty chunk size", chunked("\r\nabc\r\n"), 400, "malformed"},
      {"a chunk size of 17 digits", chunked("fffffffffffffffff\r\nabc\r\n"), 400, "malformed"},
      {"a chunk size with leading zeros", chunked("00000000000000000000003\r\nabc\r\n"), 200, "POST /echo abc"},
      {"chunk extensions", chunked("3;name=value;flag\r\nabc\r\n2;q=\"a b\"\r\nde\r\n"), 200, "POST /echo abcde"},
      {"chunk extensions with white space about them", chunked("3 ; name = value\r\nabc\r\n"), 200, "POST /echo abc"},
      {"a chunk extension without a name", chunked("3;\r\nabc\r\n"), 400, "malformed"},
      {"two Hosts", "Host: other\r\nContent-Length: 0\r\n\r\n", 400, "more than one Host"},
      {"a head too large", "X-Filler: " + std::string(20'000, 'x') + "\r\n\r\n", 431, "over 16384 bytes"},
      {"a header without a colon", "Content-Length 3\r\n\r\nabc", 400, "malformed"},
  };
  for (const RequestCase& c : cases) {
    const Reply reply = round_trip(echo.port(), "POST /echo HTTP/1.1\r\nHost: h\r\n" + c.bytes, patience_seconds);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.bytes;
    EXPECT_NE(reply.bytes.find(c.answer), std::string::npos) << c.what << ": " << reply.bytes;
    if (c.status != 200) EXPECT_EQ(reply.content_type, "application/json") << c.what;
  }
  const RequestCase targets[] = {
      {"a decoded path and query", "GET /e%63ho?a=b+c HTTP/1.1\r\nHost: h\r\n\r\n", 200, "GET /echo "},
      {"a malformed escape", "GET /echo%zz HTTP/1.1\r\nHost: h\r\n\r\n", 400, "target"},
      {"no path", "GET echo HTTP/1.1\r\nHost: h\r\n\r\n", 400, "target"},
      {"a target too long", "GET /" + std::string(3000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414, "over 2048"},
      {"no HTTP at all", "HELLO\r\n\r\n", 400, "malformed"},
      {"refused by its head", "POST /refused HTTP/1.1\r\nHost: h\r\nContent-Length: 500\r\n\r\n", 403, "not you"},
  };
  for (const RequestCase& c : targets) {
    const Reply reply = round_trip(echo.port(), c.bytes, patience_seconds);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.bytes;
    EXPECT_NE(reply.bytes.find(c.answer), std::string::npos) << c.what << ": " << reply.bytes;
  }
}

TEST(HttpServer, AnswersPipelinedRequestsInOrderAndAHalfClosedOne) {
  EchoServer echo;
  const std::string three = "GET /a HTTP/1.1\r\nHost: h\r\n\r\n"
                            "POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx"
                            "GET /c HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";
  std::string answers = all_answers(echo.port(), three);
  for (const char* expected : {"GET /a ", "POST /b x", "GET /c "}) {
    const Reply reply = parse_reply(answers);
    EXPECT_EQ(reply.status, 200) << answers;
    EXPECT_EQ(reply.bytes, expected);
    answers.erase(0, whole_response_length(answers));
  }
  EXPECT_TRUE(answers.empty()) << answers;
  // The client has said all it will: answered, then closed.
  const std::string half_closed = all_answers(echo.port(), "GET /h HTTP/1.1\r\nHost: h\r\n\r\n", true);
  EXPECT_EQ(parse_reply(half_closed).bytes, "GET /h ");
  // A client that waits for leave to send its body.
  HttpConnection waiting(echo.port());
  waiting.send("POST /e HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n");
  EXPECT_TRUE(waiting.receive([](const std::string& got) { return got.find("\r\n\r\n") != std::string::npos; },
                              patience_seconds)
                  .starts_with("HTTP/1.1 100 Continue\r\n\r\n"));
  waiting.consume(25);
  waiting.send("ok");
  EXPECT_EQ(parse_reply(waiting.receive([](const std::string& got) { return whole_response_length(got) != 0; },
                                        patience_seconds))
                .bytes,
            "POST /e ok");
}

// A request that takes long is answered aside: the others are answered
// meanwhile, and a request pipelined behind it still comes after it.
TEST(HttpServer, AnswersALongRequestAsideWhileServingTheOthers) {
  std::promise<void> begun;
  std::promise<void> released;
  std::shared_future<void> release = released.get_future().share();
  http::HttpHandlers routes = echo_routes();
  routes.admit = [](const http::HttpRequest& head) { return http::Admission{.largest_body = largest_body, .aside = head.path == "/long"}; };
  routes.answer = [&, echo = routes.answer](const http::HttpRequest& request) {
    if (request.path == "/long") {
      begun.set_value();
      release.wait();
    }
    return echo(request);
  };
  http::HttpServer server("127.0.0.1", 0, {}, routes);
  std::thread serving([&] { server.run(); });
  HttpConnection held(server.port());
  held.send("GET /long HTTP/1.1\r\nHost: h\r\n\r\nGET /behind HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  begun.get_future().wait();

  EXPECT_EQ(round_trip(server.port(), "GET /meanwhile HTTP/1.1\r\nHost: h\r\n\r\n", patience_seconds).bytes,
            "GET /meanwhile ");
  released.set_value();
  std::string answers = held.receive([](const std::string&) { return false; }, patience_seconds);
  for (const char* expected : {"GET /long ", "GET /behind "}) {
    EXPECT_EQ(parse_reply(answers).bytes, expected) << answers;
    answers.erase(0, whole_response_length(answers));
  }
  server.stop();
  serving.join();
}

// A connection that has started a request and says no more.
HttpConnection started_request(int port, const std::string& from = "127.0.0.1") {
  HttpConnection connection(port, from);
  connection.send("GET /echo HTTP/1.1\r\n");
  return connection;
}

TEST(HttpServer, AnswersBeyondItsConnectionLimits503AndTakesMoreWhenSomeEnd) {
  EchoServer echo(http::HttpLimits{.connections = 3, .connections_per_address = 2});
  auto first = std::make_unique<HttpConnection>(echo.port());
  first->send("GET /echo HTTP/1.1\r\n");
  HttpConnection second = started_request(echo.port());
  const Reply busy = round_trip(echo.port(), request_bytes(echo.port(), "GET", "/echo"), patience_seconds);
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.header("Retry-After"), "1");
  EXPECT_NE(busy.body.value("error", "").find("2 from one address"), std::string::npos) << busy.bytes;
  // Another address has room, until the limit in all.
  EXPECT_EQ(round_trip(echo.port(), request_bytes(echo.port(), "GET", "/echo")).status, 503);
  HttpConnection third = started_request(echo.port(), "127.0.0.2");
  third.send("Host: h\r\n\r\n");
  EXPECT_EQ(parse_reply(third.receive([](const std::string& got) { return whole_response_length(got) != 0; },
                                      patience_seconds))
                .status,
            200);
  HttpConnection fourth(echo.port(), "127.0.0.3");
  fourth.send(request_bytes(echo.port(), "GET", "/echo"));
  EXPECT_EQ(parse_reply(fourth.receive([](const std::string& got) { return whole_response_length(got) != 0; },
                                       patience_seconds))
                .status,
            503);
  // Not reset: the 503 is read whole, and the connection then closed.
  EXPECT_TRUE(fourth.receive([](const std::string&) { return false; }, patience_seconds).size() > 0);
  EXPECT_FALSE(fourth.reset());

  first.reset();
  EXPECT_TRUE(eventually([&] {
    return round_trip(echo.port(), request_bytes(echo.port(), "GET", "/echo"), patience_seconds).status == 200;
  }));
}

TEST(HttpServer, EndsHeadsAndBodiesThatTakeTooLong) {
  EchoServer echo(http::HttpLimits{.head_time = std::chrono::milliseconds(200), .body_time = std::chrono::milliseconds(200)});
  HttpConnection slow_head = started_request(echo.port());
  const Reply head = parse_reply(slow_head.receive([](const std::string&) { return false; }, patience_seconds));
  EXPECT_EQ(head.status, 408);
  EXPECT_TRUE(slow_head.ended());

  HttpConnection slow_body(echo.port());
  slow_body.send("POST /echo HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc");
  EXPECT_EQ(parse_reply(slow_body.receive([](const std::string&) { return false; }, patience_seconds)).status, 408);

  // A connection that never asks anything is closed without a word.
  HttpConnection idle(echo.port());
  EXPECT_EQ(idle.receive([](const std::string&) { return false; }, patience_seconds), "");
  EXPECT_TRUE(idle.ended());
}

// Reads a stream until it holds a frame event carrying `state`.
bool stream_shows(HttpConnection& stream, const std::string& state) {
  const std::string wanted = "event: frame\ndata: " + state + "\n\n";
  return stream.receive([&](const std::string& got) { return got.find(wanted) != std::string::npos; },
                        patience_seconds)
             .find(wanted) != std::string::npos;
}

TEST(HttpServer, StreamsTheLatestFrameToEachClientAsFastAsItReads) {
  EchoServer echo;
  HttpConnection reader(echo.port());
  reader.send(request_bytes(echo.port(), "GET", "/events"));
  ASSERT_TRUE(stream_shows(reader, "\"first\""));
  EXPECT_NE(reader.receive([](const std::string&) { return true; }, 0).find("Content-Type: text/event-stream"),
            std::string::npos);
  HttpConnection sleeper(echo.port());
  sleeper.send(request_bytes(echo.port(), "GET", "/events"));
  ASSERT_TRUE(eventually([&] { return echo.server().streams() == 2; }));

  // Frames of a megabyte each: the sleeper, which reads nothing, is left
  // behind while the reader takes every one of them.
  const std::string bulk(1 << 20, 'x');
  for (uint64_t frame = 2; frame <= 40; ++frame) {
    const std::string state = "\"" + std::to_string(frame) + bulk + "\"";
    echo.server().publish(std::make_shared<server::FrameNews>(frame, 1, std::make_shared<const std::string>(state)));
    ASSERT_TRUE(stream_shows(reader, state)) << frame;
    reader.consume(reader.receive([](const std::string&) { return true; }, 0).size());
  }
  // A panel change is told once.
  echo.server().publish(std::make_shared<server::FrameNews>(41, 2, std::make_shared<const std::string>("\"41\"")));
  ASSERT_TRUE(stream_shows(reader, "\"41\""));
  EXPECT_NE(reader.receive([](const std::string&) { return true; }, 0).find("event: panel\ndata: {}\n\nevent: frame"),
            std::string::npos);

  // Woken, the sleeper gets the latest frame without all it missed.
  const std::string slept = sleeper.receive(
      [](const std::string& got) { return got.find("data: \"41\"") != std::string::npos; }, patience_seconds);
  EXPECT_NE(slept.find("data: \"41\""), std::string::npos);
  EXPECT_LT(slept.size(), 20u << 20) << "frames queued for a client that read none";

  sleeper.half_close();
  EXPECT_TRUE(eventually([&] { return echo.server().streams() == 1; }));
}

// A head is bounded by its bytes, however few each of its lines holds: the
// server answers 431 as soon as the limit is passed, while the client is
// still sending.
TEST(HttpServer, EndsAHeadOverItsLimitWhateverItsLinesHold) {
  EchoServer echo;
  const struct {
    const char* what;
    std::string line;
  } lines[] = {{"fields with empty values", "a:\r\n"}, {"fields with values", "a: b\r\n"}, {"names alone", "x:\r\n"}};
  for (const auto& c : lines) {
    HttpConnection connection(echo.port());
    std::string head = "GET /echo HTTP/1.1\r\nHost: h\r\n";
    for (size_t i = 0; i < (4 << 20) / c.line.size(); ++i) head += c.line;
    std::thread sender([&] { connection.send(head + "Connection: close\r\n\r\n"); });
    const Reply reply = parse_reply(
        connection.receive([](const std::string& got) { return whole_response_length(got) != 0; }, patience_seconds));
    sender.join();
    EXPECT_EQ(reply.status, 431) << c.what << ": " << reply.bytes;
    EXPECT_NE(reply.bytes.find("over 16384 bytes"), std::string::npos) << c.what;
  }
  // A head just within the limit, of the same lines, is taken.
  std::string within = "GET /echo HTTP/1.1\r\nHost: h\r\nConnection: close\r\n";
  while (within.size() + 4 + 2 <= 16 * 1024) within += "a:\r\n";
  EXPECT_EQ(round_trip(echo.port(), within + "\r\n", patience_seconds).status, 200);
}

// What came on a connection until the server closed it.
std::string until_closed(HttpConnection& connection) {
  return connection.receive([](const std::string&) { return false; }, patience_seconds);
}

TEST(HttpServer, AnswersHeadWithTheHeadAGetWouldHaveAndNoBody) {
  EchoServer echo;
  // On one connection: the GET's answer comes right after the HEAD's head,
  // which gives the length the GET's body has.
  HttpConnection kept(echo.port());
  kept.send("HEAD /echo HTTP/1.1\r\nHost: h\r\n\r\nGET /echo HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  const std::string both = until_closed(kept);
  const std::string head = both.substr(0, both.find("\r\n\r\n") + 4);
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << both;
  EXPECT_NE(head.find("Content-Length: 10\r\n"), std::string::npos) << head;
  const std::string rest = both.substr(head.size());
  EXPECT_EQ(parse_reply(rest).bytes, "GET /echo ") << both;
  EXPECT_EQ(whole_response_length(rest), rest.size()) << both;

  const struct {
    const char* what;
    const char* target;
    const char* status_line;
    const char* field;
  } cases[] = {
      {"a refusal", "/refused", "HTTP/1.1 403", "Content-Length: 19\r\n"},
      {"an event stream", "/events", "HTTP/1.1 200", "Content-Type: text/event-stream\r\n"},
      {"a large download", "/download/shared", "HTTP/1.1 200", "Content-Length: 16777216\r\n"},
  };
  for (const auto& c : cases) {
    HttpConnection connection(echo.port());
    connection.send(std::string("HEAD ") + c.target + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    const std::string answer = until_closed(connection);
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.what << ": " << answer;
    EXPECT_NE(answer.find(c.field), std::string::npos) << c.what << ": " << answer;
    EXPECT_EQ(answer.find("\r\n\r\n") + 4, answer.size()) << c.what << ": a body after the head";
  }
  EXPECT_TRUE(eventually([&] { return echo.server().streams() == 0; }));
}

// HEAD's answers leave under the same deadline as every other answer: a
// client that pipelines heads and reads none of their answers is let go,
// also where the routes answer them aside.
TEST(HttpServer, EndsAClientThatTakesNoneOfItsHeadAnswers) {
  http::HttpHandlers routes = echo_routes();
  routes.admit = [](const http::HttpRequest&) { return http::Admission{.largest_body = largest_body, .aside = true}; };
  http::HttpServer server("127.0.0.1", 0, {.body_time = std::chrono::milliseconds(200)}, routes);
  std::thread serving([&] { server.run(); });
  HttpConnection sleeper(server.port(), "127.0.0.1", 4096);
  std::string heads;
  for (int i = 0; i < 1000; ++i) heads += "HEAD /echo HTTP/1.1\r\nHost: h\r\n\r\n";
  // Sends until the server ends the connection: once the answers unread
  // fill the sockets' buffers, the server's write waits, then runs out of time.
  std::atomic<bool> given_up = false;
  auto sending = std::async(std::launch::async, [&] {
    while (!given_up && sleeper.send(heads)) {
    }
  });
  const bool let_go = sending.wait_for(std::chrono::duration<double>(patience_seconds)) == std::future_status::ready;
  given_up = true;
  sleeper.half_close();  // a send still waiting fails, and the sending ends
  sending.wait();
  EXPECT_TRUE(let_go) << "a client that reads nothing was held on to";
  server.stop();
  serving.join();
}

// Clients that never read a large answer pin it: one body shared by all is
// held once however many take it, and the bodies held in all are bounded.
TEST(HttpServer, BoundsTheLargeAnswersHeldForClientsThatDoNotRead) {
  EchoServer echo(http::HttpLimits{.largest_pinned = 50 << 20});
  // Reads an answer's head, and leaves its body unread.
  const auto sleeper = [&](const char* target, const std::string& from) {
    auto connection = std::make_unique<HttpConnection>(echo.port(), from, 4096);
    connection->send(request_bytes(echo.port(), "GET", target));
    const std::string got = connection->receive(
        [](const std::string& bytes) { return bytes.find("\r\n\r\n") != std::string::npos; }, patience_seconds);
    return std::pair{std::move(connection), std::stoi(got.substr(9, 3))};
  };
  std::vector<std::unique_ptr<HttpConnection>> sleeping;
  for (int i = 0; i < 20; ++i) {
    auto [connection, status] = sleeper("/download/shared", "127.0.0.1");
    EXPECT_EQ(status, 200) << i;
    sleeping.push_back(std::move(connection));
  }
  // Two more of 16 MiB fit beside the one shared; a third does not.
  auto [first, first_status] = sleeper("/download/own", "127.0.0.2");
  auto [second, second_status] = sleeper("/download/own", "127.0.0.2");
  EXPECT_EQ(first_status, 200);
  EXPECT_EQ(second_status, 200);
  const Reply refused = round_trip(echo.port(), request_bytes(echo.port(), "GET", "/download/own"), patience_seconds);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.header("Retry-After"), "1");
  EXPECT_NE(refused.body.value("error", "").find("large answers"), std::string::npos) << refused.bytes;
  // Small answers are never held up by them.
  EXPECT_EQ(round_trip(echo.port(), request_bytes(echo.port(), "GET", "/echo"), patience_seconds).status, 200);
  // A client that goes gives its room back.
  first.reset();
  EXPECT_TRUE(eventually([&] {
    HttpConnection connection(echo.port());
    connection.send(request_bytes(echo.port(), "GET", "/download/own", {{"Connection", "close"}}));
    const std::string got = connection.receive(
        [](const std::string& bytes) { return bytes.find("\r\n\r\n") != std::string::npos; }, patience_seconds);
    return got.starts_with("HTTP/1.1 200");
  }));
}

// The frames of a stream whose client reads nothing, while another's
// client takes each: it is sent the next frame only once it has taken the
// last, so that it holds one frame, not the kernel's buffers full of them.
TEST(HttpServer, SendsAStreamThatReadsNothingNoFrameBeyondTheOneItHasNotTaken) {
  EchoServer echo;
  HttpConnection reader(echo.port());
  reader.send(request_bytes(echo.port(), "GET", "/events"));
  ASSERT_TRUE(stream_shows(reader, "\"first\""));
  HttpConnection sleeper(echo.port(), "127.0.0.1", 4096);
  sleeper.send(request_bytes(echo.port(), "GET", "/events"));
  ASSERT_TRUE(eventually([&] { return echo.server().streams() == 2; }));
  const std::string bulk(64 * 1024, 'x');
  for (uint64_t frame = 2; frame <= 100; ++frame) {
    const std::string state = "\"" + std::to_string(frame) + bulk + "\"";
    echo.server().publish(std::make_shared<server::FrameNews>(frame, 1, std::make_shared<const std::string>(state)));
    ASSERT_TRUE(stream_shows(reader, state)) << frame;
    reader.consume(reader.receive([](const std::string&) { return true; }, 0).size());
  }
  const std::string slept = sleeper.receive(
      [](const std::string& got) { return got.find("data: \"100") != std::string::npos; }, patience_seconds);
  size_t frames = 0;
  for (size_t at = slept.find("event: frame"); at != std::string::npos; at = slept.find("event: frame", at + 1)) ++frames;
  // The first, the one it was being sent when it stopped reading, the latest.
  EXPECT_LE(frames, 3u) << "frames queued for a client that read none";
  EXPECT_NE(slept.find("data: \"100"), std::string::npos);
}

TEST(HttpServer, StopsAtOnceWhateverItsClientsAreDoing) {
  auto echo = std::make_unique<EchoServer>();
  HttpConnection stream(echo->port());
  stream.send(request_bytes(echo->port(), "GET", "/events"));
  ASSERT_TRUE(stream_shows(stream, "\"first\""));
  HttpConnection slow = started_request(echo->port());
  HttpConnection uploading(echo->port());
  uploading.send("POST /echo HTTP/1.1\r\nHost: h\r\nContent-Length: 900\r\n\r\nabc");
  echo.reset();  // stops and joins its thread
  for (HttpConnection* client : {&stream, &slow, &uploading}) {
    client->receive([](const std::string&) { return false; }, patience_seconds);
    EXPECT_TRUE(client->ended());
  }
}

}  // namespace http_server_test
}  // namespace bench::testing
