#include "qegui/QeApplication.h"

#include <windows.h>
#include <winbase/module.h>

#include "qegui/QeAccessible.h"
#include "qegui/QeAssignLib.h"
#include "qegui/QeClipboard.h"
#include "qegui/QeCursor.h"
#include "qegui/QeDeleteLater.h"
#include "qegui/QeDeleteLaterTicker.h"
#include "qegui/QeGdiplus.h"
#include "qegui/QePushButton.h"
#include "qegui/QeWindowAdapter.h"

QE_REGISTER_CLASS_IMPL(QeApplication, QeRttiObject, 'QAPP', &QeApplication::create)

namespace {
QeApplication* g_app = nullptr;
}  // namespace

QeApplication* QeApplication::instance() { return g_app; }

QeApplication::QeApplication(const QeString& appFolder) : folder_(appFolder) {
  comStarted_ = SUCCEEDED(CoInitialize(nullptr));
  winbase::Module::init();
  g_app = this;
  // Enters the built-in aliases (home, bin, root, qegui).
  QeAssignLib::instance().resolve(QeString(L"qegui:"));
  qeGdiplusStartup();
  QeDeleteLaterTicker::install();
  QeCursor::installService();
  // Push buttons answer accessibility queries with their role and text; every window hands out
  // its root widget's accessible object.
  QeAccessible::registerFactory(QePushButton::staticMetaClass(), &QeAccessible::pushButtonFactory);
  QeWindowAdapter::setAccessibleProvider(&QeAccessible::accessibleForRoot);
}

QeApplication::~QeApplication() {
  while (!windows_.isEmpty()) {
    QeAppWindow* first = *windows_.begin();
    first->destroyNativeWindow();
    // A window that did not unregister itself must not keep this loop going.
    windows_.remove(first);
  }
  QeDeleteLaterQueue::instance().flushAll();
  // The clipboard window leaves the viewer chain before the program goes.
  QeClipboard::shutdown();
  qeGdiplusShutdown();
  QeAssignLib::instance().clear();
  winbase::Module::term();
  if (g_app == this) g_app = nullptr;
  if (comStarted_) CoUninitialize();
}

int QeApplication::exec() {
  if (windows_.isEmpty()) return 0;
  return loop_.run();
}

void QeApplication::quit() { PostQuitMessage(0); }

void QeApplication::registerWindow(QeAppWindow* window) {
  if (window) windows_.insert(window);
}

void QeApplication::unregisterWindow(QeAppWindow* window) {
  if (windows_.remove(window) && windows_.isEmpty()) PostQuitMessage(0);
}
