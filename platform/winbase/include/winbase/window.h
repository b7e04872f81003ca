// Base of an object that owns one native window. The window class is registered once per
// process on first creation. The object is bound to its window from the very first message the
// window receives (some systems send WM_GETMINMAXINFO before WM_NCCREATE), every message goes to
// processMessage and whatever it leaves unhandled to DefWindowProcW. A window destroyed while
// one of its messages is being handled is finished (onFinalMessage) only when the outermost
// message returns, so a handler may destroy its own window and the object may delete itself in
// onFinalMessage. GUI thread only.
#pragma once

#include <windows.h>

namespace winbase {

struct WindowClass {
  const wchar_t* name;
  UINT style;
  HCURSOR cursor;
  HBRUSH background;
};

class Window {
 public:
  Window() = default;
  virtual ~Window();

  // Creates the native window; null on failure. A rect of null means CW_USEDEFAULT with zero
  // size. When the window was made but its creation refused (WM_NCCREATE or WM_CREATE), its
  // final message has come before create() returns: an object that deletes itself in
  // onFinalMessage is then already gone, and create() returns null without touching it.
  HWND create(HWND parent, const RECT* rect, const wchar_t* title, DWORD style, DWORD exStyle);
  HWND hwnd() const { return hwnd_; }
  bool destroyWindow();
  // How many of this window's messages are being handled right now.
  int nesting() const { return nesting_; }

  // The object bound to a window of a winbase class, or null.
  static Window* fromHandle(HWND hwnd);

 protected:
  virtual const WindowClass& windowClass() const = 0;
  // True when the message was handled; result is then the message's result.
  virtual bool processMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) = 0;
  // After the window's last message (WM_NCDESTROY) has returned; the object may delete itself.
  virtual void onFinalMessage(HWND hwnd) {}

 private:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  int nesting_ = 0;
  bool finalPending_ = false;
  // Set while create() runs: the destructor marks it, so create() knows the object is gone.
  bool* deletedDuringCreate_ = nullptr;
};

// Centres the window over hwndCenter, or with null over its parent (child windows) or owner;
// over the work area of the nearest monitor when there is none or it is hidden or minimised.
// The result is kept inside the work area. False when the window does not exist.
bool centerWindow(HWND hwnd, HWND hwndCenter = nullptr);

}  // namespace winbase
