#include "route_table.h"

namespace bench::http {

void RouteTable::add(std::string method, const std::string& pattern, Handler handler) {
  routes_.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

std::optional<HttpResponse> RouteTable::answer(const HttpRequest& request) const {
  std::smatch matches;
  for (const Route& route : routes_) {
    if (route.method == request.method && std::regex_match(request.path, matches, route.pattern))
      return route.handler(request, matches);
  }
  return std::nullopt;
}

}  // namespace bench::http
