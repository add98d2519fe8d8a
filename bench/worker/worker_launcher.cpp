#include "worker/worker_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "worker/child_end.h"
#include "worker/worker_main.h"

namespace bench::worker {
namespace {

// One request: the limits, with the worker's two descriptors beside them.
struct Request {
  uint64_t address_space;
  uint64_t processor_seconds;
};

std::mutex launching;  // one request at a time on the launcher's socket
int launcher_socket = -1;
pid_t launcher_pid = -1;

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// From its socket's end to its own: it has nothing to finish.
constexpr std::chrono::milliseconds launcher_ending_time{100};

// A request and the room for the two descriptors that go with it.
struct RequestMessage {
  iovec data;
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr message{};

  explicit RequestMessage(Request& request) : data{&request, sizeof request} {
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
  }
  RequestMessage(const RequestMessage&) = delete;
  RequestMessage& operator=(const RequestMessage&) = delete;
};

ssize_t send_with_descriptors(int socket, Request request, int first, int second) {
  RequestMessage sending(request);
  msghdr& message = sending.message;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(2 * sizeof(int));
  const int descriptors[2] = {first, second};
  std::memcpy(CMSG_DATA(header), descriptors, sizeof descriptors);
  ssize_t sent;
  do sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent;
}

// Reads one request; false when the bench is gone or the request is not one.
bool receive_request(int socket, Request& request, int& first, int& second) {
  RequestMessage receiving(request);
  msghdr& message = receiving.message;
  ssize_t got;
  do got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  while (got < 0 && errno == EINTR);
  const cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (got != sizeof request || header == nullptr || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(2 * sizeof(int))) {
    return false;
  }
  int descriptors[2];
  std::memcpy(descriptors, CMSG_DATA(header), sizeof descriptors);
  first = descriptors[0];
  second = descriptors[1];
  return true;
}

// The worker, forked by the launcher's first child. It waits to be the
// bench's own child (its first parent exits at once), so that the signal it
// asks for on its parent's death comes on the bench's, then takes its
// descriptors and runs as a worker started from the executable would.
[[noreturn]] void become_worker(int connection, int errors, pid_t bench, const Request& request) {
  while (::getppid() != bench) {
    if (::kill(bench, 0) != 0) ::_exit(1);
    ::usleep(100);
  }
  for (int signal : stop_signals) ::signal(signal, SIG_DFL);
  const int high_connection = ::fcntl(connection, F_DUPFD, 10);
  const int high_errors = ::fcntl(errors, F_DUPFD, 10);
  if (high_connection < 0 || high_errors < 0) ::_exit(1);
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0 ||
      ::dup2(high_errors, STDERR_FILENO) < 0 || ::dup2(high_connection, 3) < 0) {
    ::_exit(1);
  }
  ::closefrom(4);
  std::exit(run_worker(3, request.address_space, request.processor_seconds));
}

[[noreturn]] void run_launcher(int socket, pid_t bench) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::prctl(PR_SET_NAME, "gauge-launcher");
  if (::getppid() != bench) ::_exit(0);
  // A stop signal is the bench's to act on: it ends its workers itself, and
  // goes on launching them until it has.
  for (int signal : stop_signals) ::signal(signal, SIG_IGN);
  for (;;) {
    Request request{};
    int connection = -1, errors = -1;
    if (!receive_request(socket, request, connection, errors)) ::_exit(0);
    int told[2];
    pid_t worker = -1;
    int failure = 0;
    if (::pipe2(told, O_CLOEXEC) != 0) {
      failure = errno;
    } else {
      const pid_t first = ::fork();
      if (first == 0) {
        ::close(told[0]);
        const pid_t forked = ::fork();
        if (forked == 0) become_worker(connection, errors, bench, request);
        const int said[2] = {static_cast<int>(forked), forked < 0 ? errno : 0};
        (void)!::write(told[1], said, sizeof said);
        ::_exit(0);
      }
      ::close(told[1]);
      int said[2] = {-1, first < 0 ? errno : EPIPE};
      if (first > 0) {
        ssize_t got;
        do got = ::read(told[0], said, sizeof said);
        while (got < 0 && errno == EINTR);
        if (got != sizeof said) said[0] = -1;
        while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
        }
      }
      ::close(told[0]);
      worker = said[0];
      failure = said[1];
    }
    ::close(connection);
    ::close(errors);
    const int reply[2] = {static_cast<int>(worker), failure};
    if (::send(socket, reply, sizeof reply, MSG_NOSIGNAL) != sizeof reply) ::_exit(0);
  }
}

// At the bench's exit: the launcher finds its socket closed and ends, and is
// reaped, so that nothing of the bench's outlives it. One that has not ended
// a moment later (stopped, say) is killed: the exit never waits for it.
void stop_launcher() {
  // A launch still under way (its thread left behind by a stop that did not
  // wait for it) holds the socket: the launcher is only killed then.
  const std::unique_lock<std::mutex> lock(launching, std::try_to_lock);
  if (lock.owns_lock() && launcher_socket >= 0) {
    ::close(launcher_socket);
    launcher_socket = -1;
  }
  if (launcher_pid > 0) end_child(launcher_pid, launcher_ending_time);
  launcher_pid = -1;
}

}  // namespace

void start_launcher() {
  if (launcher_socket >= 0) return;
  // Orphans come to the bench: the workers, once the launcher's first child
  // that forked them has exited.
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
  const pid_t bench = ::getpid();
  const pid_t launcher = ::fork();
  if (launcher == 0) {
    ::close(ends[0]);
    run_launcher(ends[1], bench);
  }
  ::close(ends[1]);
  if (launcher < 0) {
    ::close(ends[0]);
    return;
  }
  launcher_socket = ends[0];
  launcher_pid = launcher;
  std::atexit(stop_launcher);
}

pid_t launch_worker(int connection, int errors, uint64_t address_space, uint64_t processor_seconds) {
  const std::lock_guard<std::mutex> lock(launching);
  if (launcher_socket < 0) return -1;
  const Request request{address_space, processor_seconds};
  int reply[2] = {-1, 0};
  ssize_t got = -1;
  if (send_with_descriptors(launcher_socket, request, connection, errors) == sizeof request) {
    do got = ::recv(launcher_socket, reply, sizeof reply, 0);
    while (got < 0 && errno == EINTR);
  }
  if (got != sizeof reply || reply[0] <= 0) {
    // The launcher is gone or could not fork: workers come from the executable from now on.
    ::close(launcher_socket);
    launcher_socket = -1;
    return -1;
  }
  return reply[0];
}

}  // namespace bench::worker
