/*
 * Keeps the module's table of windowless thread timers: start asks SetTimer for a new id and
 * records it with its receiver, timerProc looks the id up and calls that receiver, and stop kills
 * the timer and erases its entry. One critical section guards the table, and find releases it
 * before the receiver runs, so onTimer may itself call stop.
 */
#include "timer_registry.h"

#include <algorithm>

namespace {
// Set up when the module loads, like the rest of the module's statics, and kept until it
// unloads.
[[maybe_unused]] TimerRegistry& g_registry = TimerRegistry::instance();
}  // namespace

TimerRegistry& TimerRegistry::instance() {
  // Allocated once and never deleted, so the table outlives the module's static destructors.
  static TimerRegistry* registry = new TimerRegistry;
  return *registry;
}

TimerRegistry::TimerRegistry() { InitializeCriticalSection(&lock_); }

UINT_PTR TimerRegistry::start(UINT elapseMs, ITimerFunc* func) {
  UINT_PTR id = SetTimer(nullptr, 0, elapseMs, &TimerRegistry::timerProc);
  if (id != 0) add(id, func);
  return id;
}

void TimerRegistry::stop(UINT_PTR id) {
  if (id == 0) return;
  KillTimer(nullptr, id);
  EnterCriticalSection(&lock_);
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [id](const std::pair<UINT_PTR, ITimerFunc*>& t) {
                                 return t.first == id;
                               }),
                timers_.end());
  LeaveCriticalSection(&lock_);
}

void TimerRegistry::add(UINT_PTR id, ITimerFunc* func) {
  EnterCriticalSection(&lock_);
  timers_.emplace_back(id, func);
  LeaveCriticalSection(&lock_);
}

ITimerFunc* TimerRegistry::find(UINT_PTR id) {
  ITimerFunc* func = nullptr;
  EnterCriticalSection(&lock_);
  for (const auto& t : timers_) {
    if (t.first == id) {
      func = t.second;
      break;
    }
  }
  LeaveCriticalSection(&lock_);
  return func;
}

void CALLBACK TimerRegistry::timerProc(HWND, UINT, UINT_PTR id, DWORD) {
  ITimerFunc* func = instance().find(id);
  if (func) func->onTimer((int)id);
}
