// Static text and image: owner-drawn statics that paint over the host's background.
#include "soui/window.h"

namespace SOUI {

// SS_OWNERDRAW leaves all painting to the owner: each paint request comes to the host as
// WM_DRAWITEM and is passed to OnDrawItem.
HWND SStatic::CreateNative(HWND parent, const std::wstring& text) {
  return CreateWindowExW(0, L"STATIC", text.c_str(),
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_OWNERDRAW, rect_.left,
                         rect_.top, rect_.Width(), rect_.Height(), parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), nullptr, nullptr);
}

void SStatic::OnDrawItem(DRAWITEMSTRUCT* dis) {
  std::wstring align = GetAttribute(L"align");
  UINT format = DT_NOPREFIX;
  // Any align value other than "center" or "right" leaves the text left-aligned.
  if (align == L"center") format |= DT_CENTER;
  else if (align == L"right") format |= DT_RIGHT;
  // With multiLines "1" the text wraps at words; otherwise it stays on one vertically centred line
  // that ends in an ellipsis when it does not fit.
  if (GetAttribute(L"multiLines") == L"1") format |= DT_WORDBREAK;
  else format |= DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  // A disabled control is drawn with state 3 and any other with state 0, the same states
  // PaintBackground passes to control skins.
  PaintOwnerDrawn(dis->hDC, IsDisabled() ? 3 : 0, format);
}

}  // namespace SOUI
