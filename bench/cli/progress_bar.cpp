#include "cli/progress_bar.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "timelines/flight_time.h"

namespace bench::cli {
namespace {

constexpr int bar_width = 30;
// Often enough to look alive, seldom enough to cost nothing.
constexpr auto redraw_interval = std::chrono::milliseconds(100);
// Before this the pace says little: the first steps are slow to start.
constexpr auto pace_known_after = std::chrono::seconds(1);

// ", about 2:05 left" at the pace so far; nothing while it is not yet known.
std::string time_left(std::chrono::steady_clock::duration taken, long long done, long long total) {
  if (taken < pace_known_after || done <= 0 || done >= total) return "";
  const double left = std::ceil(std::chrono::duration<double>(taken).count() * static_cast<double>(total - done) /
                                static_cast<double>(done));
  return fmt::format(", about {} left", timelines::elapsed_text(left, left >= 3600));
}

}  // namespace

ProgressBar::ProgressBar(std::string label, long long total)
    : label_(std::move(label)), total_(total > 0 ? total : 1), shown_(::isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
  if (drawn_) std::fputs("\n", stderr);
}

void ProgressBar::update(long long done, std::string_view detail) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && done < total_ && now - last_drawn_ < redraw_interval) return;
  last_drawn_ = now;
  drawn_ = true;
  const int filled = static_cast<int>(bar_width * done / total_);
  // \r back to the line's start, \x1b[K clears what a longer line left.
  std::fputs(fmt::format("\r{}: [{}{}] {:3}% {}{}\x1b[K", label_, std::string(filled, '#'),
                         std::string(bar_width - filled, '.'), 100 * done / total_, detail,
                         time_left(now - started_, done, total_))
                 .c_str(),
             stderr);
  std::fflush(stderr);
}

}  // namespace bench::cli
