// A command stopped by a signal (Ctrl-C, SIGTERM) between two steps of its
// work, after it cleaned up: main says so in one line and exits with
// 128 + the signal, the status a shell gives a command the signal ended
// (130 for Ctrl-C).
#pragma once

#include <stdexcept>
#include <string>

namespace bench::cli {

class Interrupted : public std::runtime_error {
 public:
  Interrupted(int signal, const std::string& what) : std::runtime_error(what), signal_(signal) {}
  int exit_status() const { return 128 + signal_; }

 private:
  int signal_;
};

}  // namespace bench::cli
