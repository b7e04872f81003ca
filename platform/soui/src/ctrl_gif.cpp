// GIF player: shows the frames of a "gif" skin in turn, on a window timer, while visible.
#include "internal.h"
#include "soui/hostwnd.h"
#include "soui/window.h"

namespace SOUI {
namespace {
// There is one timer per player window, shared by Restart, Step and the window procedure.
constexpr UINT_PTR kFrameTimer = 1;
}

bool SGifPlayer::RegisterNativeClass(HINSTANCE hInst) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WndProc;
  wc.hInstance = hInst;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = NativeClassName();
  // A class that is already registered counts as success, so calling this again still returns
  // true.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND SGifPlayer::CreateNative(HWND parent, const std::wstring&) {
  // CreateWindowExW looks the class up with this instance, which is taken from the parent window.
  HINSTANCE hInst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  HWND h = CreateWindowExW(0, NativeClassName(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                           rect_.left, rect_.top, rect_.Width(), rect_.Height(), parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), hInst, nullptr);
  if (h) {
    hwnd_ = h;
    // Set after creation, so messages sent during CreateWindowExW find no object and go to
    // DefWindowProcW.
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Restart();
  }
  return h;
}

bool SGifPlayer::SetAttribute(const std::wstring& name, const std::wstring& value, BOOL loading) {
  bool ok = SWindow::SetAttribute(name, value, loading);
  if (ok && name == L"skin" && !loading) Restart();
  return ok;
}

void SGifPlayer::Restart() {
  frame_ = 0;
  if (!hwnd_) return;
  // The frame property returns to 0 along with frame_.
  SetPropW(hwnd_, kPropFrame, nullptr);
  KillTimer(hwnd_, kFrameTimer);
  // The animation runs only when there is more than one frame and the player is visible, starting
  // with the first frame's delay.
  if (skin_ && skin_->GetFrameCount() > 1 && IsVisible())
    SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(skin_->GetFrameDelay(0)), nullptr);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void SGifPlayer::Step() {
  // The timer is killed and re-armed on each tick because every frame has its own delay. A hidden
  // player or a single-frame skin simply stops. With 3 frames the sequence is 0, 1, 2, 0.
  KillTimer(hwnd_, kFrameTimer);
  if (!skin_ || skin_->GetFrameCount() <= 1 || !IsVisible()) return;
  frame_ = (frame_ + 1) % skin_->GetFrameCount();
  SetPropW(hwnd_, kPropFrame, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(frame_)));
  InvalidateRect(hwnd_, nullptr, FALSE);
  SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(skin_->GetFrameDelay(frame_)), nullptr);
}

void SGifPlayer::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  // The frame is chosen on the skin before drawing, which then uses state 0.
  if (skin_) skin_->SelectFrame(frame_);
  PaintOwnerDrawn(dc, 0, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(hwnd_, &ps);
}

LRESULT CALLBACK SGifPlayer::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<SGifPlayer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    switch (msg) {
      case WM_PAINT:
        self->Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_TIMER:
        if (wp == kFrameTimer) {
          self->Step();
          return 0;
        }
        break;
      case WM_SHOWWINDOW:
        // The style changes after this message: restart once it has.
        PostMessageW(hwnd, WM_APP, 0, 0);
        break;
      case WM_APP:
        self->Restart();
        return 0;
      case WM_NCHITTEST:
        // Lets mouse input fall through to the host window underneath.
        return HTTRANSPARENT;
      case WM_NCDESTROY:
        // Clears the timer and the frame property before the window is gone.
        KillTimer(hwnd, kFrameTimer);
        RemovePropW(hwnd, kPropFrame);
        break;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace SOUI
