// The real `gauge-bench serve` started on 127.0.0.1 and a free port, for the
// server's tests: its address read from what it prints, an HTTP client for
// it, and SIGINT to end it. The server and its workers form a process group
// of their own, killed whole should the server not stop when told.
#pragma once

#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../http/http_client.h"
#include "../http/patience.h"

namespace bench::testing {

using Json = nlohmann::json;

// The frame rate the tests' servers run at unless a test gives its own: a
// third of the default, since a panel of sanitized workers at 60 frames a
// second keeps a whole core busy while the tests around it wait for one.
inline constexpr int served_rate = 20;

// The children of `parent` named `name` (all of them with none): its module
// workers are "gauge-worker", the launcher that forks them "gauge-launcher".
inline std::vector<pid_t> children_of(pid_t parent, std::string_view name = {}) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold spaces, so read after its ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    const size_t named = line.find('(') + 1;
    if (ppid == parent && (name.empty() || line.substr(named, line.rfind(')') - named) == name)) {
      children.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  return children;
}

class ServedPanel {
 public:
  // How far the constructor waits: until the server has printed its address
  // (and so listens), or only until it has started.
  enum class Awaiting { address, nothing };

  // `arguments` follow `gauge-bench serve`; --port 0 is added unless they
  // give a port, --rate served_rate unless they give a rate, and a frame
  // deadline no module misses unless they give one.
  explicit ServedPanel(std::vector<std::string> arguments, Awaiting awaiting = Awaiting::address) {
    if (std::find(arguments.begin(), arguments.end(), "--rate") == arguments.end()) {
      arguments.insert(arguments.end(), {"--rate", std::to_string(served_rate)});
    }
    // A loaded machine may take longer than a frame for a module's frame:
    // the tests' frames wait for every module unless they test the deadline.
    if (std::find(arguments.begin(), arguments.end(), "--frame-deadline") == arguments.end()) {
      arguments.insert(arguments.end(), {"--frame-deadline", "3600000"});
    }
    errors_ = std::filesystem::temp_directory_path() /
              ("served-panel-" + std::to_string(getpid()) + "-" + std::to_string(++started_) + ".err");
    int output[2];
    if (pipe(output) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> all = {GAUGE_BENCH_EXECUTABLE, "serve"};
    if (std::find(arguments.begin(), arguments.end(), "--port") == arguments.end()) {
      all.insert(all.end(), {"--port", "0"});
    }
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot start gauge-bench");
    if (pid_ == 0) {
      // A test that dies (an abort, a crash) takes its server down with it,
      // and the server ends its workers: nothing outlives the test run.
      if (setpgid(0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
      const int errors = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errors < 0 || dup2(output[1], STDOUT_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(127);
      close(output[0]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    group_ = pid_;
    setpgid(pid_, pid_);  // also here, so that the group exists before either side goes on
    close(output[1]);
    output_ = output[0];
    if (awaiting == Awaiting::nothing) return;
    // The server prints its address once its panel's first frame has run,
    // however long that takes, or ends.
    const std::string line = read_line();
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(R"(http://127\.0\.0\.1:(\d+)/(\?token=([0-9a-f]+))?)"))) {
      const std::string said = errors();
      end_group();
      close(output_);
      throw std::runtime_error("gauge-bench serve printed no address: '" + line + "'; it said: " + said);
    }
    port_ = std::stoi(match[1].str());
    token_ = match[3].str();
  }
  ~ServedPanel() {
    if (pid_ > 0) stop();
    end_group();
    if (output_ >= 0) close(output_);
    std::filesystem::remove(errors_);
  }
  ServedPanel(const ServedPanel&) = delete;
  ServedPanel& operator=(const ServedPanel&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& token() const { return token_; }  // empty when none is required
  std::string errors() const {
    std::ifstream in(errors_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // With the access token in the query when the server requires one.
  std::string with_token(const std::string& path) const {
    if (token_.empty()) return path;
    return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + token_;
  }

  Reply get(const std::string& path, const Headers& headers = {}) const {
    return round_trip(port_, request_bytes(port_, "GET", with_token(path), headers), patience_seconds);
  }
  // Without the token, whatever the server requires.
  Reply get_as_is(const std::string& path, const Headers& headers = {}) const {
    return round_trip(port_, request_bytes(port_, "GET", path, headers), patience_seconds);
  }
  Reply post(const std::string& path, const std::string& body, Headers headers = {},
             const std::string& content_type = "application/json") const {
    headers.emplace_back("Content-Type", content_type);
    return ask("POST", path, body, headers);
  }
  Reply ask(std::string_view method, const std::string& path, const std::string& body = {},
            const Headers& headers = {}) const {
    return round_trip(port_, request_bytes(port_, method, with_token(path), headers, body), patience_seconds);
  }

  // Follows the event stream: `more` is given what the stream has carried
  // (its body) whenever more comes, until it says no or the stream ends.
  void follow_events(const std::function<bool(const std::string& received)>& more) const {
    HttpConnection connection(port_);
    if (!connection.connected() || !connection.send(request_bytes(port_, "GET", with_token("/api/events")))) return;
    connection.receive(
        [&](const std::string& received) {
          const size_t body = received.find("\r\n\r\n");
          return body != std::string::npos && !more(received.substr(body + 4));
        },
        patience_seconds);
  }
  Json state() const { return get("/api/state").body; }
  Json panel() const { return get("/api/panel").body; }

  // The state of a frame run after every change made so far.
  Json next_state() const {
    const uint64_t now = state()["frame"].get<uint64_t>();
    Json later;
    eventually([&] {
      later = state();
      return later["frame"].get<uint64_t>() > now + 1;
    });
    return later;
  }

  // Sends `signal`; returns the exit status, or -1 when it did not end
  // within `seconds` and was killed, with its workers.
  int stop(int signal = SIGINT, double seconds = patience_seconds) {
    kill(pid_, signal);
    int status = 0;
    const bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended) end_group();
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // The first line the server prints, or what it printed before it ended
  // or ran out of patience.
  std::string read_line() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience_seconds);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd waiting{output_, POLLIN, 0};
      if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) == 0) break;
      char c = 0;
      if (read(output_, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }

  // Whatever of the server's group is left (the server, its workers) is killed.
  void end_group() {
    if (group_ <= 0) return;
    kill(-group_, SIGKILL);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
    group_ = -1;
  }

  static inline int started_ = 0;
  pid_t pid_ = -1;
  pid_t group_ = -1;
  int output_ = -1;
  int port_ = 0;
  std::string token_;
  std::filesystem::path errors_;
};

}  // namespace bench::testing
