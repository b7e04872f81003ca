// A shown frame window on Wine's null graphics driver, with a way to wait until posted input
// has gone through: a private message posted last reaches the window widget as a window event.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "../item/pump.h"
#include "qegui/QeApplication.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeFrameWindow.h"
#include "qegui/QeReceiverAnchor.h"

class WidgetWindow : public ::testing::Test, public QeReceiverAnchor {
 protected:
  static constexpr UINT kMarker = WM_USER + 77;
  void SetUp() override {
    app = new QeApplication();
    window = new QeFrameWindow();
    window->setGeometry(40, 30, 640, 480);
    window->setCenterOnShow(false);
    window->signalDispatch()->connect(QeWindowEvent::staticMetaClass(), this,
                                      &WidgetWindow::windowEvent);
  }
  void TearDown() override {
    delete window;
    delete app;
  }
  void showWindow(int command = SW_SHOWNOACTIVATE) {
    window->show(command);
    hwnd = window->winId();
    ASSERT_NE(hwnd, nullptr);
  }
  void windowEvent(QeGraphicsItem*, QeEvent* e) {
    if (static_cast<QeWindowEvent*>(e)->message == kMarker) markerSeen = true;
  }
  // Posts client-area mouse messages and waits until the window has handled them.
  void post(std::initializer_list<std::tuple<UINT, int, int>> messages) {
    for (const auto& m : messages)
      PostMessageW(hwnd, std::get<0>(m), std::get<0>(m) == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                   MAKELPARAM(std::get<1>(m), std::get<2>(m)));
    settle();
  }
  void settle() {
    markerSeen = false;
    PostMessageW(hwnd, kMarker, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return markerSeen; }, 10000));
  }
  // Client point to the WM_NCHITTEST answer.
  LRESULT hitTest(int x, int y) {
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  }

  QeApplication* app = nullptr;
  QeFrameWindow* window = nullptr;
  HWND hwnd = nullptr;
  bool markerSeen = false;
};
