// Runs the thread's message loop until a condition holds or a time limit passes.
#pragma once

#include <windows.h>

#include <functional>

inline bool pumpUntil(const std::function<bool()>& done, DWORD limitMs = 30000) {
  DWORD begin = GetTickCount();
  while (!done()) {
    if (GetTickCount() - begin > limitMs) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}
