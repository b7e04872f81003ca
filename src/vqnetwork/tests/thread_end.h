// The end of a thread, taken by the thread itself and waited for by another: a recorder of sink
// calls must not end while a library thread that called into it is still finishing.
#pragma once

#include <memory>

namespace nettest {

class ThreadEnd {
 public:
  // The end of the calling thread.
  static ThreadEnd of_this_thread();
  // True once the thread has ended; false when timeout_ms pass first.
  bool wait(int timeout_ms) const;
  bool valid() const { return state_ != nullptr; }

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace nettest
