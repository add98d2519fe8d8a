/*
 * Decides whether a request may go on by testing its Host header, then its Origin and, when a
 * token is set, the secret it carries; the first test that fails gives the reason. The Origin is
 * compared with the Host header itself, so the Host has to be checked first. Nothing is kept from
 * one request to the next.
 */
#include "http/access_policy.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <algorithm>
#include <random>

namespace bench::http {
namespace {

bool is_wildcard(std::string_view address) {
  return address == "0.0.0.0" || address == "::" || address.empty();
}

// A literal IPv4 or bracketed IPv6 address: names no one can point elsewhere.
bool is_address_literal(std::string_view host) {
  // Sized for IPv6, the larger of the two forms; the parsed bytes are dropped, as only success
  // matters. The text is copied into a string because inet_pton needs a terminating null.
  unsigned char address[sizeof(in6_addr)];
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    return inet_pton(AF_INET6, std::string(host.substr(1, host.size() - 2)).c_str(), address) == 1;
  return inet_pton(AF_INET, std::string(host).c_str(), address) == 1;
}

// The Host header's name and port; an IPv6 name keeps its brackets.
std::pair<std::string_view, std::string_view> split_host(std::string_view header) {
  const size_t colon = header.rfind(':');
  // A ']' after the last colon means the colon is inside an IPv6 name: "[::1]" comes back whole
  // with no port, while "[::1]:8080" gives "[::1]" and "8080".
  if (colon == std::string_view::npos || header.find(']', colon) != std::string_view::npos) return {header, ""};
  return {header.substr(0, colon), header.substr(colon + 1)};
}

std::string bracketed(std::string_view address) {
  return address.find(':') != std::string_view::npos ? fmt::format("[{}]", address) : std::string(address);
}

}  // namespace

bool same_secret(std::string_view given, std::string_view secret) {
  // The loop stops at the secret's length, so extra characters in `given` are caught only by this
  // starting 1.
  unsigned difference = given.size() == secret.size() ? 0 : 1;
  for (size_t i = 0; i < secret.size(); ++i)
    difference |= static_cast<unsigned char>(secret[i]) ^ static_cast<unsigned char>(i < given.size() ? given[i] : 0);
  return difference == 0;
}

bool is_loopback(std::string_view address) {
  return address == "localhost" || address == "::1" || address.starts_with("127.");
}

std::string random_token() {
  std::random_device source;
  std::string token;
  for (int i = 0; i < 4; ++i) token += fmt::format("{:08x}", source());
  return token;
}

std::optional<std::string> AccessPolicy::refusal(const Request& request) const {
  if (!request.host_header) return "the request has no Host header";
  const auto [name, port_text] = split_host(*request.host_header);
  if (port_text != std::to_string(port))
    return fmt::format("the Host header '{}' does not name port {}", *request.host_header, port);
  const bool host_known = name == bracketed(host) || (is_loopback(host) && (name == "localhost" || name == "127.0.0.1")) ||
                          (is_wildcard(host) && is_address_literal(name));
  if (!host_known) return fmt::format("the Host header '{}' does not name this server", *request.host_header);
  if (request.origin && *request.origin != fmt::format("http://{}", *request.host_header))
    return fmt::format("the Origin '{}' is not this server's", *request.origin);
  if (!token) return std::nullopt;
  const std::string_view bearer = "Bearer ";
  const bool by_query = request.query_token && same_secret(*request.query_token, *token);
  // The prefix is tested first, so substr never starts beyond the end of the header, which would
  // throw.
  const bool by_header = request.authorization && request.authorization->starts_with(bearer) &&
                         same_secret(std::string_view(*request.authorization).substr(bearer.size()), *token);
  if (!by_query && !by_header) return "the access token is missing or wrong";
  return std::nullopt;
}

}  // namespace bench::http
