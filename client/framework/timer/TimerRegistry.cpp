/*
 * Maps windowless thread-timer ids to their ITimerFunc receivers in one process-lifetime table
 * guarded by a mutex. start creates a timer with SetTimer and records it, and stop kills it and
 * drops the entry. timerProc, run by the thread's message loop, looks up the receiver under the
 * lock and calls onTimer only after releasing it.
 */
#include "TimerRegistry.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Table {
  std::mutex lock;
  std::vector<std::pair<UINT_PTR, ITimerFunc*>> entries;
};

Table& table() {
  static Table* t = new Table;  // lives for the process: timers may fire during shutdown
  return *t;
}

// Caller must hold the table lock; a reused id replaces its old receiver instead of adding a
// duplicate.
void add(UINT_PTR id, ITimerFunc* func) {
  for (auto& entry : table().entries) {
    if (entry.first == id) {
      entry.second = func;
      return;
    }
  }
  table().entries.emplace_back(id, func);
}

ITimerFunc* find(UINT_PTR id) {
  std::lock_guard<std::mutex> lock(table().lock);
  for (auto& entry : table().entries)
    if (entry.first == id) return entry.second;
  return nullptr;
}

void CALLBACK timerProc(HWND, UINT, UINT_PTR id, DWORD) {
  // Called outside the lock: onTimer may start or stop timers.
  if (ITimerFunc* func = find(id)) func->onTimer(static_cast<int>(id));
}

}  // namespace

namespace TimerRegistry {

UINT_PTR start(UINT elapseMs, ITimerFunc* func) {
  std::lock_guard<std::mutex> lock(table().lock);
  // A null window with id 0 makes Windows choose a new id; 0 means failure and nothing is
  // recorded.
  UINT_PTR id = SetTimer(nullptr, 0, elapseMs, timerProc);
  if (id) add(id, func);
  return id;
}

void stop(UINT_PTR id) {
  // An id of 0 is never a live timer, so it returns before touching the lock.
  if (id == 0) return;
  std::lock_guard<std::mutex> lock(table().lock);
  KillTimer(nullptr, id);
  auto& entries = table().entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->first == id) {
      entries.erase(it);
      break;
    }
  }
}

}  // namespace TimerRegistry
