// A thread's end on Windows: a handle of the thread, signalled once it has wholly ended.
#include "thread_end.h"

#include <windows.h>

namespace nettest {

struct ThreadEnd::State {
  HANDLE thread = nullptr;
  ~State() {
    if (thread) CloseHandle(thread);
  }
};

ThreadEnd ThreadEnd::of_this_thread() {
  ThreadEnd end;
  HANDLE self = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                      SYNCHRONIZE, FALSE, 0)) {
    end.state_ = std::make_shared<State>();
    end.state_->thread = self;
  }
  return end;
}

bool ThreadEnd::wait(int timeout_ms) const {
  return state_ && WaitForSingleObject(state_->thread, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
}

}  // namespace nettest
