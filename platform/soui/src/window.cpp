// The common part of every control: creation from its layout element, attributes, visibility,
// geometry, window properties and event firing.
#include "soui/window.h"

#include "internal.h"
#include "soui/app.h"
#include "soui/hostwnd.h"

namespace SOUI {

// GWLP_USERDATA is cleared first, so SubclassProc finds no object and hands the messages
// DestroyWindow sends to DefWindowProcW instead of this half-destroyed object. The props are
// removed before the window goes. Each atom that SetAtomProp added is then released.
SWindow::~SWindow() {
  if (hwnd_ && ::IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    if (original_)
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    for (const wchar_t* p : {kPropName, kPropKind, kPropSkin, kPropColor, kPropFrame})
      RemovePropW(hwnd_, p);
    ::DestroyWindow(hwnd_);
  }
  for (auto& a : atoms_) GlobalDeleteAtom(a.second);
}

// host must be non-null, since its window and layout name are read below. An explicit id attribute
// wins; otherwise a named control takes app->NameToID(name_). pos is x, y, width, height:
// "10,80,80,30" gives the rect (10,80)-(90,110).
bool SWindow::CreateFromXml(SHostWnd* host, pugi::xml_node node) {
  host_ = host;
  SApplication* app = SApplication::getSingletonPtr();
  name_ = Utf8ToWide(node.attribute("name").value());
  if (pugi::xml_attribute id = node.attribute("id"))
    id_ = id.as_int();
  else if (app && !name_.empty())
    id_ = app->NameToID(name_);

  int pos[4] = {0, 0, 0, 0};
  ParseInts(Utf8ToWide(node.attribute("pos").value()), pos, 4);
  rect_ = CRect(pos[0], pos[1], pos[0] + pos[2], pos[1] + pos[3]);

  // The remaining attributes go through SetAttribute with loading TRUE, so skin, colour and font
  // are only stored before the native window exists. Their results are ignored, so an unknown skin
  // name leaves the control without a skin and without that attribute.
  for (pugi::xml_attribute a : node.attributes()) {
    std::wstring n = Utf8ToWide(a.name());
    if (n == L"name" || n == L"id" || n == L"pos") continue;
    SetAttribute(n, Utf8ToWide(a.value()), TRUE);
  }
  // A text attribute wins over the element's inner text, and either one is passed to Translate
  // with the host's layout name.
  std::wstring text = attrs_.count(L"text") ? attrs_[L"text"] : Utf8ToWide(node.text().get());
  if (app) text = app->Translate(text, host->GetLayoutName());

  hwnd_ = CreateNative(host->m_hWnd, text);
  if (!hwnd_) return false;
  // The object is bound to its native window before any prop is set, so SubclassProc can find it.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetAtomProp(kPropName, name_);
  SetAtomProp(kPropKind, GetObjectClass());
  SetAtomProp(kPropSkin, skin_ ? skin_->GetName() : std::wstring());
  // The colour is stored plus one so that 0 can mean no colour: black, RGB(0,0,0), is stored as 1.
  SetPropW(hwnd_, kPropColor,
           reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(hasColor_ ? colorText_ + 1 : 0)));
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  // A control is hidden or disabled only when the attribute is present and false; when it is
  // absent, the state CreateNative gave is left as it is.
  if (node.attribute("visible") && !node.attribute("visible").as_bool(true))
    ::ShowWindow(hwnd_, SW_HIDE);
  if (node.attribute("enable") && !node.attribute("enable").as_bool(true))
    ::EnableWindow(hwnd_, FALSE);
  AfterCreate(node);
  return true;
}

// The old prop and its atom are released before a new one is added, so atoms_ holds at most one
// atom for each prop. An empty value, or a failed GlobalAddAtomW, leaves the prop absent.
void SWindow::SetAtomProp(const wchar_t* prop, const std::wstring& value) {
  if (!hwnd_) return;
  RemovePropW(hwnd_, prop);
  auto it = atoms_.find(prop);
  if (it != atoms_.end()) {
    GlobalDeleteAtom(it->second);
    atoms_.erase(it);
  }
  if (value.empty()) return;
  ATOM a = GlobalAddAtomW((std::wstring(kAtomPrefix) + value).c_str());
  if (!a) return;
  atoms_[prop] = a;
  SetPropW(hwnd_, prop, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(a)));
}

void SWindow::SetWindowText(const std::wstring& text) {
  if (!hwnd_) return;
  ::SetWindowTextW(hwnd_, text.c_str());
  Invalidate();
}

std::wstring SWindow::GetWindowText() const {
  if (!hwnd_) return std::wstring();
  // The buffer has room for the terminator, and the string is then cut to the count actually
  // copied, or to empty if the count is negative.
  int n = GetWindowTextLengthW(hwnd_);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = ::GetWindowTextW(hwnd_, &s[0], n + 1);
  s.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return s;
}

// The second argument is ignored. The double negation compares the two values as true or false, so
// TRUE against 2 counts as no change and returns without redrawing.
void SWindow::SetVisible(BOOL visible, BOOL) {
  if (!hwnd_) return;
  if (!!visible == !!IsVisible()) return;
  ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  // Parts the host paints for it (frames) and siblings that show its skin change too.
  if (host_ && host_->m_hWnd)
    RedrawWindow(host_->m_hWnd, &rect_, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BOOL SWindow::IsVisible() const {
  // This reads only this window's own WS_VISIBLE style bit, not whether its parents are shown.
  return hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void SWindow::EnableWindow(BOOL enable, BOOL) {
  if (hwnd_) ::EnableWindow(hwnd_, enable);
}

BOOL SWindow::IsDisabled() const { return hwnd_ && !IsWindowEnabled(hwnd_); }

void SWindow::SetFocus() {
  if (hwnd_) ::SetFocus(hwnd_);
}

BOOL SWindow::IsFocused() const { return hwnd_ && GetFocus() == hwnd_; }

// rect_ is updated even without a native window. The host is redrawn over both the old and the new
// area, so the spot the control leaves is repainted too.
void SWindow::Move(const RECT& rc) {
  CRect old = rect_;
  rect_ = rc;
  if (!hwnd_) return;
  RECT n = NativeRect();
  ::SetWindowPos(hwnd_, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  if (host_ && host_->m_hWnd) {
    RedrawWindow(host_->m_hWnd, &old, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    RedrawWindow(host_->m_hWnd, &rect_, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

void SWindow::Invalidate() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
  // When the host paints the skin, the host's area under rect_ is invalidated as well as the
  // control itself.
  if (HostPaintsSkin() && host_ && host_->m_hWnd) InvalidateRect(host_->m_hWnd, &rect_, TRUE);
}

// An unknown skin or unparsable colour returns false and keeps the old value and the old stored
// attribute. An empty skin value clears the skin. Outside loading, text, visible, enable and pos
// act at once and return before attrs_ is written, so GetAttribute keeps the earlier value.
// visible and enable treat every value except "0" as true. pos needs exactly four numbers.
bool SWindow::SetAttribute(const std::wstring& name, const std::wstring& value, BOOL loading) {
  if (name == L"skin") {
    ISkinObj* skin = nullptr;
    if (!value.empty()) {
      SApplication* app = SApplication::getSingletonPtr();
      skin = app ? app->GetUiDef().GetSkin(value) : nullptr;
      if (!skin) return false;
    }
    skin_ = skin;
    attrs_[name] = value;
    if (!loading) {
      SetAtomProp(kPropSkin, value);
      if (host_ && host_->m_hWnd)
        RedrawWindow(host_->m_hWnd, &rect_, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    return true;
  }
  if (name == L"colorText") {
    COLORREF c;
    if (!ParseColor(value, &c)) return false;
    colorText_ = c;
    hasColor_ = true;
    attrs_[name] = value;
    if (!loading && hwnd_) {
      SetPropW(hwnd_, kPropColor, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(c + 1)));
      Invalidate();
    }
    return true;
  }
  if (name == L"font") {
    if (!host_) return false;
    font_ = host_->GetFont(value);
    attrs_[name] = value;
    if (!loading && hwnd_) ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    return true;
  }
  // While loading, text, visible, enable and pos skip this block and are only stored below.
  if (!loading) {
    if (name == L"text") {
      SetWindowText(value);
      return true;
    }
    if (name == L"visible") {
      SetVisible(value != L"0", TRUE);
      return true;
    }
    if (name == L"enable") {
      EnableWindow(value != L"0", TRUE);
      return true;
    }
    if (name == L"pos") {
      int p[4] = {0, 0, 0, 0};
      if (ParseInts(value, p, 4) != 4) return false;
      Move(CRect(p[0], p[1], p[0] + p[2], p[1] + p[3]));
      return true;
    }
  }
  attrs_[name] = value;
  return true;
}

std::wstring SWindow::GetAttribute(const std::wstring& name) const {
  auto it = attrs_.find(name);
  return it == attrs_.end() ? std::wstring() : it->second;
}

// The control's own subscribers run first. Only if none handles the event does the host route it,
// and the result is true when either one handled it.
bool SWindow::FireEvent(EventArgs* e) {
  if (events_.FireEvent(e)) return true;
  return host_ && host_->RouteEvent(e);
}

// Without a font of its own, the control uses the host's default font, asked for with an empty
// name.
HFONT SWindow::Font() const {
  if (font_) return font_;
  return host_ ? host_->GetFont(std::wstring()) : nullptr;
}

// hwnd_ must already exist. The previous procedure is kept so CallOriginal can forward to it.
void SWindow::Subclass() {
  original_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
}

LRESULT CALLBACK SWindow::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<SWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  // WM_NCDESTROY is the last message, so the original procedure is put back and original_ is
  // cleared before forwarding. Later CallOriginal calls then fall back to DefWindowProcW.
  if (msg == WM_NCDESTROY) {
    WNDPROC orig = self->original_;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(orig));
    self->original_ = nullptr;
    return CallWindowProcW(orig, hwnd, msg, wp, lp);
  }
  return self->OnSubclassMessage(msg, wp, lp);
}

LRESULT SWindow::OnSubclassMessage(UINT msg, WPARAM wp, LPARAM lp) {
  return CallOriginal(msg, wp, lp);
}

LRESULT SWindow::CallOriginal(UINT msg, WPARAM wp, LPARAM lp) {
  return original_ ? CallWindowProcW(original_, hwnd_, msg, wp, lp)
                   : DefWindowProcW(hwnd_, msg, wp, lp);
}

// A zero or negative size paints nothing. Everything is drawn into a w by h bitmap and copied to
// dc at (0,0), so dc must have its origin at the control's top-left. State 3 without an explicit
// colour draws grey text. The font and bitmap are selected back out before the bitmap and DC are
// deleted.
void SWindow::PaintOwnerDrawn(HDC dc, int state, UINT format) {
  int w = rect_.Width(), h = rect_.Height();
  if (w <= 0 || h <= 0) return;
  // Painted off screen first: the background, the skin and the text appear in one step.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  if (host_) host_->PaintBackground(mem, rect_, this);
  RECT local{0, 0, w, h};
  if (skin_) skin_->Draw(mem, local, state);
  std::wstring text = GetWindowText();
  if (!text.empty()) {
    HGDIOBJ oldFont = SelectObject(mem, Font());
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, state == 3 && !hasColor_ ? GetSysColor(COLOR_GRAYTEXT) : colorText_);
    DrawTextW(mem, text.c_str(), static_cast<int>(text.size()), &local, format);
    SelectObject(mem, oldFont);
  }
  BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
}

}  // namespace SOUI
