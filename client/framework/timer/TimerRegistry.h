// Thread timers of one module: SetTimer without a window, recorded as {timer id, receiver}. A
// timer fires on the thread that started it, from that thread's message loop; its receiver is
// called outside the registry's lock, so it may start or stop timers. Each module that starts
// timers links its own copy (the timerregistry object library) and so keeps its own table.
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

// Starts a repeating thread timer of elapseMs for func; its id, or 0 on failure (nothing
// registered).
UINT_PTR start(UINT elapseMs, ITimerFunc* func);
// Kills the timer and forgets it: func is never called for it again; 0 is no timer. Call on the
// thread that started it.
void stop(UINT_PTR id);

}  // namespace TimerRegistry
