// Combo box: a native drop-down list. Only the user's pick raises EventCBSelChange.
#include "soui/window.h"

namespace SOUI {

HWND SComboBox::CreateNative(HWND parent, const std::wstring& text) {
  // A native combo's window height includes its dropped list: a layout height of 24 with the
  // default 160 creates a window 184 tall.
  int drop = _wtoi(GetAttribute(L"dropHeight").c_str());
  if (drop <= 0) drop = 160;
  HWND h = CreateWindowExW(0, L"COMBOBOX", L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS |
                               CBS_DROPDOWNLIST,
                           rect_.left, rect_.top, rect_.Width(), rect_.Height() + drop, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), nullptr, nullptr);
  return h;
}

void SComboBox::AfterCreate(pugi::xml_node node) {
  // The closed box keeps the layout's height.
  if (rect_.Height() > 6)
    ::SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), rect_.Height() - 6);
  for (pugi::xml_node item : node.children("item"))
    InsertItem(-1, Utf8ToWide(item.attribute("text").value()), 0,
               static_cast<LPARAM>(item.attribute("data").as_llong(0)));
  // Applied only when the attribute exists, and through SetCurSel, so no event is raised.
  if (pugi::xml_attribute sel = node.attribute("curSel")) SetCurSel(sel.as_int(-1));
}

int SComboBox::InsertItem(int iPos, const std::wstring& text, int, LPARAM lParam) {
  if (!hwnd_) return -1;
  // CB_INSERTSTRING does not sort, and an index of -1 appends. CB_ERR and CB_ERRSPACE come back
  // negative and map to -1. iIcon is not used.
  LRESULT i = ::SendMessageW(hwnd_, CB_INSERTSTRING, static_cast<WPARAM>(iPos),
                             reinterpret_cast<LPARAM>(text.c_str()));
  if (i < 0) return -1;
  ::SendMessageW(hwnd_, CB_SETITEMDATA, static_cast<WPARAM>(i), lParam);
  return static_cast<int>(i);
}

void SComboBox::ResetContent() {
  if (hwnd_) ::SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
}

BOOL SComboBox::SetCurSel(int index) {
  if (!hwnd_) return FALSE;
  LRESULT r = ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // Index -1 clears the selection and the native call reports CB_ERR for it, so -1 counts as
  // success.
  return index == -1 || r != CB_ERR;
}

int SComboBox::GetCurSel() const {
  return hwnd_ ? static_cast<int>(::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)) : -1;
}

int SComboBox::GetCount() const {
  return hwnd_ ? static_cast<int>(::SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)) : 0;
}

std::wstring SComboBox::GetLBText(int index) const {
  if (!hwnd_) return std::wstring();
  LRESULT n = ::SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n == CB_ERR || n < 0) return std::wstring();
  // One extra character holds the terminator that the native copy writes. The string is then cut
  // to the returned length.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = ::SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&s[0]));
  s.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return s;
}

LPARAM SComboBox::GetItemData(int index) const {
  return hwnd_ ? ::SendMessageW(hwnd_, CB_GETITEMDATA, static_cast<WPARAM>(index), 0) : 0;
}

bool SComboBox::OnCommand(UINT code) {
  if (code != CBN_SELCHANGE) return false;
  EventCBSelChange e(this);
  e.nCurSel = GetCurSel();
  return FireEvent(&e);
}

}  // namespace SOUI
