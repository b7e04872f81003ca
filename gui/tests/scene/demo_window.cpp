// A framework window for the screenshot check: a layered window at (100, 100), 240 x 160, red
// on the left, blue on the right, a half-transparent white band in the middle. Writes the file
// named by its argument once the window has been presented, and closes itself after 30 s.
#include <windows.h>

#include <cstdio>

#include "qegui/QeApplication.h"
#include "qegui/QeDefaultSceneHandlers.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTimer.h"
#include "qegui/QeWindow.h"

namespace {

struct Demo : QeReceiverAnchor {
  QeGraphicsView* view = nullptr;
  const char* readyFile = nullptr;
  QeTimer ready, close;
  void onReady() {
    ready.stop();
    if (FILE* f = readyFile ? std::fopen(readyFile, "w") : nullptr) {
      std::fputs("shown\n", f);
      std::fclose(f);
    }
  }
  void onClose() {
    close.stop();
    view->window()->destroy();
  }
};

QeGraphicsRectItem* rect(QeGraphicsScene* scene, double x, double y, double w, double h,
                         const QeColor& c) {
  auto* item = new QeGraphicsRectItem(nullptr, scene);
  item->setGeometry(x, y, w, h);
  item->setColor(c);
  return item;
}

}  // namespace

int main(int argc, char** argv) {
  QeApplication app;
  QeGraphicsScene* scene = new QeGraphicsScene();
  scene->setOwnsItems(true);
  scene->setEventHandler(new QeDefaultSceneEventHandler(scene));
  rect(scene, 0, 0, 120, 160, QeColor(255, 0, 0));
  rect(scene, 120, 0, 120, 160, QeColor(0, 0, 255));
  rect(scene, 0, 70, 240, 20, QeColor(255, 255, 255))->setOpacity(0.5);
  QeGraphicsView* view = new QeGraphicsView(scene);
  view->setEventHandler(new QeDefaultViewEventHandler(view));
  view->show(SW_SHOW, QeRect(100, 100, 339, 259));
  Demo demo;
  demo.view = view;
  demo.readyFile = argc > 1 ? argv[1] : nullptr;
  demo.ready.expired.connect(&demo, &Demo::onReady);
  demo.close.expired.connect(&demo, &Demo::onClose);
  demo.ready.start(500);
  demo.close.start(30000);
  const int code = app.exec();
  delete view;
  delete scene;
  return code;
}
