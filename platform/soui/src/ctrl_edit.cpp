// Edit box: a borderless native edit inside a frame that the host paints from the skin.
#include "soui/hostwnd.h"
#include "soui/window.h"

namespace SOUI {

SEdit::~SEdit() {
  // The brush comes from CreateNative and is handed out by OnCtlColor, so it lives as long as the
  // control.
  if (background_) DeleteObject(background_);
}

RECT SEdit::NativeRect() const {
  // The default inset is 8 pixels on each side horizontally, and -1 vertically means centre on one
  // line. "inset" can give one value ("4") or both ("4,2").
  int inset[2] = {8, -1};
  ParseInts(GetAttribute(L"inset"), inset, 2);
  // Vertically centred on one line of the font unless an inset says otherwise.
  int lineHeight = 16;
  // The screen DC is used only to measure the control's font. If measuring fails, 16 is kept.
  if (HDC dc = GetDC(nullptr)) {
    HGDIOBJ old = SelectObject(dc, Font());
    TEXTMETRICW tm;
    if (GetTextMetricsW(dc, &tm)) lineHeight = tm.tmHeight + 2;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  RECT r = rect_;
  r.left += inset[0];
  r.right -= inset[0];
  if (inset[1] >= 0) {
    r.top += inset[1];
    r.bottom -= inset[1];
  } else if (rect_.Height() > lineHeight) {
    // For example, a 30-pixel frame and an 18-pixel line put the edit 6 pixels down and 18 pixels
    // tall. A frame no taller than the line keeps its full height.
    r.top += (rect_.Height() - lineHeight) / 2;
    r.bottom = r.top + lineHeight;
  }
  if (r.right < r.left) r.right = r.left;
  return r;
}

HWND SEdit::CreateNative(HWND parent, const std::wstring& text) {
  password_ = GetAttribute(L"password") == L"1";
  COLORREF c;
  if (ParseColor(GetAttribute(L"colorBkgnd"), &c)) backColor_ = c;
  // The brush is kept for OnCtlColor, so the edit's own area paints in backColor_.
  background_ = CreateSolidBrush(backColor_);
  RECT r = NativeRect();
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL;
  if (password_) style |= ES_PASSWORD;
  // The edit is placed at NativeRect rather than rect_, so the host-painted frame shows around it.
  HWND h = CreateWindowExW(0, L"EDIT", text.c_str(), style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), nullptr, nullptr);
  if (!h) return nullptr;
  int limit = _wtoi(GetAttribute(L"maxLength").c_str());
  // A maxLength that is zero, missing or non-numeric leaves the native default limit.
  if (limit > 0) ::SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(limit), 0);
  if (password_) ::SendMessageW(h, EM_SETPASSWORDCHAR, L'*', 0);
  return h;
}

bool SEdit::OnCommand(UINT code) {
  if (code == EN_SETFOCUS) {
    EventSetFocus e(this);
    return FireEvent(&e);
  }
  if (code == EN_KILLFOCUS) {
    EventKillFocus e(this);
    return FireEvent(&e);
  }
  return false;
}

HBRUSH SEdit::OnCtlColor(HDC dc) {
  SetTextColor(dc, colorText_);
  SetBkColor(dc, backColor_);
  return background_;
}

}  // namespace SOUI
