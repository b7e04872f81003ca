/*
 * Finds a top-level window owned by a given process whose class name matches without regard to
 * case, by enumerating every top-level window with a shared search record.
 */
#include "setup/process_window.h"
#include "setup/setup_paths.h"

namespace {
struct WindowSearch {
  DWORD processId;
  const std::wstring* className;
  HWND found;
};

BOOL CALLBACK matchWindow(HWND hwnd, LPARAM param) {
  WindowSearch* s = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->processId) return TRUE;
  wchar_t cls[260] = {};
  GetClassNameW(hwnd, cls, 260);
  if (compareNoCase(cls, *s->className) != 0) return TRUE;
  s->found = hwnd;
  // Returning FALSE stops EnumWindows, so the first matching window is the one returned.
  return FALSE;
}
}  // namespace

HWND findProcessWindow(DWORD processId, const std::wstring& className) {
  WindowSearch s = {processId, &className, nullptr};
  EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&s));
  return s.found;
}
