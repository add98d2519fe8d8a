/*
 * Finds the holder in two steps through /proc: the TCP tables give the inodes of the sockets
 * listening on the port, then the processes' open descriptors are searched for a link to one of
 * them. The first match is named, and a process whose descriptors cannot be listed is passed over.
 */
#include "http/port_holder.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace bench::http {

namespace {

constexpr const char* listening = "0A";  // TCP_LISTEN in /proc/net/tcp's st column

// The inodes of the listening sockets on `port` in one of /proc/net/tcp and tcp6.
void listening_sockets(const char* table, int port, std::set<std::string>& inodes) {
  std::ifstream lines(table);
  std::string line;
  std::getline(lines, line);  // the column names
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    // The two queues are one word joined by a colon, and so are the timer's two fields, which
    // makes the inode the tenth word.
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
      continue;
    const size_t colon = local.rfind(':');
    if (colon == std::string::npos || state != listening) continue;
    // The port follows the last colon in hexadecimal: "0100007F:1F90" is port 8080. stoi throws
    // when no number is there, and port_holder catches it.
    if (std::stoi(local.substr(colon + 1), nullptr, 16) == port) inodes.insert(inode);
  }
}

}  // namespace

std::optional<std::string> port_holder(int port) {
  std::set<std::string> inodes;
  try {
    listening_sockets("/proc/net/tcp", port, inodes);
    listening_sockets("/proc/net/tcp6", port, inodes);
  } catch (const std::exception&) {
    return std::nullopt;  // a table in a shape not known here
  }
  if (inodes.empty()) return std::nullopt;
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code unreadable;  // another user's process, or one that just ended
    for (const auto& descriptor : std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
      std::error_code gone;
      const std::string target = std::filesystem::read_symlink(descriptor.path(), gone).string();
      if (gone || !target.starts_with("socket:[")) continue;
      // In "socket:[12345]" eight characters precede the inode and one follows, so 14 - 9 = 5 are
      // kept.
      if (!inodes.contains(target.substr(8, target.size() - 9))) continue;
      std::string name;
      std::getline(std::ifstream(process.path() / "comm"), name);
      return fmt::format("{} (pid {})", name.empty() ? "a program" : name, pid);
    }
  }
  return std::nullopt;
}

}  // namespace bench::http
