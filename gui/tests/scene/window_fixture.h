// A shown framework window: application, scene with the default scene handler, view with the
// default view handler, on Wine's null graphics driver. Events that reach the view handler are
// written down by class.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "../item/pump.h"
#include "qegui/QeApplication.h"
#include "qegui/QeDefaultSceneHandlers.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeWindow.h"
#include "qegui/QeWindowAdapter.h"

class WindowFixture : public ::testing::Test {
 protected:
  static std::vector<std::string>* log_;
  static std::string className(QeEvent* e) { return e->metaObject()->name().toUtf8(); }
  static void recordAtView(QeViewLink*, QeEvent* e) { log_->push_back("view:" + className(e)); }

  static void registerPictures();
  void SetUp() override {
    log_ = &log;
    app = new QeApplication();
    registerPictures();
    scene = new QeGraphicsScene();
    scene->setOwnsItems(true);
    scene->setEventHandler(new QeDefaultSceneEventHandler(scene));
    view = new QeGraphicsView(scene);
    viewHandler = new QeDefaultViewEventHandler(view);
    view->setEventHandler(viewHandler);
    view->show(SW_SHOWNOACTIVATE, QeRect(100, 100, 299, 199));
    hwnd = view->window() ? view->window()->winId() : nullptr;
    ASSERT_NE(hwnd, nullptr);
  }
  void TearDown() override {
    delete view;
    delete scene;
    delete app;
    log_ = nullptr;
  }
  // Records the classes that reach the view handler.
  void recordAtView(std::initializer_list<const QeMetaClass*> classes) {
    for (const QeMetaClass* c : classes) viewHandler->setCallback(c, &WindowFixture::recordAtView);
  }
  QeBackBuffer& backBuffer() { return view->window()->adapter()->backBuffer(); }
  void drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  std::vector<std::string> log;
  QeApplication* app = nullptr;
  QeGraphicsScene* scene = nullptr;
  QeGraphicsView* view = nullptr;
  QeDefaultViewEventHandler* viewHandler = nullptr;
  HWND hwnd = nullptr;
};
