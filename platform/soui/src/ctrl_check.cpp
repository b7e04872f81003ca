// Check box: a native auto check box that reports the mouse press before it toggles.
#include "soui/hostwnd.h"
#include "soui/window.h"

namespace SOUI {

HWND SCheckBox::CreateNative(HWND parent, const std::wstring& text) {
  // BS_AUTOCHECKBOX lets the native button toggle itself on a click and send BN_CLICKED to the
  // host.
  HWND h = CreateWindowExW(0, L"BUTTON", text.c_str(),
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_AUTOCHECKBOX,
                           rect_.left, rect_.top, rect_.Width(), rect_.Height(), parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), nullptr, nullptr);
  if (h) {
    hwnd_ = h;
    Subclass();
  }
  return h;
}

void SCheckBox::AfterCreate(pugi::xml_node node) {
  // Goes through SetCheck, so the initial state raises no event.
  if (node.attribute("checked").as_bool(false)) SetCheck(TRUE);
}

BOOL SCheckBox::IsChecked() const {
  return hwnd_ && ::SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SCheckBox::SetCheck(BOOL checked) {
  if (hwnd_) ::SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

LRESULT SCheckBox::OnSubclassMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The event fires before the native procedure runs, so subscribers still read the old check
  // state. A quick second press arrives as a double click and is reported too. The FireEvent
  // result is ignored, so the press always reaches the native button.
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
    EventLButtonDown e(this);
    // Casting through short keeps negative coordinates when the mouse is captured to the left of
    // or above the control.
    e.pt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    FireEvent(&e);
  }
  return CallOriginal(msg, wp, lp);
}

bool SCheckBox::OnCommand(UINT code) {
  if (code != BN_CLICKED) return false;
  EventCmd e(this);
  return FireEvent(&e);
}

HBRUSH SCheckBox::OnCtlColor(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colorText_);
  return host_ ? host_->ControlBackground(dc, this) : nullptr;
}

}  // namespace SOUI
