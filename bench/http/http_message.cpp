/*
 * Turns a request's raw target into a decoded path and query, looks up header and query values,
 * and builds the JSON body of an error answer. The target is cut at its separators first and the
 * pieces decoded after, so an escaped '&' or '=' stays part of its key or value. One malformed
 * escape makes the whole target nothing.
 */
#include "http/http_message.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace bench::http {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  // A plain char above 127 may be negative, for which tolower is undefined, hence the casts.
  return std::ranges::equal(a, b, [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query also spells a space as '+', as forms send it.
std::optional<std::string> percent_decoded(std::string_view text, bool in_query) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both digits must lie within the text: in "%41" the last index 2 is below the size 3,
      // giving 4 * 16 + 1 = 65, 'A'; "%4" gives nothing.
      const int high = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += in_query && text[i] == '+' ? ' ' : text[i];
    }
  }
  return decoded;
}

}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> HttpRequest::query_value(std::string_view name) const {
  // Unlike header names, these compare with their case, and the first of duplicates wins.
  for (const auto& [key, value] : query) {
    if (key == name) return value;
  }
  return std::nullopt;
}

HttpResponse error_response(int status, const std::string& error) {
  const nlohmann::json body = {{"error", error}};
  // Bytes that are not valid UTF-8 are replaced, where a default dump would throw.
  return {.status = status,
          .content_type = "application/json",
          .headers = {{"Cache-Control", "no-store"}},
          .body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

std::optional<std::pair<std::string, HttpFields>> split_target(std::string_view target) {
  const size_t question = target.find('?');
  auto path = percent_decoded(target.substr(0, question), false);
  if (!path) return std::nullopt;
  HttpFields query;
  std::string_view rest = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    if (pair.empty()) continue;
    // The first '=' splits: "a=b=c" is key "a" with value "b=c", and "a" alone has an empty value.
    const size_t equals = pair.find('=');
    auto key = percent_decoded(pair.substr(0, equals), true);
    auto value = percent_decoded(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true);
    if (!key || !value) return std::nullopt;
    query.emplace_back(std::move(*key), std::move(*value));
  }
  return std::pair{std::move(*path), std::move(query)};
}

}  // namespace bench::http
