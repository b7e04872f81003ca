// Host window: a top-level window of the host class built from a layout, whose controls are
// native children. Child notifications are turned into the controls' named events here.
#include "soui/hostwnd.h"

#include <commctrl.h>

#include "internal.h"
#include "soui/app.h"

namespace SOUI {
namespace {
// The host being created on this thread: its first message (WM_GETMINMAXINFO) comes before
// WM_NCCREATE, so the object is bound to the window on whichever message arrives first.
thread_local SHostWnd* t_creating = nullptr;
}  // namespace

// Only the name part of a "TYPE:NAME" id is kept; Create uses it as the translation context for
// the title and as the text of the layout atom.
SHostWnd::SHostWnd(const wchar_t* layoutResId) : resId_(layoutResId ? layoutResId : L"") {
  std::wstring type;
  SplitResId(resId_, &type, &layoutName_);
}

SHostWnd::~SHostWnd() {
  // Clearing GWLP_USERDATA first detaches HostProc from this object, so the destruction messages,
  // WM_NCDESTROY included, go to DefWindowProc and never reach an object that is being destroyed.
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    ::DestroyWindow(m_hWnd);
  }
  // Cleanup can run a second time after WM_NCDESTROY has already run it: the list is then empty
  // and the atom already zero.
  Cleanup();
  // The host owns every font GetFont created and each brush and bitmap below, and frees them all
  // here.
  for (auto& f : fonts_) DeleteObject(f.second);
  if (bkBrush_) DeleteObject(bkBrush_);
  if (patternBrush_) DeleteObject(patternBrush_);
  if (patternBitmap_) DeleteObject(patternBitmap_);
}

// The first call after creation or after WM_SIZE renders the fill colour and the skin into a
// client-sized bitmap and builds a pattern brush from it. Until the client area has a size, the
// plain background brush is returned instead.
HBRUSH SHostWnd::ControlBackground(HDC dc, const SWindow* ctrl) {
  if (!patternBrush_ && m_hWnd) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (client.right > 0 && client.bottom > 0) {
      HDC screen = GetDC(m_hWnd);
      HDC mem = CreateCompatibleDC(screen);
      patternBitmap_ = CreateCompatibleBitmap(screen, client.right, client.bottom);
      HGDIOBJ old = SelectObject(mem, patternBitmap_);
      FillRect(mem, &client, bkBrush_);
      if (bkSkin_) bkSkin_->Draw(mem, client, 0);
      SelectObject(mem, old);
      DeleteDC(mem);
      ReleaseDC(m_hWnd, screen);
      patternBrush_ = CreatePatternBrush(patternBitmap_);
    }
  }
  if (!patternBrush_) return bkBrush_;
  RECT rc = ctrl ? ctrl->GetWindowRect() : RECT{0, 0, 0, 0};
  // Moving the brush origin by the control's offset lines the pattern up with the host: for a
  // control at (30, 50) the origin becomes (-30, -50), so the control's pixel (0, 0) shows the
  // bitmap's pixel (30, 50).
  SetBrushOrgEx(dc, -rc.left, -rc.top, nullptr);
  return patternBrush_;
}

// Returns null when there is no application, the window already exists, the layout fails to load,
// the layout has no <window> root, or the native window cannot be created.
HWND SHostWnd::Create(HWND owner, DWORD style, DWORD exStyle, int x, int y, int cx, int cy) {
  SApplication* app = SApplication::getSingletonPtr();
  if (!app || m_hWnd) return nullptr;
  pugi::xml_document doc;
  if (!app->LoadXmlDocment(doc, resId_)) return nullptr;
  pugi::xml_node root = doc.child("window");
  if (!root) return nullptr;

  // 400 by 300 is used unless the size attribute supplies the numbers.
  int size[2] = {400, 300};
  ParseInts(Utf8ToWide(root.attribute("size").value()), size, 2);
  std::wstring title = app->Translate(Utf8ToWide(root.attribute("title").value()), layoutName_);
  ParseColor(Utf8ToWide(root.attribute("colorBkgnd").value()), &bkColor_);
  // A second Create, after the window is gone, replaces the earlier brush rather than keeping
  // both.
  if (bkBrush_) DeleteObject(bkBrush_);
  bkBrush_ = CreateSolidBrush(bkColor_);
  bkSkin_ = app->GetUiDef().GetSkin(Utf8ToWide(root.attribute("skin").value()));
  fontSpec_ = Utf8ToWide(root.attribute("font").value());
  drag_ = root.attribute("drag").as_bool(true);

  // A style of 0 lets the layout decide: a popup with a system menu and a minimize box, with a
  // caption only when the caption attribute is true.
  if (style == 0) {
    style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
    if (root.attribute("caption").as_bool(false)) style |= WS_CAPTION;
  }
  // WS_CLIPCHILDREN is always added so the host's own painting does not draw over its native
  // children.
  style |= WS_CLIPCHILDREN;
  RECT rc{0, 0, cx > 0 ? cx : size[0], cy > 0 ? cy : size[1]};
  // A layout size is a client size and is grown by the frame of the style; an explicit cx and cy
  // are taken as the outer size unchanged.
  if (cx <= 0 || cy <= 0) AdjustWindowRectEx(&rc, style, FALSE, exStyle);

  // t_creating is set only around CreateWindowExW so HostProc can bind this object on the first
  // message; it is cleared afterwards in case no message took it.
  t_creating = this;
  HWND h = CreateWindowExW(exStyle, app->GetHostClassName().c_str(), title.c_str(), style, x, y,
                           rc.right - rc.left, rc.bottom - rc.top, owner, nullptr,
                           app->GetInstance(), this);
  t_creating = nullptr;
  if (!h) return nullptr;
  m_hWnd = h;
  // Marks the window as a host for outside tools and records the layout name as a global atom;
  // Cleanup deletes the atom again.
  SetPropW(h, kPropHost, reinterpret_cast<HANDLE>(1));
  layoutAtom_ = GlobalAddAtomW((std::wstring(kAtomPrefix) + layoutName_).c_str());
  SetPropW(h, kPropLayout, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(layoutAtom_)));

  // Each element child of the root is one control; unknown tags and controls whose CreateFromXml
  // fails are dropped, and their unique_ptr frees them.
  for (pugi::xml_node node : root.children()) {
    if (node.type() != pugi::node_element) continue;
    std::unique_ptr<SWindow> ctrl(app->CreateWindowByName(Utf8ToWide(node.name())));
    if (!ctrl) continue;
    if (ctrl->CreateFromXml(this, node)) children_.push_back(std::move(ctrl));
  }
  // Later elements lie over earlier ones, as they paint.
  for (auto& c : children_)
    ::SetWindowPos(c->GetNativeWnd(), HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return h;
}

// A linear search in layout order, so the first of several controls with the same name wins;
// FindChildByID works the same way for ids.
SWindow* SHostWnd::FindChildByName(const std::wstring& name) const {
  for (auto& c : children_)
    if (c->GetName() == name) return c.get();
  return nullptr;
}

SWindow* SHostWnd::FindChildByID(int id) const {
  for (auto& c : children_)
    if (c->GetID() == id) return c.get();
  return nullptr;
}

// Maps a native child back to its control; every notification DefHostProc routes passes through
// here, and a null or foreign window gives null.
SWindow* SHostWnd::ChildFromHwnd(HWND child) const {
  if (!child) return nullptr;
  for (auto& c : children_)
    if (c->GetNativeWnd() == child) return c.get();
  return nullptr;
}

// Centres over the given window when it is visible and not minimized, otherwise over the work area
// of this window's monitor, or of the primary monitor if none. A 400-wide window over a work area
// from 0 to 1920 gets x = (1920 - 400) / 2 = 760.
BOOL SHostWnd::CenterWindow(HWND center) {
  RECT me, area;
  ::GetWindowRect(m_hWnd, &me);
  if (center && ::IsWindowVisible(center) && !IsIconic(center)) {
    ::GetWindowRect(center, &area);
  } else {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    area = mi.rcWork;
  }
  int w = me.right - me.left, h = me.bottom - me.top;
  int x = area.left + ((area.right - area.left) - w) / 2;
  int y = area.top + ((area.bottom - area.top) - h) / 2;
  return ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns FALSE and leaves the window alone when the style would not change; nonzero swpFlags are
// applied while size, position, z-order and activation are held.
BOOL SHostWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD s = GetStyle();
  DWORD n = (s & ~remove) | add;
  if (n == s) return FALSE;
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(n));
  if (swpFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

// Works like ModifyStyle, for the extended style.
BOOL SHostWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD s = static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE));
  DWORD n = (s & ~remove) | add;
  if (n == s) return FALSE;
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(n));
  if (swpFlags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

// Handles nothing by default, so in HostProc every message falls through to DefHostProc.
BOOL SHostWnd::ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) {
  return FALSE;
}

bool SHostWnd::RouteEvent(EventArgs* e) { return _HandleEvent(e); }

// Fonts are cached by spec and an empty spec means the layout's font attribute. A part starting
// with a digit sets the size, "bold" sets the weight, and any other nonempty part sets the face:
// "Arial,14,bold" gives Arial, height -14, bold, and "16" keeps the default face at size 16.
HFONT SHostWnd::GetFont(const std::wstring& specIn) {
  std::wstring spec = specIn.empty() ? fontSpec_ : specIn;
  for (auto& f : fonts_)
    if (f.first == spec) return f.second;
  SApplication* app = SApplication::getSingletonPtr();
  std::wstring face = app ? app->GetUiDef().DefaultFontFace() : L"Microsoft YaHei";
  int size = app ? app->GetUiDef().DefaultFontSize() : 12;
  bool bold = false;
  // "face,size[,bold]" or "size[,bold]".
  std::vector<std::wstring> parts;
  size_t start = 0;
  // For an empty spec the loop makes no parts, so the UI definition's default face and size are
  // used.
  while (start <= spec.size() && !spec.empty()) {
    size_t comma = spec.find(L',', start);
    parts.push_back(spec.substr(start, comma == std::wstring::npos ? std::wstring::npos
                                                                    : comma - start));
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  for (auto& p : parts) {
    if (p == L"bold") bold = true;
    else if (!p.empty() && iswdigit(p[0])) size = _wtoi(p.c_str());
    else if (!p.empty()) face = p;
  }
  LOGFONTW lf{};
  // A negative height asks for the character height rather than the cell height.
  lf.lfHeight = -size;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  // lstrcpynW cuts a face name that is too long to fit LF_FACESIZE and still terminates it.
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&lf);
  fonts_.emplace_back(spec, font);
  return font;
}

// Draws what lies behind rc into a DC whose origin is rc's top-left corner: the fill colour, the
// host skin stretched over the whole client area, then the skins of visible children that overlap
// rc, in layout order, stopping before upTo. For rc (100, 40)-(200, 80) the fill covers (0,
// 0)-(100, 40) and the host skin is drawn from (-100, -40).
void SHostWnd::PaintBackground(HDC dc, const RECT& rc, const SWindow* upTo) {
  RECT local{0, 0, rc.right - rc.left, rc.bottom - rc.top};
  FillRect(dc, &local, bkBrush_);
  if (bkSkin_ && m_hWnd) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    OffsetRect(&client, -rc.left, -rc.top);
    bkSkin_->Draw(dc, client, 0);
  }
  for (auto& c : children_) {
    if (c.get() == upTo) break;
    if (!c->GetSkin() || !c->IsVisible()) continue;
    RECT cr = c->GetWindowRect(), overlap;
    if (!IntersectRect(&overlap, &cr, &rc)) continue;
    OffsetRect(&cr, -rc.left, -rc.top);
    c->GetSkin()->Draw(dc, cr, c->IsDisabled() ? 3 : 0);
  }
}

// The whole client area is composed in a memory bitmap and copied with one BitBlt; WM_ERASEBKGND
// returns 1, so nothing is drawn twice. With an empty client area nothing is drawn, but EndPaint
// still validates the region.
void SHostWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  int w = client.right, h = client.bottom;
  if (w > 0 && h > 0) {
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    PaintBackground(mem, client, nullptr);
    BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  EndPaint(m_hWnd, &ps);
}

// The plain host does nothing with a command; SHostDialog overrides this to end on IDOK or
// IDCANCEL.
void SHostWnd::OnCommandDefault(SWindow*, UINT) {}

LRESULT SHostWnd::DefHostProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      // lParam holds the sending child's window; it is 0 for commands from a menu or an
      // accelerator.
      HWND from = reinterpret_cast<HWND>(lp);
      SWindow* ctrl = ChildFromHwnd(from);
      if (!from) {
        // Keyboard shortcuts for OK (1) and Cancel (2) act only through such a control.
        ctrl = FindChildByID(LOWORD(wp));
        if (ctrl && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) && ctrl->IsVisible() &&
            !ctrl->IsDisabled()) {
          // The control gets an EventCmd first; only when no subscriber handles it does the
          // default run, as if the control had been clicked.
          EventCmd e(ctrl);
          if (!ctrl->FireEvent(&e)) OnCommandDefault(ctrl, BN_CLICKED);
        }
        return 0;
      }
      // Commands from windows that are not this host's controls are ignored.
      if (!ctrl) return 0;
      UINT code = HIWORD(wp);
      bool handled = ctrl->OnCommand(code);
      // The control sees every notification first; only a click on a button or check box that it
      // left unhandled reaches OnCommandDefault.
      bool click = (code == BN_CLICKED) && (dynamic_cast<SButton*>(ctrl) ||
                                            dynamic_cast<SCheckBox*>(ctrl));
      if (click && !handled) OnCommandDefault(ctrl, code);
      return 0;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      // Owner-drawn controls paint themselves; other WM_DRAWITEM messages go on to DefWindowProc.
      if (SWindow* ctrl = ChildFromHwnd(dis->hwndItem)) {
        ctrl->OnDrawItem(dis);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
      // A control may pick its own background brush; when it returns null, DefWindowProc supplies
      // the system default.
      if (SWindow* ctrl = ChildFromHwnd(reinterpret_cast<HWND>(lp))) {
        if (HBRUSH b = ctrl->OnCtlColor(reinterpret_cast<HDC>(wp)))
          return reinterpret_cast<LRESULT>(b);
      }
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Trackbars report to their parent with their own window in lParam and the scroll code in
      // the low word of wParam.
      if (SWindow* ctrl = ChildFromHwnd(reinterpret_cast<HWND>(lp))) {
        ctrl->OnScroll(LOWORD(wp));
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // The background is painted inside OnPaint's buffer, so erasing here would only add a flash.
      return 1;
    case WM_SIZE:
      // The pattern brush fits the old client size; dropping it makes the next ControlBackground
      // build one at the new size, and the break still lets DefWindowProc see WM_SIZE.
      if (patternBrush_) DeleteObject(patternBrush_);
      if (patternBitmap_) DeleteObject(patternBitmap_);
      patternBrush_ = nullptr;
      patternBitmap_ = nullptr;
      break;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_NCHITTEST: {
      // The default hit test runs first, so borders and the frame keep their own results.
      LRESULT hit = DefWindowProcW(m_hWnd, msg, wp, lp);
      // A window without a caption is moved by dragging its background.
      if (hit == HTCLIENT && drag_ && !(GetStyle() & WS_CAPTION)) return HTCAPTION;
      return hit;
    }
    // A plain host destroys itself on close; SHostDialog overrides this to end its loop instead.
    case WM_CLOSE:
      ::DestroyWindow(m_hWnd);
      return 0;
  }
  return DefWindowProcW(m_hWnd, msg, wp, lp);
}

// Frees the controls and deletes the layout atom; both end up empty, so a second call changes
// nothing.
void SHostWnd::Cleanup() {
  children_.clear();
  if (layoutAtom_) {
    GlobalDeleteAtom(layoutAtom_);
    layoutAtom_ = 0;
  }
}

// The object is found through GWLP_USERDATA; messages before it is bound, and after WM_NCDESTROY
// or the destructor have cleared it, go straight to DefWindowProc.
LRESULT CALLBACK SHostWnd::HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<SHostWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The first message that arrives while t_creating is set binds this object, and clearing the
  // pointer keeps any later window on this thread from taking it.
  if (!self && t_creating) {
    self = t_creating;
    t_creating = nullptr;
    self->m_hWnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);

  // WM_NCDESTROY is the last message: the object sees it first, then it is unbound and reset so
  // Create can run again, and closing the application's main window posts WM_QUIT. self is not
  // used after OnFinalMessage.
  if (msg == WM_NCDESTROY) {
    LRESULT r = 0;
    self->ProcessWindowMessage(hwnd, msg, wp, lp, r);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    RemovePropW(hwnd, kPropHost);
    RemovePropW(hwnd, kPropLayout);
    // The native children are gone already; drop their objects with them.
    for (auto& c : self->children_) c->hwnd_ = nullptr;
    self->Cleanup();
    self->m_hWnd = nullptr;
    SApplication* app = SApplication::getSingletonPtr();
    if (app && app->GetMainWnd() == hwnd) PostQuitMessage(0);
    self->OnFinalMessage();
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  LRESULT result = 0;
  if (self->ProcessWindowMessage(hwnd, msg, wp, lp, result)) return result;
  return self->DefHostProc(msg, wp, lp);
}

LRESULT CALLBACK HostWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return SHostWnd::HostProc(hwnd, msg, wp, lp);
}

}  // namespace SOUI

namespace SOUI {

// Returns true when the key was consumed before dispatch. Tab moves focus forward and Shift+Tab
// moves it back, wrapping around, among visible, enabled controls with WS_TABSTOP in layout order.
bool SHostWnd::PreTranslateKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  HWND focus = GetFocus();
  SWindow* current = ChildFromHwnd(focus);
  if (msg.wParam == VK_TAB) {
    std::vector<SWindow*> order;
    for (auto& c : children_) {
      HWND h = c->GetNativeWnd();
      if (h && c->IsVisible() && !c->IsDisabled() && (GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP))
        order.push_back(c.get());
    }
    // Tab is consumed even when there is no tab stop, so it never reaches the focused window.
    if (order.empty()) return true;
    bool back = GetKeyState(VK_SHIFT) < 0;
    // When focus is on none of them, Tab picks the first control, since (n - 1 + 1) % n = 0, and
    // Shift+Tab picks the last, since (0 + n - 1) % n = n - 1.
    size_t n = order.size(), at = back ? 0 : n - 1;
    for (size_t i = 0; i < n; i++)
      if (order[i] == current) at = i;
    SWindow* next = order[back ? (at + n - 1) % n : (at + 1) % n];
    next->SetFocus();
    // Moving into an edit selects all of its text.
    if (dynamic_cast<SEdit*>(next))
      ::SendMessageW(next->GetNativeWnd(), EM_SETSEL, 0, -1);
    return true;
  }
  if (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) {
    // An open drop-down list takes these keys itself.
    if (current && dynamic_cast<SComboBox*>(current) &&
        ::SendMessageW(current->GetNativeWnd(), CB_GETDROPPEDSTATE, 0, 0))
      return false;
    // Enter and Escape press the IDOK or IDCANCEL control through a WM_COMMAND with no sender,
    // which DefHostProc turns into an EventCmd. Without such a visible, enabled control the key is
    // not consumed.
    WORD id = msg.wParam == VK_RETURN ? IDOK : IDCANCEL;
    SWindow* target = FindChildByID(id);
    if (!target || !target->IsVisible() || target->IsDisabled()) return false;
    ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return true;
  }
  return false;
}

}  // namespace SOUI
