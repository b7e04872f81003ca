// Skinned push button: owner-drawn, with normal, hover, pushed and disabled slices of its skin.
#include "soui/window.h"

namespace SOUI {

HWND SButton::CreateNative(HWND parent, const std::wstring& text) {
  // BS_OWNERDRAW makes the host receive WM_DRAWITEM and pass it to OnDrawItem. id_ becomes the
  // control ID in its notifications.
  HWND h = CreateWindowExW(0, L"BUTTON", text.c_str(),
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_OWNERDRAW,
                           rect_.left, rect_.top, rect_.Width(), rect_.Height(), parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), nullptr, nullptr);
  if (h) {
    hwnd_ = h;
    Subclass();
  }
  return h;
}

LRESULT SButton::OnSubclassMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The hover_ check arms TrackMouseEvent once per entry. WM_MOUSELEAVE clears the flag, so the
  // next move arms it again.
  if (msg == WM_MOUSEMOVE && !hover_) {
    hover_ = true;
    TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd_, 0};
    TrackMouseEvent(&t);
    InvalidateRect(hwnd_, nullptr, FALSE);
  } else if (msg == WM_MOUSELEAVE) {
    hover_ = false;
    InvalidateRect(hwnd_, nullptr, FALSE);
  } else if (msg == WM_ERASEBKGND) {
    // Erasing is skipped because PaintOwnerDrawn draws the host background under the control
    // itself.
    return 1;
  }
  return CallOriginal(msg, wp, lp);
}

bool SButton::OnCommand(UINT code) {
  if (code != BN_CLICKED) return false;
  EventCmd e(this);
  return FireEvent(&e);
}

void SButton::OnDrawItem(DRAWITEMSTRUCT* dis) {
  int state = 0;
  // The skin slice is 0 for normal, 1 for hover, 2 for pushed and 3 for disabled. Disabled takes
  // precedence over pushed, and pushed over hover.
  if (dis->itemState & ODS_DISABLED) state = 3;
  else if (dis->itemState & ODS_SELECTED) state = 2;
  else if (hover_) state = 1;
  PaintOwnerDrawn(dis->hDC, state, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace SOUI
