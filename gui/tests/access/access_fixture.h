// An application with one frame window (not shown unless a test shows it) and helpers to make
// accessible interfaces of its items.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "qegui/QeAccessible.h"
#include "qegui/QeAccessibleInterface.h"
#include "qegui/QeApplication.h"
#include "qegui/QeFrameWindow.h"

using Iface = std::unique_ptr<QeAccessibleInterface>;

inline Iface ifaceOf(QeRttiObject* o) { return Iface(QeAccessible::interfaceFor(o)); }

inline std::wstring text(const QeAccessibleInterface& i, int kind, int child = 0) {
  return std::wstring(i.text(kind, child).c_str());
}

class AccessWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new QeApplication();
    window = new QeFrameWindow();
    window->setCenterOnShow(false);
    window->setGeometry(40, 30, 640, 480);
  }
  void TearDown() override {
    delete window;
    delete app;
  }
  template <class W>
  W* add(double x, double y, double w = 0, double h = 0, QeGraphicsItem* parent = nullptr) {
    W* item = new W(parent ? parent : window);
    item->setPos(QePointF(x, y));
    if (w > 0) item->setSize(w, h);
    return item;
  }
  QeApplication* app = nullptr;
  QeFrameWindow* window = nullptr;
};
