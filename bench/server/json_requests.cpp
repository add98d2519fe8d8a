/*
 * Reads and checks what a client sends as JSON and writes JSON answers. A handler passes its
 * request to read_body, then takes values with field and whole_number; the first thing wrong
 * throws BadRequest, which LiveServer::answer turns into an error response.
 */
#include "server/json_requests.h"

#include <fmt/format.h>

#include <cstdint>

namespace bench::server {

using Json = nlohmann::ordered_json;

http::HttpResponse json_response(const Json& body, int status) {
  // With replace, bytes that are not UTF-8 become U+FFFD, where the default handler would throw.
  return {.status = status,
          .content_type = "application/json",
          .headers = {{"Cache-Control", "no-store"}},
          .body = body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

Json read_body(const http::HttpRequest& request) {
  try {
    Json body = Json::parse(request.body);
    if (!body.is_object()) throw BadRequest{400, "the body must be a JSON object"};
    return body;
  } catch (const Json::exception& error) {  // malformed, or a number beyond a double (1e400)
    throw BadRequest{400, fmt::format("the body is not JSON: {}", error.what())};
  }
}

const Json& field(const Json& body, const char* name) {
  const auto found = body.find(name);
  if (found == body.end()) throw BadRequest{400, fmt::format("the body has no \"{}\"", name)};
  return *found;
}

int whole_number(const Json& value, std::string_view name) {
  // Unsigned values are tested first, as uint64_t: 18446744073709551615 read as int64_t would wrap
  // to -1 and pass. 3.0 is held as a float, so it is refused.
  const bool fits = value.is_number_unsigned()  ? value.get<uint64_t>() <= INT32_MAX
                    : value.is_number_integer() ? value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX
                                                : false;
  if (!fits) throw BadRequest{400, fmt::format("\"{}\" must be a whole number, not {}", name, value.dump())};
  return value.get<int>();
}

int whole_number(const Json& body, const char* name) {
  return whole_number(field(body, name), std::string_view(name));
}

void refuse_control_characters(std::string_view text, std::string_view what, std::string_view why) {
  size_t position = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte & 0xC0) == 0x80) continue;  // within a character
    ++position;
    const unsigned next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0u;
    // U+0085 is the bytes C2 85, so the second byte is the code itself: after "ab" it is told as
    // U+0085 at character 3.
    const bool c1 = byte == 0xC2 && next >= 0x80 && next < 0xA0;  // U+0080 to U+009F
    if (byte < 0x20 || byte == 0x7F || c1)
      throw BadRequest{400, fmt::format("{} holds the control character U+{:04X} at character {}: {}", what,
                                        c1 ? next : byte, position, why)};
  }
}

}  // namespace bench::server
