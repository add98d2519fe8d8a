// Requests drawn at random from what the live server's API takes and what it
// refuses: window backgrounds spelled with up to a thousand leading zeros,
// modules' bitmaps (of modules that are and are not there), tokens known and
// unknown, clicks, states, paths that are not there, timelines and
// recordings started and stopped. For the tests and the benchmark of the
// server's memory; `resident_mib` is what they measure.
#pragma once

#include <fmt/format.h>
#include <sys/types.h>

#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../http/http_client.h"

namespace bench::testing {

class RandomRequests {
 public:
  RandomRequests(int port, unsigned seed) : port_(port), draw_(seed) {}

  std::string next() {
    switch (any(8)) {
      case 0:
        return request_bytes(port_, "GET",
                             "/api/window/" + std::string(any(1000), '0') + std::to_string(any(3)) + "/background.png");
      case 1:
        return request_bytes(port_, "GET", fmt::format("/api/module/{}/bitmap/{}.png", modules[any(4)], any(600) - 100));
      case 2:
        return request_bytes(port_, "POST", "/api/tokens", {},
                             fmt::format(R"({{"0x{:X}": {}}})", any(0x400), any(100000) / 7.0));
      case 3:
        return request_bytes(port_, "POST", "/api/click", {},
                             fmt::format(R"({{"gauge": {}, "x": {}, "y": {}}})", any(20), any(400), any(400)));
      case 4:
        return request_bytes(port_, "GET", "/api/state");
      case 5:
        return request_bytes(port_, "GET", "/api/" + std::string(any(100), 'x') + "?token=" + std::to_string(any(1000)));
      case 6:
        return request_bytes(port_, "POST", "/api/timeline", {},
                             fmt::format("time,airspeed,0x{:X}\n0,{}\n", any(0x400), any(200)));
      default:
        return request_bytes(port_, "POST", "/api/recording", {},
                             any(2) ? R"({"action": "start"})" : R"({"action": "stop"})");
    }
  }

 private:
  inline static const std::vector<std::string> modules = {"Tarvon_Airspeed", "Tarvik_Altimeter", "Nothing", "%2e%2e"};

  int any(int count) { return static_cast<int>(draw_() % static_cast<unsigned>(count)); }

  int port_;
  std::mt19937 draw_;
};

// Requests one after another on one connection, kept while the server keeps
// it, and a new one when it does not (after an answer that closes it): a
// connection of each request's own costs more than most of the requests.
class KeptConnection {
 public:
  explicit KeptConnection(int port) : port_(port) {}

  // The status of the answer to `request`; 0 when none came.
  int ask(const std::string& request) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!connection_ || connection_->ended()) connection_.emplace(port_);
      const bool fresh = attempt == 1 || !used_;
      used_ = true;
      if (connection_->send(request)) {
        const std::string received = connection_->receive(
            [](const std::string& bytes) { return whole_response_length(bytes) != 0; }, patience);
        const size_t length = whole_response_length(received);
        if (length != 0 && received.starts_with("HTTP/1.")) {
          const int status = std::stoi(received.substr(9, 3));
          connection_->consume(length);
          return status;
        }
      }
      // A kept connection the server had closed meanwhile: once more on a new one.
      connection_.reset();
      used_ = false;
      if (fresh) return 0;
    }
    return 0;
  }

 private:
  static constexpr double patience = 60;
  int port_;
  std::optional<HttpConnection> connection_;
  bool used_ = false;  // whether connection_ has carried a request
};

// A size the kernel tells of a process, in MiB ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
inline double status_mib(pid_t process, std::string_view field) {
  std::ifstream status(fmt::format("/proc/{}/status", process));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024;
  }
  return 0;
}

// A process's resident size, and the largest it has been.
inline double resident_mib(pid_t process) { return status_mib(process, "VmRSS:"); }
inline double peak_resident_mib(pid_t process) { return status_mib(process, "VmHWM:"); }

}  // namespace bench::testing
