// A thread's end in the native (sanitizer) build: the thread's own exit runs the destructor of a
// thread-local marker, which signals everyone waiting. Nothing of the thread's code runs after
// its thread-local objects are destroyed.
#include "thread_end.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace nettest {

struct ThreadEnd::State {
  std::mutex m;
  std::condition_variable cv;
  bool ended = false;
};

namespace {

struct Marker {
  std::shared_ptr<ThreadEnd::State> state = std::make_shared<ThreadEnd::State>();
  ~Marker() {
    std::lock_guard<std::mutex> lock(state->m);
    state->ended = true;
    state->cv.notify_all();
  }
};

}  // namespace

ThreadEnd ThreadEnd::of_this_thread() {
  thread_local Marker marker;
  ThreadEnd end;
  end.state_ = marker.state;
  return end;
}

bool ThreadEnd::wait(int timeout_ms) const {
  if (!state_) return false;
  std::unique_lock<std::mutex> lock(state_->m);
  return state_->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this] { return state_->ended; });
}

}  // namespace nettest
