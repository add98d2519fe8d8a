/*
 * Runs one worker process and exchanges requests and replies with it under time limits. The
 * constructor starts it and checks its greeting; after that each send() is followed by one
 * receive(), with reply_ready() for a caller that has other work meanwhile. Every wait also drains
 * the worker's standard error, whose last line goes into the failure text. Failures end in fail(),
 * which reaps the worker, closes the descriptors and throws; a pid_ of -1 then marks the object as
 * gone.
 */
#include "worker/worker_process.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "model/own_executable.h"
#include "worker/child_end.h"
#include "worker/protocol.h"
#include "worker/worker_launcher.h"

extern char** environ;

namespace bench::worker {
namespace {

constexpr int worker_fd = 3;  // where the worker finds its end of the connection
// The tail of standard error kept while waiting; the end matters, as last_line() quotes from
// there.
constexpr size_t kept_said = 2048;

// Leaves -1 behind, so closing twice is harmless and cannot hit a reused descriptor number.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string status_text(int status) {
  if (WIFSIGNALED(status)) {
    // Gives "SEGV" for a segmentation fault, hence "died of SIGSEGV", and null for a signal
    // without a name, which is then told by number.
    const char* name = sigabbrev_np(WTERMSIG(status));
    return name != nullptr ? fmt::format("died of SIG{}", name) : fmt::format("died of signal {}", WTERMSIG(status));
  }
  if (WIFEXITED(status)) return fmt::format("exited with status {}", WEXITSTATUS(status));
  return "ended";
}

// The last non-empty line of `text`, as one line.
std::string last_line(const std::string& text) {
  // For "one\ntwo\n" the end is the "o" of "two", the newline before it is at 3, and the result is
  // "two".
  size_t end = text.find_last_not_of("\r\n \t");
  if (end == std::string::npos) return {};
  size_t begin = text.find_last_of('\n', end);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return text.substr(begin, end + 1 - begin);
}

// Starts `program` in its worker mode with `connection` as descriptor 3 and
// `errors` as its standard error; 0, or the error number.
int spawn(const std::filesystem::path& program, int connection, int errors, const WorkerLimits& limits, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The copies made by dup2 lack close-on-exec and so survive into the worker. `errors` is copied
  // before descriptor 3 is overwritten, which matters were it 3 itself.
  posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, connection, worker_fd);
  // Nothing else of the bench's: not a client's connection, not a file, even
  // one opened without close-on-exec, lest a module reach into it.
  posix_spawn_file_actions_addclosefrom_np(&actions, worker_fd + 1);
  const std::string path = program.string();
  const std::string fd = std::to_string(worker_fd);
  const std::string address_space = std::to_string(limits.address_space);
  const std::string seconds = std::to_string(limits.processor_seconds);
  // The pointers reach into the named strings above, which must live until posix_spawn returns.
  std::vector<char*> arguments = {const_cast<char*>(path.c_str()),
                                  const_cast<char*>("worker"),
                                  const_cast<char*>("--fd"),
                                  const_cast<char*>(fd.c_str()),
                                  const_cast<char*>("--address-space"),
                                  const_cast<char*>(address_space.c_str()),
                                  const_cast<char*>("--processor-seconds"),
                                  const_cast<char*>(seconds.c_str()),
                                  nullptr};
  // Returns the error number itself rather than setting errno.
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

}  // namespace

std::chrono::milliseconds default_worker_timeout() {
  // Read once for the whole process; when the value is refused, the throw leaves it unset and the
  // next call tries again.
  static const std::chrono::milliseconds timeout = [] {
    const char* given = std::getenv("GAUGE_WORKER_TIMEOUT");
    if (given == nullptr || *given == '\0') return std::chrono::milliseconds(10'000);
    char* end = nullptr;
    const double seconds = std::strtod(given, &end);
    // Written as !(seconds > 0) so that NaN is refused too. Text that is no number leaves `end` at
    // its first character, which fails the first test.
    if (*end != '\0' || !(seconds > 0) || seconds > 86'400) {
      throw std::invalid_argument(
          fmt::format("GAUGE_WORKER_TIMEOUT is '{}': it takes the seconds a worker may take to answer, "
                      "more than 0 and at most 86400",
                      given));
    }
    // Rounds to the nearest millisecond: 0.25 becomes 250.5 and is cut to 250.
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000 + 0.5));
  }();
  return timeout;
}

WorkerProcess::WorkerProcess(const std::filesystem::path& executable, const WorkerLimits& limits) : limits_(limits) {
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    throw WorkerFailure(fmt::format("could not be started: socketpair: {}", std::strerror(errno)));
  }
  int error_pipe[2];
  if (::pipe2(error_pipe, O_CLOEXEC) != 0) {
    ::close(sockets[0]);
    ::close(sockets[1]);
    throw WorkerFailure(fmt::format("could not be started: pipe: {}", std::strerror(errno)));
  }
  socket_ = sockets[0];
  replies_.emplace(socket_);
  // Made non-blocking so that the last drain in end_and_describe() stops at an empty pipe, even if
  // some other process still holds the writing end.
  errors_ = error_pipe[0];
  ::fcntl(errors_, F_SETFL, O_NONBLOCK);

  // With no executable given, the launcher forks the worker; without a
  // launcher, it starts afresh from this process's own executable.
  if (executable.empty()) {
    pid_ = launch_worker(sockets[1], error_pipe[1], limits.address_space, limits.processor_seconds);
  }
  std::filesystem::path program;  // started afresh when the launcher could not fork it
  if (pid_ <= 0) program = executable.empty() ? model::own_executable() : executable;
  // The bench's copies of the worker's ends are closed next, however it was started: while they
  // were open, the worker's death would not show as an end of file.
  const int spawned = pid_ > 0 ? 0 : spawn(program, sockets[1], error_pipe[1], limits, pid_);
  ::close(sockets[1]);
  ::close(error_pipe[1]);
  // A constructor that throws gets no destructor call, so the descriptors are closed by hand here,
  // as fail() does for the greeting below.
  if (spawned != 0) {
    pid_ = -1;
    close_socket();
    close_fd(errors_);
    throw WorkerFailure(fmt::format("could not be started from {}: {}", program.string(), std::strerror(spawned)));
  }

  // The worker speaks first, so no request has set sent_at_ yet and the limit runs from now.
  const nlohmann::json hello = receive(limits.start_timeout);
  if (hello.value("protocol", 0) != protocol_version) {
    fail(fmt::format("speaks protocol {}, the bench {}", hello.value("protocol", 0), protocol_version));
  }
}

// May be called ahead of the destructor, so that several workers can unload at the same time; a
// second call does nothing. A failed write does not matter, since the closed socket also ends the
// worker's loop.
void WorkerProcess::start_closing() {
  if (pid_ < 0 || socket_ < 0) return;
  write_message(socket_, {{"call", "close"}});
  close_socket();
}

WorkerProcess::~WorkerProcess() {
  if (pid_ < 0) return;
  // Allows about a second, 100 rounds of 10 ms, before end_and_describe() gives its own short
  // grace and kills.
  start_closing();
  // The worker unloads its module and exits; one that does not is killed.
  for (int waited = 0; waited < 100; ++waited) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (pid_ >= 0) end_and_describe();
  close_fd(errors_);
}

nlohmann::json WorkerProcess::exchange(const nlohmann::json& request) {
  send(request);
  return receive();
}

// The limit runs from the send, not from this call: with 10 s allowed, a receive() made 4 s after
// the send waits at most 6 s for the reply to begin.
nlohmann::json WorkerProcess::receive() {
  return await_message(sent_at_ + limits_.call_timeout, limits_.call_timeout);
}

nlohmann::json WorkerProcess::receive(std::chrono::milliseconds limit) {
  return await_message(std::chrono::steady_clock::now() + limit, limit);
}

// True means that it is time to call receive(), not that a reply has come: a worker that is gone
// or overdue also gives true, and receive() then throws the reason.
bool WorkerProcess::reply_ready(std::chrono::milliseconds wait) {
  if (pid_ < 0 || socket_ < 0) return true;
  if (replies_ && replies_->has_message()) return true;
  const auto deadline = sent_at_ + limits_.call_timeout;
  return await_readable(std::min(std::chrono::steady_clock::now() + wait, deadline)) ||
         std::chrono::steady_clock::now() >= deadline;
}

void WorkerProcess::send(const nlohmann::json& request) {
  if (pid_ < 0) throw WorkerFailure("is gone");
  // Taken before the write, so time spent blocked in it counts against the worker.
  sent_at_ = std::chrono::steady_clock::now();
  // The argument is evaluated first, so the worker is already reaped when fail() runs, and fail()
  // does not end it again.
  if (!write_message(socket_, request)) fail(end_and_describe());
}

bool WorkerProcess::await_readable(std::chrono::steady_clock::time_point until) {
  for (;;) {
    // Rounded up: with 0.4 ms left, rounding down would give 0 and report a timeout before the
    // deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // Standard error is watched as well, since a worker that filled the pipe would block in its
    // write and never reply.
    pollfd watched[2] = {{socket_, POLLIN, 0}, {errors_, POLLIN, 0}};
    const int ready = ::poll(watched, errors_ >= 0 ? 2 : 1, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) fail(fmt::format("could not be waited for: {}", std::strerror(errno)));
    if (errors_ >= 0 && (watched[1].revents & (POLLIN | POLLHUP)) != 0) {
      char buffer[512];
      const ssize_t got = ::read(errors_, buffer, sizeof buffer);
      if (got > 0) {
        said_.append(buffer, static_cast<size_t>(got));
        // With 2000 bytes kept and 512 new ones, the first 464 are dropped.
        if (said_.size() > kept_said) said_.erase(0, said_.size() - kept_said);
      } else if (got == 0) {
        // A pipe at its end would wake every later poll at once, turning the wait into a busy
        // loop.
        close_fd(errors_);
      }
    }
    // Tested before the time, so a reply there at the deadline still counts. A hang-up or error
    // counts as readable because the read that follows tells what happened.
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return true;
    if (left.count() <= 0) return false;
  }
}

nlohmann::json WorkerProcess::await_message(std::chrono::steady_clock::time_point deadline,
                                            std::chrono::milliseconds limit) {
  if (!replies_) fail("is gone");
  for (;;) {
    // Bytes already in the reader's buffer are invisible to poll, so the buffer is asked first.
    if (!replies_->has_message() && !await_readable(deadline)) {
      end_and_describe();
      fail(fmt::format("answered nothing within {} ms and was ended", limit.count()));
    }
    std::optional<nlohmann::json> message;
    try {
      message = replies_->next();
    } catch (const ProtocolError& error) {
      // A worker killed while it wrote leaves half a message: the signal
      // is the cause, not the half message.
      bool died_of_a_signal = false;
      const std::string end = end_and_describe(&died_of_a_signal);
      fail(died_of_a_signal ? end : fmt::format("broke the protocol: {}", error.what()));
    }
    // The connection closed between messages: the exit status or signal tells why.
    if (!message) fail(end_and_describe());
    // The worker sends this when it gives up on a request it cannot read, and exits right after.
    if (message->contains("broken")) {
      end_and_describe();
      fail(fmt::format("found the bench's request broken: {}", message->value("broken", "")));
    }
    return *message;
  }
}

// Needs a child not yet reaped: a pid_ of -1 would make waitpid take any child and kill reach
// every process it may.
std::string WorkerProcess::end_and_describe(bool* died_of_a_signal) {
  // Whatever the worker is doing, it ends here: a dead one is only reaped.
  close_socket();
  // The grace lets a crashing worker finish dying, so that its own signal is reported rather than
  // the bench's SIGKILL.
  const ChildEnd end = end_child(pid_, std::chrono::milliseconds(100));
  const int status = end.status;
  if (died_of_a_signal != nullptr) *died_of_a_signal = !end.killed && WIFSIGNALED(status);
  pid_ = -1;
  // Drained after the reaping, when all that the worker itself wrote is in the pipe.
  if (errors_ >= 0) {
    char buffer[512];
    ssize_t got;
    while ((got = ::read(errors_, buffer, sizeof buffer)) > 0) said_.append(buffer, static_cast<size_t>(got));
  }
  std::string cause = status_text(status);
  if (const std::string said = last_line(said_); !said.empty()) cause += fmt::format(" (it said: {})", said);
  return cause;
}

// The reader holds the descriptor's number, so it goes with the socket and cannot read from a
// later one under the same number.
void WorkerProcess::close_socket() {
  replies_.reset();
  close_fd(socket_);
}

// Never returns. With everything closed, a later send() or receive() fails with "is gone".
void WorkerProcess::fail(const std::string& cause) {
  if (pid_ >= 0) end_and_describe();
  close_socket();
  close_fd(errors_);
  throw WorkerFailure(cause);
}

}  // namespace bench::worker
