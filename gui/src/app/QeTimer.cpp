/*
 * Runs interval timers through WM_TIMER messages sent to one zero-size popup window, owned by a
 * process-lifetime service. QeTimer::start asks the service for an id; the service calls SetTimer
 * and maps that id to the timer. The window procedure passes each WM_TIMER id to fire, which emits
 * that timer's expired signal. The window is created when a timer is started while the map is
 * empty, and destroyed when the last timer is removed or a start into an empty map fails.
 */
#include "qegui/QeTimer.h"

#include <windows.h>

QE_REGISTER_CLASS(QeTimer, QeRttiObject, 'TIMR')

QeTimer::~QeTimer() { stop(); }

void QeTimer::start(int intervalMs) {
  // Restarting with the same interval does nothing, so a running timer keeps its phase.
  if (isActive() && interval_ == intervalMs) return;
  stop();
  interval_ = intervalMs;
  id_ = QeTimerService::instance().start(this, intervalMs);
  // A failed start leaves both fields at -1, the same state that stop leaves.
  if (id_ == -1) interval_ = -1;
}

void QeTimer::stop() {
  if (!isActive()) return;
  QeTimerService::instance().stop(id_);
  id_ = -1;
  interval_ = -1;
}

namespace {

LRESULT CALLBACK timerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      QeTimerService::instance().fire(static_cast<int>(wParam));
      return 0;
    case WM_DESTROY:
      return 1;
    case WM_NCDESTROY:
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

QeTimerService& QeTimerService::instance() {
  static QeTimerService* service = new QeTimerService();  // lives until the process exits
  return *service;
}

bool QeTimerService::createWindow() {
  // The window class is registered once per process; if that fails the atom stays zero and every
  // later createWindow returns false.
  static ATOM atom = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = timerWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = windowClassName();
    return RegisterClassExW(&wc);
  }();
  if (!atom) return false;
  hwnd_ = CreateWindowExW(0, windowClassName(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  return hwnd_ != nullptr;
}

void QeTimerService::destroyWindow() {
  if (hwnd_) DestroyWindow(static_cast<HWND>(hwnd_));
  hwnd_ = nullptr;
}

int QeTimerService::start(QeTimer* timer, int intervalMs) {
  if (timers_.isEmpty() && !hwnd_) createWindow();
  // Ids already in the map are skipped: with nextId_ at 5 and ids 5 and 6 taken, the timer gets 7
  // and nextId_ becomes 8.
  int id = nextId_;
  while (timers_.contains(id)) ++id;
  nextId_ = id + 1;
  UINT_PTR got = hwnd_ ? SetTimer(static_cast<HWND>(hwnd_), static_cast<UINT_PTR>(id),
                                  static_cast<UINT>(intervalMs < 0 ? 0 : intervalMs), nullptr)
                       : 0;
  if (!got) {
    // A timer that could not be set stays inactive, so a later start tries again.
    if (timers_.isEmpty()) destroyWindow();
    return -1;
  }
  // Keyed by the id we asked for: a window timer's return value is only documented as non-zero.
  timers_.set(id, timer);
  return id;
}

void QeTimerService::stop(int id) {
  timers_.remove(id);
  if (hwnd_) KillTimer(static_cast<HWND>(hwnd_), static_cast<UINT_PTR>(id));
  if (timers_.isEmpty()) destroyWindow();
}

void QeTimerService::fire(int id) {
  // A WM_TIMER already queued when its timer was stopped finds nothing here.
  QeTimer* timer = timers_.value(id, nullptr);
  if (timer) timer->expired.emit();
}
