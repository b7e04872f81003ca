// Host windows and modal host dialogs built from a layout of the resource provider.
//
//   class CLoginDlg : public SOUI::SHostDialog {
//    public:
//     CLoginDlg() : SHostDialog(L"LAYOUT:XML_LoginWnd") {}
//    protected:
//     void OnLogin();
//     BOOL OnInitDialog(HWND focus, LPARAM lp);
//     LRESULT OnLoginState(UINT msg, WPARAM wp, LPARAM lp);
//     EVENT_MAP_BEGIN()
//       EVENT_NAME_COMMAND(L"ctrlBtnLogin", OnLogin)
//     EVENT_MAP_END()
//     BEGIN_MSG_MAP_EX(CLoginDlg)
//       MSG_WM_INITDIALOG(OnInitDialog)
//       MESSAGE_HANDLER_EX(11110, OnLoginState)
//       CHAIN_MSG_MAP(SOUI::SHostDialog)
//     END_MSG_MAP()
//   };
//
// Layout: <window size="w,h" title="..." colorBkgnd="#RRGGBB" skin="..." font="face,size"
// caption="0|1" drag="1|0"> with one element per control (see window.h), pos="x,y,w,h" in client
// pixels. The title becomes the native window text; layout texts go through the translator with
// the layout name (e.g. "XML_LoginWnd") as context.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "soui/core.h"
#include "soui/events.h"
#include "soui/window.h"

namespace SOUI {

class SHostWnd {
 public:
  explicit SHostWnd(const wchar_t* layoutResId);
  virtual ~SHostWnd();
  SHostWnd(const SHostWnd&) = delete;
  SHostWnd& operator=(const SHostWnd&) = delete;

  // Builds the window and its controls from the layout, hidden. Null when the layout cannot be
  // loaded or parsed. WM_INITDIALOG is not sent here: the owner sends it (DoModal does).
  HWND Create(HWND owner = nullptr, DWORD style = 0, DWORD exStyle = 0, int x = 0, int y = 0,
              int cx = 0, int cy = 0);
  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  const std::wstring& GetLayoutName() const { return layoutName_; }

  // ---- controls ----
  SWindow* FindChildByName(const std::wstring& name) const;
  SWindow* FindChildByID(int id) const;  // the first with that id
  template <class T>
  T* FindChildByName2(const std::wstring& name) const {
    return dynamic_cast<T*>(FindChildByName(name));
  }
  template <class T>
  T* FindChildByID2(int id) const {
    return dynamic_cast<T*>(FindChildByID(id));
  }
  const std::vector<std::unique_ptr<SWindow>>& GetChildren() const { return children_; }

  // ---- window operations ----
  BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }
  BOOL CenterWindow(HWND center = nullptr);
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  BOOL GetWindowRect(RECT* rc) const { return ::GetWindowRect(m_hWnd, rc); }
  BOOL GetClientRect(RECT* rc) const { return ::GetClientRect(m_hWnd, rc); }
  BOOL MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
  }
  BOOL MoveWindow(const RECT* rc, BOOL repaint = TRUE) {
    return MoveWindow(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, repaint);
  }
  BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
  }
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return ::SendMessageW(m_hWnd, msg, wp, lp);
  }
  BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return ::PostMessageW(m_hWnd, msg, wp, lp);
  }
  UINT_PTR SetTimer(UINT_PTR id, UINT ms) { return ::SetTimer(m_hWnd, id, ms, nullptr); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  void Invalidate() { ::InvalidateRect(m_hWnd, nullptr, TRUE); }
  BOOL SetWindowText(const wchar_t* text) { return ::SetWindowTextW(m_hWnd, text); }

  // ---- the message and event maps ----
  // The window's message hook, called first for every message; returns TRUE when it handled
  // the message (result in lResult). BEGIN_MSG_MAP_EX ... END_MSG_MAP() write it.
  virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& lResult, DWORD dwMsgMapID = 0);
  // Named events of the controls that their subscribers left. EVENT_MAP_BEGIN() writes it.
  virtual bool _HandleEvent(EventArgs* e) { return false; }
  void SetMsgHandled(BOOL handled) { msgHandled_ = handled; }
  BOOL IsMsgHandled() const { return msgHandled_; }

  // ---- used by the controls ----
  bool RouteEvent(EventArgs* e);
  // Paints what lies under rc: the background and the skins of controls below upTo.
  void PaintBackground(HDC dc, const RECT& rc, const SWindow* upTo);
  HFONT GetFont(const std::wstring& spec);  // "face,size[,bold]", "size", "" = default
  HBRUSH BackgroundBrush() const { return bkBrush_; }
  // A brush of the window's background (colour and skin) aligned for ctrl's device context, so
  // that native controls that fill their background (check boxes, sliders) blend in.
  HBRUSH ControlBackground(HDC dc, const SWindow* ctrl);
  // Keyboard navigation before dispatch: Tab and Shift+Tab move the focus through the controls
  // in layout order; Enter and Esc click the control with identifier 1 or 2 when there is one.
  bool PreTranslateKey(const MSG& msg);

  static LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 protected:
  // Default behaviour after the message map: routes child notifications, paints, drags.
  virtual LRESULT DefHostProc(UINT msg, WPARAM wp, LPARAM lp);
  virtual void OnCommandDefault(SWindow* ctrl, UINT code);
  virtual void OnFinalMessage() {}

 private:
  friend class SWindow;
  SWindow* ChildFromHwnd(HWND child) const;
  void OnPaint();
  void Cleanup();

  std::wstring resId_;
  std::wstring layoutName_;
  std::vector<std::unique_ptr<SWindow>> children_;
  std::vector<std::pair<std::wstring, HFONT>> fonts_;
  COLORREF bkColor_ = RGB(255, 255, 255);
  HBRUSH bkBrush_ = nullptr;
  HBRUSH patternBrush_ = nullptr;
  HBITMAP patternBitmap_ = nullptr;
  ISkinObj* bkSkin_ = nullptr;
  bool drag_ = true;
  std::wstring fontSpec_;
  BOOL msgHandled_ = TRUE;
  ATOM layoutAtom_ = 0;
};

// A host window run modally: DoModal builds it over the owner, sends WM_INITDIALOG, centres it
// on the owner (or the screen), shows it, disables the owner and runs a loop that dispatches
// every message of the thread (thread timers too) until EndDialog. A command from a control with
// the identifier 1 or 2 that no handler took ends it with that identifier; WM_CLOSE that no
// handler took ends it with 2.
class SHostDialog : public SHostWnd {
 public:
  explicit SHostDialog(const wchar_t* layoutResId) : SHostWnd(layoutResId) {}
  // The EndDialog code; -1 when the layout could not be built.
  INT_PTR DoModal(HWND owner = nullptr);
  void EndDialog(INT_PTR code);
  bool IsModalRunning() const { return running_; }

 protected:
  LRESULT DefHostProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnCommandDefault(SWindow* ctrl, UINT code) override;

 private:
  bool running_ = false;
  bool ended_ = false;
  INT_PTR code_ = 0;
};

inline bool EventNameIs(const EventArgs* e, const wchar_t* name) {
  return e->nameFrom && wcscmp(e->nameFrom, name) == 0;
}

}  // namespace SOUI

// ---- event map: named events routed to member functions ----
#define EVENT_MAP_BEGIN()                            \
 public:                                             \
  bool _HandleEvent(SOUI::EventArgs* pEvt) override { \
    const int uCode = pEvt->GetID();                 \
    (void)uCode;

// A click on the control named name calls func().
#define EVENT_NAME_COMMAND(name, func)                                      \
  if (uCode == SOUI::EVT_CMD && SOUI::EventNameIs(pEvt, name)) {            \
    pEvt->handled++;                                                        \
    func();                                                                 \
    return true;                                                            \
  }
// A click on the control with identifier id calls func().
#define EVENT_ID_COMMAND(id, func)                            \
  if (uCode == SOUI::EVT_CMD && pEvt->idFrom == (id)) {       \
    pEvt->handled++;                                          \
    func();                                                   \
    return true;                                              \
  }
// Event class cls from the control named name calls func(cls*).
#define EVENT_NAME_HANDLER(name, cls, func)                                  \
  if (uCode == cls::EventID && SOUI::EventNameIs(pEvt, name)) {              \
    pEvt->handled++;                                                         \
    func(static_cast<cls*>(pEvt));                                           \
    return true;                                                             \
  }
#define EVENT_MAP_END() \
  return false;         \
  }
#define CHAIN_EVENT_MAP(base)     \
  return base::_HandleEvent(pEvt); \
  }

// ---- message map (the window's message hook) ----
#define BEGIN_MSG_MAP_EX(theClass)                                                       \
 public:                                                                                 \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,          \
                            LRESULT& lResult, DWORD dwMsgMapID = 0) override {           \
    (void)hWnd;                                                                          \
    (void)dwMsgMapID;                                                                    \
    (void)wParam;                                                                        \
    (void)lParam;                                                                        \
    lResult = 0;

// BOOL func(HWND focus, LPARAM init)
#define MSG_WM_INITDIALOG(func)                                              \
  if (uMsg == WM_INITDIALOG) {                                               \
    SetMsgHandled(TRUE);                                                     \
    lResult = static_cast<LRESULT>(func(reinterpret_cast<HWND>(wParam), lParam)); \
    if (IsMsgHandled()) return TRUE;                                         \
  }
// void func()
#define MSG_WM_CLOSE(func)       \
  if (uMsg == WM_CLOSE) {        \
    SetMsgHandled(TRUE);         \
    func();                      \
    lResult = 0;                 \
    if (IsMsgHandled()) return TRUE; \
  }
// void func(UINT_PTR id); call SetMsgHandled(FALSE) for timers that are not yours.
#define MSG_WM_TIMER(func)                        \
  if (uMsg == WM_TIMER) {                         \
    SetMsgHandled(TRUE);                          \
    func(static_cast<UINT_PTR>(wParam));          \
    lResult = 0;                                  \
    if (IsMsgHandled()) return TRUE;              \
  }
// void func()
#define MSG_WM_DESTROY(func)         \
  if (uMsg == WM_DESTROY) {          \
    SetMsgHandled(TRUE);             \
    func();                          \
    lResult = 0;                     \
    if (IsMsgHandled()) return TRUE; \
  }
// LRESULT func(UINT msg, WPARAM wp, LPARAM lp): private messages (WM_USER and up, 11110, ...).
#define MESSAGE_HANDLER_EX(msg, func)             \
  if (uMsg == (msg)) {                            \
    SetMsgHandled(TRUE);                          \
    lResult = func(uMsg, wParam, lParam);         \
    if (IsMsgHandled()) return TRUE;              \
  }
#define MESSAGE_RANGE_HANDLER_EX(msgFirst, msgLast, func)  \
  if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {           \
    SetMsgHandled(TRUE);                                   \
    lResult = func(uMsg, wParam, lParam);                  \
    if (IsMsgHandled()) return TRUE;                       \
  }
#define CHAIN_MSG_MAP(theChainClass)                                                     \
  if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
#define END_MSG_MAP() \
  return FALSE;       \
  }
