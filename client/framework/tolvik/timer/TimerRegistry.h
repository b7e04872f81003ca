// Thread timers of this module: Win32 timer id -> ITimerFunc. A timer fires on the thread that
// started it, from that thread's message loop.
#pragma once

#include <winsock2.h>
#include <windows.h>

class ITimerFunc {
 public:
  virtual void onTimer(int timerId) = 0;

 protected:
  ~ITimerFunc() {}
};

namespace TimerRegistry {

// Starts a thread timer of elapse ms for func; its id, or 0 on failure (nothing registered).
UINT_PTR start(UINT elapse, ITimerFunc* func);
// Kills the timer and forgets it. The client's own timers run for the life of the process;
// this is for objects that do end (and for tests).
void stop(UINT_PTR id);

}  // namespace TimerRegistry
