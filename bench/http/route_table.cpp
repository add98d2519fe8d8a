/*
 * Keeps the routes in the order added and tries them in turn, so of two that match a request the
 * earlier serves it.
 */
#include "http/route_table.h"

#include <algorithm>

namespace bench::http {

void RouteTable::add(std::string method, const std::string& pattern, RouteServing serving, Handler handler) {
  routes_.push_back({std::move(method), std::regex(pattern), serving, std::move(handler)});
}

std::optional<RouteServing> RouteTable::serving(const HttpRequest& head) const {
  std::optional<RouteServing> of_path;
  for (const Route& route : routes_) {
    if (!std::regex_match(head.path, route.pattern)) continue;
    if (route.method == head.method) return route.serving;
    // A later route may still have the method, so the search goes on; meanwhile limits of 1000 and
    // 5000 bytes give 5000.
    const size_t largest = std::max(route.serving.largest_body, of_path ? of_path->largest_body : 0);
    of_path = RouteServing{.aside = false, .largest_body = largest};
  }
  return of_path;
}

std::optional<HttpResponse> RouteTable::answer(const HttpRequest& request) const {
  std::smatch matches;
  for (const Route& route : routes_) {
    // The groups point into request.path and hold only as long as it does.
    if (route.method == request.method && std::regex_match(request.path, matches, route.pattern))
      return route.handler(request, matches);
  }
  return std::nullopt;
}

}  // namespace bench::http
