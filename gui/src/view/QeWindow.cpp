/*
 * Implements QeWindow over a native window object that deletes itself, plus that object's window
 * class and message hook. show creates the native window on first use or after it is gone. It
 * attaches the adapter to this window and its view and sends the view a show event before
 * ShowWindow. Native lifecycle messages call back in order. WM_CREATE registers with the
 * application and emits created, and WM_DESTROY emits destroyed and unregisters. WM_NCDESTROY
 * emits nativeDestroyed and drops native_. The destructor destroys the native window first and
 * cuts the owner link on any object that outlives it.
 */
#include "qegui/QeWindow.h"

#include <shellapi.h>
#include <winbase/module.h>

#include "QeNativeWindow.h"
#include "qegui/QeCursor.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsView.h"

QE_REGISTER_CLASS_IMPL(QeWindow, QeRttiObject, 'WINW', &QeWindow::create)

const winbase::WindowClass& QeNativeWindow::windowClass() const {
  // Built once: redraw on horizontal or vertical resize, double-click messages, arrow cursor and
  // the window-colour background brush.
  static const winbase::WindowClass wc = {
      QeWindow::className(), CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
      LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)),
      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1))};
  return wc;
}

bool QeNativeWindow::processMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result) {
  switch (msg) {
    case WM_CREATE:
      if (owner_) owner_->nativeCreated();
      // A zero result lets window creation continue; neither this nor WM_DESTROY reaches the
      // adapter.
      result = 0;
      return true;
    case WM_DESTROY:
      if (owner_) owner_->nativeDestroying();
      result = 1;
      return true;
    // The owner is told first, then both links are cut, and the message still goes on to the
    // adapter.
    case WM_NCDESTROY:
      if (owner_) owner_->nativeGone();
      owner_ = nullptr;
      adapter_.setView(nullptr);
      break;
    default:
      break;
  }
  return adapter_.processMessage(hwnd, msg, wParam, lParam, result);
}

QeWindow::QeWindow() = default;

QeWindow::~QeWindow() {
  // Destroyed first, while the signals and fields are still whole.
  if (native_) {
    QeNativeWindow* n = native_;
    // DestroyWindow sends WM_DESTROY and WM_NCDESTROY right away, and nativeGone then nulls
    // native_, hence the re-check that follows.
    if (n->hwnd()) DestroyWindow(n->hwnd());
    // Still alive when its last message is yet to come (or never will: no window was made).
    if (native_) {
      native_->forgetOwner();
      // Deleted here only when no handle exists and nesting() is zero; otherwise the object is
      // left to delete itself.
      if (!native_->hwnd() && native_->nesting() == 0) delete native_;
      native_ = nullptr;
    }
  }
  // Covers destruction without WM_DESTROY; the flag stops a second unregister.
  if (registered_ && QeApplication::instance()) QeApplication::instance()->unregisterWindow(this);
}

void QeWindow::show(int showCommand, const QeRect& geometry) {
  if (!native_ || !native_->hwnd()) {
    // A leftover object without a handle is deleted only when nesting() is zero.
    if (native_ && native_->nesting() == 0) delete native_;
    native_ = new QeNativeWindow(this);
    HWND hwnd = native_->create(nullptr, nullptr, nullptr, kDefaultStyle, kDefaultExStyle);
    // On failure no show event is sent and native_ stays null.
    if (!hwnd) {
      if (native_ && !native_->hwnd() && native_->nesting() == 0) delete native_;
      native_ = nullptr;
      return;
    }
    // The framework's cursor service decides the cursor from now on.
    SetClassLongPtrW(hwnd, GCLP_HCURSOR, 0);
    QeCursor::setCursor(0);
    DragAcceptFiles(hwnd, TRUE);
    // The adapter is attached after creation, so the creation messages reached it without a view.
    native_->adapter().attach(hwnd, this, view_);
    if (!title_.isEmpty()) SetWindowTextW(hwnd, title_.c_str());
    // Geometry is applied only when the window is created; later calls ignore it.
    setGeometry(geometry);
  }
  QeWindowAdapter& adapter = native_->adapter();
  // The show event goes out on every call, with the show command.
  if (view_) {
    QeWinOnShowEvent e;
    e.hwnd = native_->hwnd();
    e.window = static_cast<QeRttiObject*>(this);
    e.shown = showCommand;
    view_->sendEvent(&e);
  }
  // The view's handler may have destroyed the window, which nulls native_ through nativeGone.
  if (!native_ || !native_->hwnd()) return;
  adapter.refreshLayered();
  ShowWindow(native_->hwnd(), showCommand);
}

void QeWindow::setGeometry(const QeRect& r) {
  HWND hwnd = winId();
  if (!hwnd) return;
  RECT now;
  GetWindowRect(hwnd, &now);
  // QeRect edges are inclusive: left 10 and right 109 give width 100.
  const int w = r.right + 1 - r.left, h = r.bottom + 1 - r.top;
  if (now.left == r.left && now.top == r.top && now.right - now.left == w &&
      now.bottom - now.top == h)
    return;
  SetWindowPos(hwnd, nullptr, r.left, r.top, w, h, 0);
}

// The title is kept without a handle and applied when show creates the window.
void QeWindow::setTitle(const QeString& title) {
  title_ = title;
  if (HWND hwnd = winId()) SetWindowTextW(hwnd, title_.c_str());
}

void QeWindow::setIcon(int resourceId) {
  HWND hwnd = winId();
  if (!hwnd) return;
  HICON icon = LoadIconW(winbase::Module::instance(), MAKEINTRESOURCEW(resourceId));
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void QeWindow::centerOn(HWND over) {
  if (HWND hwnd = winId()) winbase::centerWindow(hwnd, over);
}

void QeWindow::destroy() {
  if (HWND hwnd = winId()) DestroyWindow(hwnd);
}

HWND QeWindow::winId() const { return native_ ? native_->hwnd() : nullptr; }

// Zero when there is no native window, since the rectangle starts zeroed.
int QeWindow::clientWidth() const {
  RECT r = {};
  if (HWND hwnd = winId()) GetClientRect(hwnd, &r);
  return r.right - r.left;
}

int QeWindow::clientHeight() const {
  RECT r = {};
  if (HWND hwnd = winId()) GetClientRect(hwnd, &r);
  return r.bottom - r.top;
}

// Stored even without a native window; show later passes it to the adapter.
void QeWindow::setView(QeGraphicsView* view) {
  view_ = view;
  if (native_) native_->setView(view);
}

void QeWindow::invalidate(int left, int top, int right, int bottom) {
  if (native_ && native_->hwnd()) native_->adapter().invalidate(QeRect(left, top, right, bottom));
}

// Null until a native handle exists.
QeWindowAdapter* QeWindow::adapter() const {
  return native_ && native_->hwnd() ? &native_->adapter() : nullptr;
}

// registered_ is set only when an application instance exists.
void QeWindow::nativeCreated() {
  if (QeApplication* app = QeApplication::instance()) {
    app->registerWindow(this);
    registered_ = true;
  }
  created.emit();
}

// The flag is cleared before unregistering, so the destructor will not unregister again.
void QeWindow::nativeDestroying() {
  destroyed.emit();
  if (registered_) {
    registered_ = false;
    if (QeApplication* app = QeApplication::instance()) app->unregisterWindow(this);
  }
}

void QeWindow::nativeGone() {
  nativeDestroyed.emit();
  // The native object deletes itself once its last message returns.
  native_ = nullptr;
}
