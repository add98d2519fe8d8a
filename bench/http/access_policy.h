// Who may use the server. It listens on a loopback address unless told
// otherwise; then, and whenever asked, every request must carry the access
// token (?token=... or "Authorization: Bearer ..."). Whatever the address,
// the Host header must name the server as it listens (so that a web page
// from elsewhere cannot reach it through a name it points at 127.0.0.1), and
// an Origin header, when sent, must be the server's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bench::http {

// 127.0.0.0/8, ::1 and localhost.
bool is_loopback(std::string_view address);

// Whether `given` is `secret`, compared in time that does not depend on where
// the first difference is.
bool same_secret(std::string_view given, std::string_view secret);

// A new random token: 32 hexadecimal digits.
std::string random_token();

struct AccessPolicy {
  std::string host;  // the address listened on, as given
  int port = 0;
  std::optional<std::string> token;  // required when set

  struct Request {
    std::optional<std::string> host_header;
    std::optional<std::string> origin;
    std::optional<std::string> query_token;
    std::optional<std::string> authorization;
  };
  // Why the request is refused, or nothing when it may go on.
  std::optional<std::string> refusal(const Request& request) const;
};

}  // namespace bench::http
