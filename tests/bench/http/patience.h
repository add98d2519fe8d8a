// How long the tests of the server and its transport wait for what must
// happen, and the polling that waits for it.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace bench::testing {

// How long a test waits for what must happen: a passing test never waits
// this out; it is long because a loaded two-core machine running sanitized
// servers with a worker per module may take minutes for what takes a second.
inline constexpr double patience_seconds = 300;

// Polls `condition` until it holds or `seconds` pass; returns whether it held.
inline bool eventually(const std::function<bool()>& condition, double seconds = patience_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

}  // namespace bench::testing
