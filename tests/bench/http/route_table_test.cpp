// The routes: each declares how it is served beside its handler, and the
// server reads a request's body as its route says, refusing a larger one.
#include "http/route_table.h"

#include <gtest/gtest.h>

#include <thread>

#include "http/http_server.h"
#include "http_client.h"
#include "patience.h"

namespace bench::http {
namespace route_table_test {

using testing::patience_seconds;
using testing::request_bytes;
using testing::round_trip;

constexpr RouteServing at_once{.aside = false, .largest_body = 100};
constexpr RouteServing aside{.aside = true, .largest_body = 100};
constexpr RouteServing upload{.aside = true, .largest_body = 5000};

HttpResponse named(const std::string& name) {
  return {.content_type = "text/plain", .body = name};
}

RouteTable table() {
  RouteTable routes;
  routes.add("GET", "/state", at_once, [](const HttpRequest&, const std::smatch&) { return named("state"); });
  routes.add("POST", "/restart", aside, [](const HttpRequest&, const std::smatch&) { return named("restart"); });
  routes.add("POST", "/upload", upload, [](const HttpRequest&, const std::smatch&) { return named("upload"); });
  routes.add("DELETE", "/upload", aside, [](const HttpRequest&, const std::smatch&) { return named("unload"); });
  routes.add("GET", R"(/item/(\d+))", aside,
             [](const HttpRequest&, const std::smatch& matches) { return named("item " + matches[1].str()); });
  routes.add("GET", "/item/.*", at_once, [](const HttpRequest&, const std::smatch&) { return named("any item"); });
  return routes;
}

TEST(RouteTable, EachRouteIsServedAsItDeclares) {
  const RouteTable routes = table();
  struct Case {
    const char* method;
    const char* path;
    std::optional<bool> aside;  // nothing: no route takes the path
    size_t largest_body;
  };
  const Case cases[] = {
      {"GET", "/state", false, 100},
      {"POST", "/restart", true, 100},
      {"POST", "/upload", true, 5000},
      {"DELETE", "/upload", true, 100},
      // The first route that matches declares, as the first answers.
      {"GET", "/item/7", true, 100},
      {"GET", "/item/seven", false, 100},
      // Another method on a path of routes: read as the largest of them
      // reads, answered at once (it is refused).
      {"GET", "/upload", false, 5000},
      {"PUT", "/restart", false, 100},
      {"GET", "/nothing", std::nullopt, 0},
      {"GET", "/state/more", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto serving = routes.serving({.method = c.method, .path = c.path});
    ASSERT_EQ(serving.has_value(), c.aside.has_value()) << c.method << " " << c.path;
    if (!serving) continue;
    EXPECT_EQ(serving->aside, *c.aside) << c.method << " " << c.path;
    EXPECT_EQ(serving->largest_body, c.largest_body) << c.method << " " << c.path;
  }
  EXPECT_EQ(routes.answer({.method = "GET", .path = "/item/7"})->body, "item 7");
  EXPECT_FALSE(routes.answer({.method = "GET", .path = "/upload"}));
}

// A server whose admission is its routes' declaration, as the live server's is.
TEST(RouteTable, ABodyOverItsRoutesLimitIsRefusedAndOneAtItIsAnswered) {
  const RouteTable routes = table();
  HttpServer server("127.0.0.1", 0, {},
                    {.admit =
                         [&](const HttpRequest& head) {
                           const RouteServing serving = routes.serving(head).value_or(at_once);
                           return Admission{.largest_body = serving.largest_body, .aside = serving.aside};
                         },
                     .answer =
                         [&](const HttpRequest& request) {
                           return routes.answer(request).value_or(error_response(404, "no such path"));
                         }});
  std::thread serving([&] { server.run(); });
  const auto post = [&](const std::string& path, size_t size) {
    return round_trip(server.port(), request_bytes(server.port(), "POST", path, {}, std::string(size, 'x')),
                      patience_seconds);
  };
  EXPECT_EQ(post("/upload", 5000).bytes, "upload");
  EXPECT_EQ(post("/restart", 100).bytes, "restart");
  const testing::Reply too_large = post("/upload", 5001);
  EXPECT_EQ(too_large.status, 413);
  EXPECT_EQ(too_large.body["error"], "the body is larger than 5000 bytes");
  EXPECT_EQ(post("/restart", 101).status, 413);
  // A path no route takes reads as little as the server's least.
  EXPECT_EQ(post("/nothing", 100).status, 404);
  EXPECT_EQ(post("/nothing", 101).status, 413);
  server.stop();
  serving.join();
}

}  // namespace route_table_test
}  // namespace bench::http
