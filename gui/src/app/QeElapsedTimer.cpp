/*
 * Gives a millisecond tick count as a 64-bit value, from GetTickCount64 when kernel32 exports it,
 * and otherwise from GetTickCount extended across its 32-bit wraps.
 */
#include "qegui/QeElapsedTimer.h"

#include <windows.h>

#include <mutex>

namespace {
typedef ULONGLONG(WINAPI* TickCount64Fn)();

int64_t extendedTickCount() {
  static std::mutex lock;
  static DWORD last = 0;
  static int64_t high = 0;
  std::lock_guard<std::mutex> hold(lock);
  DWORD t = GetTickCount();
  // A smaller reading means the counter wrapped, so one 2^32 step is added; counting every wrap
  // needs a call within each 2^32 ms cycle.
  if (t < last) high += int64_t(1) << 32;
  last = t;
  return high + t;
}
}  // namespace

int64_t QeElapsedTimer::now() {
  static TickCount64Fn fn = reinterpret_cast<TickCount64Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "GetTickCount64")));
  return fn ? static_cast<int64_t>(fn()) : extendedTickCount();
}

void QeElapsedTimer::start() {
  start_ = now();
  reserved_ = 0;
}
