// A request as the server's routes see it, and the answer they give: plain
// values, so that nothing above the connections knows how HTTP is read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/event_stream.h"

namespace bench::http {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  // A HEAD request is given as the GET it asks the head of: the server sends
  // that answer's head alone.
  std::string method;
  std::string path;  // percent-decoded, without the query
  HttpFields query;  // decoded, in the order sent
  HttpFields headers;
  std::string body;

  // The first header of that name, in any case.
  std::optional<std::string> header(std::string_view name) const;
  std::optional<std::string> query_value(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string content_type;
  HttpFields headers;
  std::string body;
  // Set instead of `body`: a large body many answers share (a recording's
  // download), sent from where it is as each client takes it, never copied.
  std::shared_ptr<const std::string> shared_body;
  // Set: the connection becomes an event stream, and carries the news from
  // then on instead of a body.
  std::optional<EventStreamStart> event_stream;
};

// {"error": ...} with that status: how every refusal and failure is answered.
HttpResponse error_response(int status, const std::string& error);

// Splits a request target into its decoded path and query; nothing when its
// percent-escapes are malformed.
std::optional<std::pair<std::string, HttpFields>> split_target(std::string_view target);

}  // namespace bench::http
