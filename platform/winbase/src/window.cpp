#include "winbase/window.h"

#include <set>
#include <string>

#include "winbase/module.h"

namespace winbase {

namespace {

// The object whose window CreateWindowExW is making on this thread: the window procedure binds
// it on the first message, whatever that message is.
thread_local Window* t_creating = nullptr;

// Registered class names (GUI thread only).
std::set<std::wstring>& registeredClasses() {
  static std::set<std::wstring>* names = new std::set<std::wstring>();
  return *names;
}

}  // namespace

Window::~Window() {
  // A create() still on the stack must not touch the object once it returns.
  if (deletedDuringCreate_) *deletedDuringCreate_ = true;
  if (hwnd_) {
    // The object is going: the window's remaining messages go to the default procedure.
    SetWindowLongPtrW(hwnd_, 0, 0);
    HWND h = hwnd_;
    hwnd_ = nullptr;
    DestroyWindow(h);
  }
}

Window* Window::fromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  wchar_t name[256];
  if (!GetClassNameW(hwnd, name, 256) || !registeredClasses().count(name)) return nullptr;
  return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, 0));
}

HWND Window::create(HWND parent, const RECT* rect, const wchar_t* title, DWORD style,
                    DWORD exStyle) {
  if (hwnd_) return hwnd_;
  const WindowClass& wc = windowClass();
  HINSTANCE instance = Module::instance();
  if (!registeredClasses().count(wc.name)) {
    WNDCLASSEXW c = {};
    c.cbSize = sizeof(c);
    c.style = wc.style;
    c.lpfnWndProc = &Window::windowProc;
    c.cbWndExtra = sizeof(LONG_PTR);
    c.hInstance = instance;
    c.hCursor = wc.cursor;
    c.hbrBackground = wc.background;
    c.lpszClassName = wc.name;
    if (!RegisterClassExW(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    registeredClasses().insert(wc.name);
  }
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, w = 0, h = 0;
  if (rect) {
    x = rect->left;
    y = rect->top;
    w = rect->right - rect->left;
    h = rect->bottom - rect->top;
  }
  Window* outer = t_creating;
  t_creating = this;
  // A refused creation (WM_NCCREATE or WM_CREATE said no) sends the final message inside
  // CreateWindowExW, and onFinalMessage may delete the object there.
  bool deleted = false;
  deletedDuringCreate_ = &deleted;
  HWND made = CreateWindowExW(exStyle, wc.name, title ? title : L"", style, x, y, w, h, parent,
                              nullptr, instance, nullptr);
  // Nothing reached the procedure when creation failed early.
  if (t_creating == this) t_creating = outer;
  if (deleted) return nullptr;
  deletedDuringCreate_ = nullptr;
  if (!made) hwnd_ = nullptr;
  return made;
}

bool Window::destroyWindow() { return hwnd_ && DestroyWindow(hwnd_); }

LRESULT CALLBACK Window::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, 0));
  if (!w && t_creating && !t_creating->hwnd_) {
    w = t_creating;
    t_creating = nullptr;
    w->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(w));
  }
  if (!w) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return w->dispatch(hwnd, msg, wParam, lParam);
}

LRESULT Window::dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ++nesting_;
  LRESULT result = 0;
  if (!processMessage(hwnd, msg, wParam, lParam, result))
    result = DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, 0, 0);
    hwnd_ = nullptr;
    finalPending_ = true;
  }
  if (--nesting_ == 0 && finalPending_) {
    finalPending_ = false;
    onFinalMessage(hwnd);  // may delete this
  }
  return result;
}

}  // namespace winbase
