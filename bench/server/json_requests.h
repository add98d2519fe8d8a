// What the routes share: a request the client got wrong (answered with its
// status and {"error": ...}), answers in JSON, and a JSON body's fields.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "http/http_message.h"

namespace bench::server {

struct BadRequest {
  int status;
  std::string error;
};

http::HttpResponse json_response(const nlohmann::ordered_json& body, int status = 200);

// The body as a JSON object; BadRequest 400 when it is not one.
nlohmann::ordered_json read_body(const http::HttpRequest& request);

// The body's field `name`; BadRequest 400 when it has none.
const nlohmann::ordered_json& field(const nlohmann::ordered_json& body, const char* name);

// `value`, named `name` in messages, as a 32-bit whole number; BadRequest 400 when it is not one.
int whole_number(const nlohmann::ordered_json& value, std::string_view name);
int whole_number(const nlohmann::ordered_json& body, const char* name);

// BadRequest 400 when `text` (UTF-8) holds a control character (U+0000 to
// U+001F, U+007F, U+0080 to U+009F): `what` holds the control character
// U+001B at character 6 (counted from 1), and `why`.
void refuse_control_characters(std::string_view text, std::string_view what, std::string_view why);

}  // namespace bench::server
