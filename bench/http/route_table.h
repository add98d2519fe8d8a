// The server's routes: a method and a pattern over the whole decoded path,
// each with how it is served (on the connections' thread or aside, and the
// largest body it takes) and the handler that answers it.
#pragma once

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "http/http_message.h"

namespace bench::http {

// How a route is served, declared beside its handler: the connections'
// thread is asked as soon as a request's head is read.
struct RouteServing {
  // Answered on a thread aside: the route takes long (a module's restart, a
  // large download), and the connections' thread serves the others meanwhile.
  bool aside;
  size_t largest_body;  // bytes; a larger body is answered 413, unread
};

class RouteTable {
 public:
  // `matches` holds the pattern's groups.
  using Handler = std::function<HttpResponse(const HttpRequest& request, const std::smatch& matches)>;

  void add(std::string method, const std::string& pattern, RouteServing serving, Handler handler);
  // How the route a request's head names is served. A path whose routes
  // take other methods is read as they read it, answered at once; nothing
  // when no route takes the path.
  std::optional<RouteServing> serving(const HttpRequest& head) const;
  // The first route whose method and pattern match answers; nothing when
  // none does.
  std::optional<HttpResponse> answer(const HttpRequest& request) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    RouteServing serving;
    Handler handler;
  };
  std::vector<Route> routes_;
};

}  // namespace bench::http
