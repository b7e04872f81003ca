// The program's framework object: COM and GDI+ for the process, the URL aliases, the 16 ms
// deferred-deletion tick, the set of open windows and the message loop, which ends when the last
// window goes (or on a quit message with the code it carries). One per process.
#pragma once

#include <winbase/message_loop.h>

#include "qegui/QeMap.h"
#include "qegui/QeObject.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeString.h"

// What the application needs of a window (the framework's native-window class implements it).
class QeAppWindow {
 public:
  virtual ~QeAppWindow() = default;
  // Destroys the native window; its destruction unregisters the window.
  virtual void destroyNativeWindow() = 0;
};

class QeApplication : public QeObject, public QeRttiObject {
  QE_OBJECT(QeApplication)

 public:
  explicit QeApplication(const QeString& appFolder = QeString());
  ~QeApplication() override;
  static QeRttiObject* create() { return new QeApplication(); }
  // The last constructed application, null after its destruction.
  static QeApplication* instance();

  // 0 at once without an open window; else the message loop until WM_QUIT, returning its code.
  int exec();
  static void quit();
  void registerWindow(QeAppWindow* window);
  // Removing the last window posts WM_QUIT with 0.
  void unregisterWindow(QeAppWindow* window);
  QeSet<QeAppWindow*> windows() const { return windows_; }
  const QeString& applicationFolder() const { return folder_; }
  // The loop exec() runs: filters see every message first, idle handlers run when it is empty.
  winbase::MessageLoop& messageLoop() { return loop_; }

 private:
  QeSet<QeAppWindow*> windows_;
  winbase::MessageLoop loop_;
  QeString folder_;
  unsigned char flags_ = 0;
  bool comStarted_ = false;
};
