/*
 * Turns Win32 messages for one window into framework events sent to the attached view, and paints
 * through a back buffer. processMessage offers messages from WM_USER up to the view as raw window
 * events first, then handles known messages, then routes the client and non-client mouse ranges.
 * Mouse handling records the last view position for move deltas. It captures the mouse between
 * client button down and up, and turns the first non-client move after a non-client press into an
 * up event. Painting gives the view a painter on the back buffer, then presents the buffer with
 * BitBlt or UpdateLayeredWindow. A false return leaves the message to default handling.
 */
#include "qegui/QeWindowAdapter.h"

#include <oleacc.h>
#include <shellapi.h>
#include <windowsx.h>

#include "qegui/QeAccessible.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QePainter.h"
#include "qegui/QeWindow.h"

QE_REGISTER_CLASS_IMPL(QeWindowAdapter, QeRttiObject, 'WAER', &QeWindowAdapter::create)

namespace {

// One provider is shared by every adapter; setAccessibleProvider replaces it for all of them.
QeWindowAdapter::AccessibleProvider g_accessibleProvider = nullptr;

typedef LRESULT(WINAPI* LresultFromObjectFn)(REFIID, WPARAM, LPUNKNOWN);

// Loaded on first use from the system folder only: a DLL of that name beside the program (or in
// the current folder) must never be picked up by a setup program.
LresultFromObjectFn lresultFromObject() {
  // Looked up once per process and cached, including a null result.
  static LresultFromObjectFn fn = []() -> LresultFromObjectFn {
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    // Rejects failure (0) and a folder too long for MAX_PATH. The 11 characters of "\\oleacc.dll"
    // plus the terminator still fit when the check passes.
    if (n == 0 || n + 12 >= MAX_PATH) return nullptr;
    lstrcatW(path, L"\\oleacc.dll");
    HMODULE m = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return m ? reinterpret_cast<LresultFromObjectFn>(
                   reinterpret_cast<void*>(GetProcAddress(m, "LresultFromObject")))
             : nullptr;
  }();
  return fn;
}

// Signed extraction keeps negative coordinates on monitors left of or above the primary one.
QePoint pointOf(LPARAM lParam) { return QePoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

// Converts to inclusive right and bottom edges.
QeRect windowRectOf(HWND hwnd) {
  RECT r = {};
  GetWindowRect(hwnd, &r);
  return QeRect(r.left, r.top, r.right - 1, r.bottom - 1);
}

}  // namespace

void QeWindowAdapter::setAccessibleProvider(AccessibleProvider provider) {
  g_accessibleProvider = provider;
}

// Re-reads the layered style, since painting takes a different path for layered windows.
void QeWindowAdapter::attach(HWND hwnd, QeWindow* window, QeGraphicsView* view) {
  hwnd_ = hwnd;
  window_ = window;
  view_ = view;
  attached_ = true;
  refreshLayered();
}

void QeWindowAdapter::refreshLayered() {
  layered_ = hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

bool QeWindowAdapter::processMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                     LRESULT& result) {
  // Messages that arrive before attach, such as creation messages, still supply the handle.
  if (!hwnd_) hwnd_ = hwnd;
  // Only an accepted event claims the message; otherwise it falls through to normal handling with
  // result 0.
  if (msg >= WM_USER && view_) {
    QeWindowEvent e;
    e.hwnd = hwnd;
    e.message = msg;
    e.wParam = wParam;
    e.lParam = lParam;
    e.result = 0;
    if (view_->sendEvent(&e)) {
      result = e.result;
      return true;
    }
  }
  result = 0;
  switch (msg) {
    case WM_MOVE: {
      if (!view_) return true;
      QeMoveEvent e;
      const QePoint p = pointOf(lParam);
      const QeRect wr = windowRectOf(hwnd);
      // lParam holds the client area's new top-left; the size is the current window size, with
      // inclusive edges. Example: (100,50) with a 300x200 window gives (100,50,399,249).
      e.windowRect = QeRect(p.x, p.y, p.x + wr.width() - 1, p.y + wr.height() - 1);
      view_->sendEvent(&e);
      return true;
    }
    case WM_SIZE:
      onSize(wParam, lParam);
      // False so default size handling still runs after the resize event and repaint.
      return false;
    case WM_PAINT: {
      RECT update;
      // Read before BeginPaint, which validates the update region. TRUE asks for the background to
      // be erased first.
      const bool hasUpdate = GetUpdateRect(hwnd, &update, TRUE) != FALSE;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint(dc, hasUpdate ? &update : &ps.rcPaint);
      EndPaint(hwnd, &ps);
      return true;
    }
    case WM_ERASEBKGND:
      if (view_) {
        QeEraseBkgndEvent e;
        e.window = static_cast<QeRttiObject*>(window_);
        view_->sendEvent(&e);
      }
      // Nonzero tells Windows the background is erased, so the default fill is skipped.
      result = 1;
      return true;
    case WM_GETMINMAXINFO: {
      RECT work = {};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      MINMAXINFO* mm = reinterpret_cast<MINMAXINFO*>(lParam);
      // A maximised window spans the work area plus 2 px on every side. Example: work area
      // 0,0,1920,1040 gives 1924x1044 placed at (-2,-2).
      const LONG w = work.right - work.left + 4, h = work.bottom - work.top + 4;
      mm->ptMaxSize.x = w;
      mm->ptMaxSize.y = h;
      mm->ptMaxTrackSize.x = w;
      mm->ptMaxTrackSize.y = h;
      mm->ptMaxPosition.x = work.left - 2;
      mm->ptMaxPosition.y = work.top - 2;
      return true;
    }
    case WM_GETOBJECT:
      return getObject(wParam, lParam, result);
    case WM_GETTEXT:
      return getText(wParam, lParam);
    // Answering WM_NCCALCSIZE with 0 makes the client area the whole window. These messages never
    // reach default handling.
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_TIMER:
    case WM_CAPTURECHANGED:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
      return true;
    case WM_NCHITTEST:
      result = hitTest(lParam);
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      if (!view_) return true;
      QeKeyDownEvent down;
      QeKeyUpEvent up;
      // Both event objects exist on the stack, and the reference picks down or up by message.
      // wParam is the virtual key and lParam the repeat and scan bits.
      QeKeyEvent& e = (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) ? static_cast<QeKeyEvent&>(down)
                                                                  : static_cast<QeKeyEvent&>(up);
      e.key = static_cast<uint32_t>(wParam);
      e.keyData = static_cast<uint32_t>(lParam);
      view_->sendEvent(&e);
      return true;
    }
    case WM_CHAR: {
      if (!view_) return true;
      QeCharEvent e;
      e.character = static_cast<uint32_t>(wParam);
      e.keyData = static_cast<uint32_t>(lParam);
      view_->sendEvent(&e);
      return true;
    }
    // The view's accepted state decides whether default handling runs; the event's result is
    // returned either way.
    case WM_COMMAND:
    case WM_SYSCOMMAND: {
      if (!view_) return false;
      QeWinCommandEvent command;
      QeWinSysCommandEvent sys;
      QeWinCommandEventBase& e = msg == WM_COMMAND ? static_cast<QeWinCommandEventBase&>(command)
                                                   : static_cast<QeWinCommandEventBase&>(sys);
      e.wParam = wParam;
      e.lParam = lParam;
      const bool accepted = view_->sendEvent(&e);
      result = e.result;
      return accepted;
    }
    case WM_DROPFILES:
      // Only releases the drop handle; the dropped files are not passed on.
      DragFinish(reinterpret_cast<HDROP>(wParam));
      return true;
    default:
      break;
  }
  // The client range includes WM_MOUSEWHEEL, which mouseMessage handles.
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) return mouseMessage(msg, wParam, lParam);
  if (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK) return ncMouseMessage(msg, wParam, lParam);
  return false;
}

// --- mouse -----------------------------------------------------------------------------------

void QeWindowAdapter::sendMouse(QeMouseEvent* e) {
  // Recorded before dispatch, even with no view, so the next move's delta is relative to this
  // event.
  haveLastMouse_ = true;
  lastMouseViewPos_ = e->viewPos;
  if (view_) view_->sendEvent(e);
}

// Client messages carry client coordinates; the screen position is derived from them.
void QeWindowAdapter::sendClientMouse(QeMouseEvent* e, LPARAM lParam, uint32_t button) {
  e->windowPos = pointOf(lParam);
  POINT pt = {e->windowPos.x, e->windowPos.y};
  ClientToScreen(hwnd_, &pt);
  e->screenPos = QePoint(pt.x, pt.y);
  e->viewPos = view_ ? view_->mapFromWindow(e->windowPos) : e->windowPos;
  e->button = button;
  sendMouse(e);
}

void QeWindowAdapter::sendNcMouse(QeMouseEvent* e, WPARAM hitTest, LPARAM lParam,
                                  uint32_t button) {
  // Non-client messages carry screen coordinates, so the window position can be negative or
  // outside the client area.
  e->screenPos = pointOf(lParam);
  POINT pt = {e->screenPos.x, e->screenPos.y};
  ScreenToClient(hwnd_, &pt);
  e->windowPos = QePoint(pt.x, pt.y);
  e->viewPos = view_ ? view_->mapFromWindow(e->windowPos) : e->windowPos;
  e->button = button;
  e->nonClient = 1;
  e->hitTestCode = static_cast<int32_t>(hitTest);
  sendMouse(e);
}

bool QeWindowAdapter::mouseMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
      SetCapture(hwnd_);
      QeMouseDownEvent e;
      // Button codes: 1 left, 2 right, 4 middle. A right double-click is handled as a plain right
      // press.
      const uint32_t b = (msg == WM_LBUTTONDOWN) ? 1 : (msg == WM_MBUTTONDOWN ? 4 : 2);
      sendClientMouse(&e, lParam, b);
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      QeMouseUpEvent e;
      const uint32_t b = msg == WM_LBUTTONUP ? 1 : (msg == WM_RBUTTONUP ? 2 : 4);
      sendClientMouse(&e, lParam, b);
      ReleaseCapture();
      return true;
    }
    case WM_LBUTTONDBLCLK: {
      QeMouseDbClickEvent dbl;
      sendClientMouse(&dbl, lParam, 1);
      // A left double-click sends the double-click event and then a normal press with capture, so
      // the following button-up still pairs with a down.
      return mouseMessage(WM_LBUTTONDOWN, wParam, lParam);
    }
    // A middle double-click sends only the double-click event, with no press and no capture.
    case WM_MBUTTONDBLCLK: {
      QeMouseDbClickEvent dbl;
      sendClientMouse(&dbl, lParam, 4);
      return true;
    }
    // The first client move after a non-client one announces the crossing before the move event.
    case WM_MOUSEMOVE: {
      if (pointerInNonClient_) {
        pointerInNonClient_ = false;
        QeMouseNcToClientEvent toClient;
        if (view_) view_->sendEvent(&toClient);
      }
      QeMouseMoveEvent e;
      const QePoint last = lastMouseViewPos_;
      const bool hadLast = haveLastMouse_;
      e.windowPos = pointOf(lParam);
      e.viewPos = view_ ? view_->mapFromWindow(e.windowPos) : e.windowPos;
      // The delta uses the position saved before sendClientMouse overwrites it; the first move
      // ever gets zero. Example: last (10,10), now (13,8) gives (3,-2).
      e.delta = hadLast ? e.viewPos - last : QePoint();
      sendClientMouse(&e, lParam, 0);
      return true;
    }
    case WM_MOUSEWHEEL: {
      QeMouseWheelEvent e;
      // Wheel messages carry screen coordinates, so the client position is derived.
      e.screenPos = pointOf(lParam);
      POINT pt = {e.screenPos.x, e.screenPos.y};
      ScreenToClient(hwnd_, &pt);
      e.windowPos = QePoint(pt.x, pt.y);
      e.viewPos = view_ ? view_->mapFromWindow(e.windowPos) : e.windowPos;
      e.keyState = LOWORD(wParam);
      // The high word is signed: one notch toward the user is -120.
      e.wheelDelta = static_cast<short>(HIWORD(wParam));
      sendMouse(&e);
      return true;
    }
    default:
      return false;
  }
}

// Every case returns false, so default non-client handling such as caption dragging still runs
// after the event.
bool QeWindowAdapter::ncMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCMOUSEMOVE: {
      pointerInNonClient_ = true;
      // A pending press turns this move into the matching up event instead of a move; left is
      // checked first, and only one is sent per move.
      if (ncLeftPressed_) {
        ncLeftPressed_ = false;
        return ncMouseMessage(WM_NCLBUTTONUP, wParam, lParam);
      }
      if (ncRightPressed_) {
        ncRightPressed_ = false;
        return ncMouseMessage(WM_NCRBUTTONUP, wParam, lParam);
      }
      QeMouseMoveEvent e;
      sendNcMouse(&e, wParam, lParam, 0);
      return false;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN: {
      const bool left = msg == WM_NCLBUTTONDOWN;
      (left ? ncLeftPressed_ : ncRightPressed_) = true;
      QeMouseDownEvent e;
      sendNcMouse(&e, wParam, lParam, left ? 1 : 2);
      return false;
    }
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP: {
      QeMouseUpEvent e;
      sendNcMouse(&e, wParam, lParam, msg == WM_NCLBUTTONUP ? 1 : 2);
      return false;
    }
    // Sends the double-click event, then a normal press that also marks the left press as pending.
    case WM_NCLBUTTONDBLCLK: {
      QeMouseDbClickEvent dbl;
      sendNcMouse(&dbl, wParam, lParam, 1);
      return ncMouseMessage(WM_NCLBUTTONDOWN, wParam, lParam);
    }
    case WM_NCRBUTTONDBLCLK: {
      QeMouseDbClickEvent dbl;
      sendNcMouse(&dbl, wParam, lParam, 2);
      return false;
    }
    default:
      return false;
  }
}

// --- window events ---------------------------------------------------------------------------

void QeWindowAdapter::onSize(WPARAM wParam, LPARAM lParam) {
  // Width and height come from lParam as client size.
  const int w = GET_X_LPARAM(lParam), h = GET_Y_LPARAM(lParam);
  // A minimised window reports 0 x 0: keep the buffer and what it holds.
  if (w > 0 && h > 0) back_.resize(QeSize(w, h));
  if (view_) {
    QeResizeEvent e;
    e.sizeType = static_cast<uint32_t>(wParam);
    e.hwnd = hwnd_;
    e.windowRect = windowRectOf(hwnd_);
    e.windowSize = QeSizeF(e.windowRect.width(), e.windowRect.height());
    e.clientSize = QeSizeF(w, h);
    view_->sendEvent(&e);
  }
  // Repaints at once with the window's own DC and no exposed rectangle.
  paint(nullptr, nullptr);
}

LRESULT QeWindowAdapter::hitTest(LPARAM lParam) {
  // With no view, or when conversion fails, the whole window acts as a caption; the view may
  // replace the default in e.result.
  if (!view_) return HTCAPTION;
  QeNcHitTestEvent e;
  e.hwnd = hwnd_;
  e.windowRect = windowRectOf(hwnd_);
  e.screenPos = pointOf(lParam);
  POINT pt = {e.screenPos.x, e.screenPos.y};
  if (!ScreenToClient(hwnd_, &pt)) return HTCAPTION;
  e.windowPos = QePoint(pt.x, pt.y);
  e.viewPos = view_->mapFromWindow(e.windowPos);
  e.result = HTCAPTION;
  view_->sendEvent(&e);
  return e.result;
}

// Copies the root item's accessible name, or its object name, truncated to wParam - 1 characters
// and always terminated. Example: wParam 5 and "Settings" give "Sett".
bool QeWindowAdapter::getText(WPARAM wParam, LPARAM lParam) {
  QeGraphicsScene* scene = view_ ? view_->graphicsScene() : nullptr;
  QeGraphicsItem* root = scene ? scene->roleItem(QeGraphicsScene::RootWidgetRole) : nullptr;
  wchar_t* buffer = reinterpret_cast<wchar_t*>(lParam);
  // A zero-sized buffer has no room even for the terminating zero.
  if (!root || !buffer || wParam == 0) return false;
  QeString text = root->accessibleName();
  if (text.isEmpty()) text = root->objectName();
  const size_t room = static_cast<size_t>(wParam) - 1;
  size_t n = static_cast<size_t>(text.length());
  if (n > room) n = room;
  for (size_t i = 0; i < n; ++i) buffer[i] = text.c_str()[i];
  buffer[n] = 0;
  // Something copied: the default procedure answers with the native title.
  return n == 0;
}

bool QeWindowAdapter::getObject(WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Compared as DWORD so only the low 32 bits of lParam are checked against OBJID_CLIENT, a
  // negative id.
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || !view_) return false;
  QeGraphicsScene* scene = view_->graphicsScene();
  QeGraphicsItem* root = scene ? scene->roleItem(QeGraphicsScene::RootWidgetRole) : nullptr;
  if (!root || !g_accessibleProvider) return false;
  LresultFromObjectFn fn = lresultFromObject();
  if (!fn) return false;
  IAccessible* acc = g_accessibleProvider(root);
  if (!acc) return false;
  // LresultFromObject takes its own reference, so the provider's reference is released right
  // after.
  const LRESULT r = fn(qeIidAccessible, wParam, reinterpret_cast<LPUNKNOWN>(acc));
  acc->Release();
  // Zero or negative means failure, and the message goes on to default handling.
  if (r <= 0) return false;
  result = r;
  return true;
}

// --- painting --------------------------------------------------------------------------------

void QeWindowAdapter::paint(HDC dc, const RECT* paintRect) {
  // Uses its own DC when layered or when no DC is given, and releases only that DC. The painter
  // lives in the inner scope so it is gone before back_.end(). Layered windows are updated at
  // their screen position with per-pixel alpha and constant opacity 255. Other windows get the
  // whole buffer copied at (0,0) whatever the paint rectangle.
  if (!hwnd_) return;
  const bool ownDc = layered_ || !dc;
  HDC target = ownDc ? GetDC(hwnd_) : dc;
  back_.begin();
  {
    QePainter painter(&back_);
    if (view_) {
      QePaintEvent e;
      e.window = static_cast<QeRttiObject*>(window_);
      e.painter = &painter;
      if (paintRect)
        e.exposedRect = QeRectF(paintRect->left, paintRect->top, paintRect->right - paintRect->left,
                                paintRect->bottom - paintRect->top);
      view_->sendEvent(&e);
    }
  }
  // Everything drawn reaches the DIB before it is presented.
  back_.end();
  if (layered_) {
    RECT wr = {};
    GetWindowRect(hwnd_, &wr);
    POINT pos = {wr.left, wr.top};
    SIZE size = {wr.right - wr.left, wr.bottom - wr.top};
    POINT src = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(hwnd_, target, &pos, &size, back_.dc(), &src, 0, &blend, ULW_ALPHA);
  } else if (target) {
    BitBlt(target, 0, 0, back_.width(), back_.height(), back_.dc(), 0, 0, SRCCOPY);
  }
  if (ownDc && target) ReleaseDC(hwnd_, target);
}

void QeWindowAdapter::invalidate(const QeRect& rect) {
  if (!hwnd_) return;
  // An empty rectangle clears the whole buffer and invalidates the whole window.
  if (rect.isEmpty()) {
    back_.clearRect(QeRect(), true);
    InvalidateRect(hwnd_, nullptr, TRUE);
    return;
  }
  back_.clearRect(rect, true);
  // Inclusive edges become an exclusive RECT: (10,10,19,19) gives {10,10,20,20}. TRUE also
  // triggers WM_ERASEBKGND.
  RECT r = {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
  InvalidateRect(hwnd_, &r, TRUE);
}
