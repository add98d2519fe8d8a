#include "worker/child_end.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace bench::worker {
namespace {

// The pid when reaped, 0 while it runs, -1 when it is not (or no longer) a child.
pid_t reap(pid_t pid, int& status, int options) {
  pid_t reaped;
  do reaped = ::waitpid(pid, &status, options);
  while (reaped < 0 && errno == EINTR);
  return reaped;
}

}  // namespace

ChildEnd end_child(pid_t pid, std::chrono::milliseconds grace) {
  ChildEnd end;
  const auto deadline = std::chrono::steady_clock::now() + grace;
  pid_t reaped = reap(pid, end.status, WNOHANG);
  while (reaped == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    reaped = reap(pid, end.status, WNOHANG);
  }
  if (reaped == 0) {
    end.killed = true;
    ::kill(pid, SIGKILL);
    reap(pid, end.status, 0);
  }
  return end;
}

}  // namespace bench::worker
