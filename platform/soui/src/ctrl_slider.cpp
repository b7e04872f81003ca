// Slider: a native trackbar. Only the user's moves raise EventSliderPos.
#include <windows.h>
#include <commctrl.h>

#include "soui/hostwnd.h"
#include "soui/window.h"

namespace SOUI {

// Creates a horizontal trackbar without tick marks at the control's rect, using the control's id
// as the child id; its scroll notifications reach the host as WM_HSCROLL, which routes them to
// OnScroll.
HWND SSliderBar::CreateNative(HWND parent, const std::wstring&) {
  return CreateWindowExW(0, TRACKBAR_CLASSW, L"",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TBS_HORZ |
                             TBS_NOTICKS | TBS_BOTH,
                         rect_.left, rect_.top, rect_.Width(), rect_.Height(), parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), nullptr, nullptr);
}

void SSliderBar::AfterCreate(pugi::xml_node node) {
  // Without attributes the range is 0 to 100 and the value 0; the range is set first so the value
  // is clamped against the layout's range.
  SetRange(node.attribute("min").as_int(0), node.attribute("max").as_int(100));
  SetValue(node.attribute("value").as_int(0));
}

// The FALSE on the minimum skips a redraw, and the TRUE on the maximum redraws once for both
// changes.
void SSliderBar::SetRange(int min, int max) {
  if (!hwnd_) return;
  ::SendMessageW(hwnd_, TBM_SETRANGEMIN, FALSE, min);
  ::SendMessageW(hwnd_, TBM_SETRANGEMAX, TRUE, max);
}

void SSliderBar::GetRange(int* min, int* max) const {
  *min = hwnd_ ? static_cast<int>(::SendMessageW(hwnd_, TBM_GETRANGEMIN, 0, 0)) : 0;
  *max = hwnd_ ? static_cast<int>(::SendMessageW(hwnd_, TBM_GETRANGEMAX, 0, 0)) : 0;
}

void SSliderBar::SetValue(int value) {
  if (!hwnd_) return;
  ::SendMessageW(hwnd_, TBM_SETPOS, TRUE, value);
  // Stores the position the trackbar actually kept, after clamping, as already reported, so a
  // value set in code never raises EventSliderPos from OnScroll.
  reported_ = GetValue();
}

int SSliderBar::GetValue() const {
  return hwnd_ ? static_cast<int>(::SendMessageW(hwnd_, TBM_GETPOS, 0, 0)) : 0;
}

void SSliderBar::OnScroll(UINT code) {
  // TB_ENDTRACK only marks the end of a drag and carries no new position of its own.
  if (code == TB_ENDTRACK) return;
  int pos = GetValue();
  // Only a change from the last reported position fires: dragging from 40 to 45 fires once with
  // 45, and a following notification still at 45 fires nothing.
  if (pos == reported_) return;
  reported_ = pos;
  EventSliderPos e(this);
  e.nPos = pos;
  FireEvent(&e);
}

// Lets the trackbar paint its background with the host's pattern brush; without a host it returns
// null and the system default is used.
HBRUSH SSliderBar::OnCtlColor(HDC dc) { return host_ ? host_->ControlBackground(dc, this) : nullptr; }

}  // namespace SOUI
