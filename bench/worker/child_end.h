// Ending a child process without waiting on it for ever: a child that has not
// ended within a grace (stopped, stuck, or ignoring what it was told) is
// killed, and a killed one is always reaped promptly, even a stopped one.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace bench::worker {

struct ChildEnd {
  int status = 0;       // as waitpid gives it
  bool killed = false;  // it had not ended within the grace
};

// Reaps `pid`, waiting up to `grace` for it to end by itself, then killing it.
ChildEnd end_child(pid_t pid, std::chrono::milliseconds grace);

}  // namespace bench::worker
