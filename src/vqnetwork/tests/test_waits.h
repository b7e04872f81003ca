// How long the connection tests wait for an event before they give up. Events come within a
// second on an idle machine; a loaded one (several suites at once on two cores) can hold a
// thread for seconds, so only a hang should ever run into this.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace nettest_waits {
constexpr int kLongWaitMs = 30000;

// Polls pred until it holds or ms pass.
inline bool eventually(const std::function<bool()>& pred, int ms = kLongWaitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pred();
}
}  // namespace nettest_waits
