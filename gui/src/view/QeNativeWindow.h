// The native window object of a QeWindow: a winbase window of class "QUI_HOST_WINDOW" with the
// window adapter embedded. It deletes itself after its last message.
#pragma once

#include <winbase/window.h>

#include "qegui/QeWindowAdapter.h"

class QeWindow;
class QeGraphicsView;

class QeNativeWindow : public winbase::Window {
 public:
  explicit QeNativeWindow(QeWindow* owner) : owner_(owner) {}
  QeWindowAdapter& adapter() { return adapter_; }
  // The owner is gone (its destructor), so nothing is told to it any more.
  void forgetOwner() { owner_ = nullptr; }
  void setView(QeGraphicsView* view) { adapter_.setView(view); }

 protected:
  const winbase::WindowClass& windowClass() const override;
  bool processMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                      LRESULT& result) override;
  void onFinalMessage(HWND) override { delete this; }

 private:
  QeWindow* owner_;
  QeWindowAdapter adapter_;
};
