// Progress of long work on standard error, redrawn in place on one line, when
// standard error is a terminal; nothing otherwise (logs, tests, pipes). Once
// the work has run a moment, the line ends with the time it has left at the
// pace so far.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace bench::cli {

class ProgressBar {
 public:
  // `label` starts the line ("replay"); `total` is the count of steps.
  ProgressBar(std::string label, long long total);
  ~ProgressBar();  // ends the line if one was drawn

  // `done` of the total steps are done; `detail` follows the bar.
  void update(long long done, std::string_view detail);

 private:
  std::string label_;
  long long total_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_drawn_;
};

}  // namespace bench::cli
