// Which program listens on a TCP port of this machine, as far as this
// process may see: for telling a user who holds the port `serve` wanted.
#pragma once

#include <optional>
#include <string>

namespace bench::http {

// "NAME (pid N)" of a process holding a listening socket on `port`, or
// nothing when none can be seen (no such socket, or another user's process).
std::optional<std::string> port_holder(int port);

}  // namespace bench::http
