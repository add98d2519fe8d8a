// The server's routes: a method and a pattern over the whole decoded path,
// each with the handler that answers it.
#pragma once

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "http_message.h"

namespace bench::http {

class RouteTable {
 public:
  // `matches` holds the pattern's groups.
  using Handler = std::function<HttpResponse(const HttpRequest& request, const std::smatch& matches)>;

  void add(std::string method, const std::string& pattern, Handler handler);
  // The first route whose method and pattern match answers; nothing when
  // none does.
  std::optional<HttpResponse> answer(const HttpRequest& request) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  std::vector<Route> routes_;
};

}  // namespace bench::http
