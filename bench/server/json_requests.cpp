/*
 * Checks what a client sent as JSON step by step, from body to object to field to 32-bit int,
 * throwing BadRequest at the first step that fails, and writes JSON answers.
 */
#include "json_requests.h"

#include <fmt/format.h>

#include <cstdint>

namespace bench::server {

using Json = nlohmann::ordered_json;

HttpResponse json_response(const Json& body, int status) {
  // Invalid UTF-8 in a string is replaced, where dump's default handler would throw.
  return {.status = status,
          .content_type = "application/json",
          .headers = {{"Cache-Control", "no-store"}},
          .body = body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

Json read_body(const HttpRequest& request) {
  try {
    Json body = Json::parse(request.body);
    // Not a Json::exception, so it passes the catch below with its own message.
    if (!body.is_object()) throw BadRequest{400, "the body must be a JSON object"};
    return body;
  } catch (const Json::exception& error) {  // malformed, or a number beyond a double (1e400)
    throw BadRequest{400, fmt::format("the body is not JSON: {}", error.what())};
  }
}

// The reference points into `body`, which must outlive it.
const Json& field(const Json& body, const char* name) {
  const auto found = body.find(name);
  if (found == body.end()) throw BadRequest{400, fmt::format("the body has no \"{}\"", name)};
  return *found;
}

int whole_number(const Json& value, std::string_view name) {
  // Unsigned goes first: 18446744073709551615 read as int64_t would become -1 and pass. 3.0 is a
  // float, so refused.
  const bool fits = value.is_number_unsigned()  ? value.get<uint64_t>() <= INT32_MAX
                    : value.is_number_integer() ? value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX
                                                : false;
  if (!fits) throw BadRequest{400, fmt::format("\"{}\" must be a whole number, not {}", name, value.dump())};
  return value.get<int>();
}

int whole_number(const Json& body, const char* name) {
  // The string_view picks the other overload; a plain `name` would call this one again without
  // end.
  return whole_number(field(body, name), std::string_view(name));
}

}  // namespace bench::server
