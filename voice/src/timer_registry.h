// The module's thread timers: SetTimer without a window, recorded as {timer id, receiver} under a
// critical section. The timer procedure runs on the thread that started the timer, from its
// message loop, and calls the receiver outside the lock.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "timer_func.h"

class TimerRegistry {
 public:
  static TimerRegistry& instance();

  // Starts a repeating timer for func; its id, or 0 when none could be made.
  UINT_PTR start(UINT elapseMs, ITimerFunc* func);
  // Kills the timer and forgets it: func is never called for it again. Call on the thread that
  // started it.
  void stop(UINT_PTR id);

  void add(UINT_PTR id, ITimerFunc* func);
  ITimerFunc* find(UINT_PTR id);

 private:
  TimerRegistry();
  static void CALLBACK timerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);

  CRITICAL_SECTION lock_;
  std::vector<std::pair<UINT_PTR, ITimerFunc*>> timers_;
};
