// The real `gauge-bench serve` started on 127.0.0.1 and a free port, for the
// server's tests: its address read from what it prints, an HTTP client for
// it, and SIGINT to end it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bench::testing {

using Json = nlohmann::json;

// Polls `condition` until it holds or `seconds` pass; returns whether it held.
inline bool eventually(const std::function<bool()>& condition, double seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

struct Reply {
  int status = 0;  // 0: no answer at all
  Json body;
  std::string content_type;
  std::string bytes;
};

class ServedPanel {
 public:
  // `arguments` follow `gauge-bench serve`; --port 0 is added.
  explicit ServedPanel(std::vector<std::string> arguments) {
    errors_ = std::filesystem::temp_directory_path() / ("served-panel-" + std::to_string(getpid()) + "-" +
                                                        std::to_string(++started_) + ".err");
    int output[2];
    if (pipe(output) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> all = {GAUGE_BENCH_EXECUTABLE, "serve", "--port", "0"};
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
      if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
      const int errors = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errors < 0 || dup2(output[1], STDOUT_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(127);
      close(output[0]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(output[1]);
    output_ = output[0];
    const std::string line = read_line(60);
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(R"(http://127\.0\.0\.1:(\d+)/(\?token=([0-9a-f]+))?)")))
      throw std::runtime_error("gauge-bench serve printed no address: '" + line + "'; it said: " + errors());
    port_ = std::stoi(match[1].str());
    token_ = match[3].str();
  }
  ~ServedPanel() {
    if (pid_ > 0) stop();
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

  httplib::Client client(const httplib::Headers& headers = {}) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_default_headers(headers);
    client.set_read_timeout(30);
    return client;
  }

  // With the access token in the query when the server requires one.
  std::string with_token(const std::string& path) const {
    if (token_.empty()) return path;
    return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + token_;
  }

  Reply get(const std::string& path, const httplib::Headers& headers = {}) const {
    return reply_of(client(headers).Get(with_token(path)));
  }
  Reply post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) const {
    return reply_of(client(headers).Post(with_token(path), body, "application/json"));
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

  // Sends `signal`; returns the exit status, or -1 when it did not end within `seconds`.
  int stop(int signal = SIGINT, double seconds = 10) {
    kill(pid_, signal);
    int status = 0;
    const bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  static Reply reply_of(const httplib::Result& result) {
    Reply reply;
    if (!result) return reply;
    reply.status = result->status;
    reply.bytes = result->body;
    reply.content_type = result->get_header_value("Content-Type");
    if (reply.content_type.starts_with("application/json")) reply.body = Json::parse(result->body, nullptr, false);
    return reply;
  }

  std::string read_line(int seconds) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd waiting{output_, POLLIN, 0};
      if (poll(&waiting, 1, 100) <= 0) continue;
      char c = 0;
      if (read(output_, &c, 1) != 1) break;
      if (c == '\n') break;
      line += c;
    }
    return line;
  }

  static inline int started_ = 0;
  pid_t pid_ = -1;
  int output_ = -1;
  int port_ = 0;
  std::string token_;
  std::filesystem::path errors_;
};

}  // namespace bench::testing
