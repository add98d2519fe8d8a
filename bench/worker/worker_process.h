// A worker process seen from the bench: forked by the bench's launcher, or
// started from an executable in its worker mode, spoken to one request at a time, each with a
// time limit, and ended for certain. Whatever goes wrong with it (it dies, it
// hangs, it talks nonsense) comes back as a WorkerFailure that says what.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "worker/message_reader.h"

namespace bench::worker {

// What became of the worker: "died of SIGABRT", "answered nothing within 10 s", ...
class WorkerFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How long a worker may take to answer when its caller does not say: 10 s,
// or the seconds GAUGE_WORKER_TIMEOUT gives (for a slow or loaded machine).
// Throws std::invalid_argument when that variable holds no positive number.
std::chrono::milliseconds default_worker_timeout();

struct WorkerLimits {
  // To start the worker and load its module.
  std::chrono::milliseconds start_timeout = default_worker_timeout();
  // For each request after that.
  std::chrono::milliseconds call_timeout = default_worker_timeout();
  uint64_t address_space = 4ull << 30;  // bytes; not applied under AddressSanitizer
  uint64_t processor_seconds = 3600;    // over the worker's whole life
};

class WorkerProcess {
 public:
  // Starts `executable` in its worker mode; with no executable, the
  // launcher forks the worker (worker_launcher.h), or, without a launcher,
  // this process's own executable starts.
  WorkerProcess(const std::filesystem::path& executable, const WorkerLimits& limits);
  ~WorkerProcess();  // asks the worker to close, and kills it if it does not
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;

  // Sends `request` and waits for the reply. Throws WorkerFailure when the
  // worker dies, does not answer in time, or breaks the protocol; it is then
  // gone for good.
  nlohmann::json exchange(const nlohmann::json& request);
  // The two halves of an exchange, so that several workers can work at once.
  void send(const nlohmann::json& request);
  // The reply to what was sent, within the call limit of its sending or
  // within `limit` from now.
  nlohmann::json receive();
  nlohmann::json receive(std::chrono::milliseconds limit);
  // Whether receive() would return at once: the reply (or the worker's end)
  // has come, or the call limit has passed. Waits at most `wait` for it.
  bool reply_ready(std::chrono::milliseconds wait);
  pid_t pid() const { return pid_; }  // -1 once it has ended
  // Tells the worker to close, without waiting for it: the destructor waits.
  // Nothing may be sent after it.
  void start_closing();

 private:
  // Waits for a message until `deadline`; `limit` is how long it was given, for the message.
  nlohmann::json await_message(std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds limit);
  // Waits until the socket is readable or `until`; reads what the worker says on its standard error meanwhile.
  bool await_readable(std::chrono::steady_clock::time_point until);
  [[noreturn]] void fail(const std::string& cause);
  void close_socket();  // and forgets what was read of it
  // Ends the worker (a dead one is only reaped) and says how it ended;
  // `died_of_a_signal` tells whether a signal had ended it before the bench killed it.
  std::string end_and_describe(bool* died_of_a_signal = nullptr);

  WorkerLimits limits_;
  pid_t pid_ = -1;
  int socket_ = -1;
  std::optional<MessageReader> replies_;  // from socket_
  int errors_ = -1;   // the worker's standard error, read for the last thing it said
  std::string said_;  // the tail of what it wrote there
  std::chrono::steady_clock::time_point sent_at_;  // the last request's
};

}  // namespace bench::worker
