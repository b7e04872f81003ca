// A frame window for the widget screenshot: at (100, 100), 400 x 300 with its drop shadow, a
// title bar with its window buttons, a push button, a checked check box, a progress bar at 60 %
// and a scroll area whose striped content outgrows it both ways. The window widget is white so
// that the theme art stands out.
//   qegui_demo_frame.exe READY [LAYER]
// Once the window has been presented it writes LAYER, the window's own picture as handed to the
// layered window (a binary PPM, blended over white: an X server without compositing shows the
// shadow's translucent pixels opaque), then READY; it closes itself after 30 s.
#include <windows.h>

#include <cstdio>

#include "qegui/QeApplication.h"
#include "qegui/QeCheckBox.h"
#include "qegui/QeFrameWindow.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QePaintEngine.h"
#include "qegui/QeProgressBar.h"
#include "qegui/QePushButton.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeScrollArea.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTimer.h"
#include "qegui/QeTitleBar.h"
#include "qegui/QeWindow.h"
#include "qegui/QeWindowAdapter.h"

namespace {

struct Demo : QeReceiverAnchor {
  QeFrameWindow* window = nullptr;
  const char* readyFile = nullptr;
  const char* layerFile = nullptr;
  QeTimer ready, close;
  void onReady() {
    ready.stop();
    if (layerFile) writeLayer();
    if (FILE* f = readyFile ? std::fopen(readyFile, "w") : nullptr) {
      std::fputs("shown\n", f);
      std::fclose(f);
    }
  }
  // The back buffer's premultiplied pixels over white: c + (255 - alpha).
  void writeLayer() {
    QeWindow* w = window->view()->window();
    QeWindowAdapter* adapter = w ? w->adapter() : nullptr;
    FILE* f = adapter ? std::fopen(layerFile, "wb") : nullptr;
    if (!f) return;
    const QeRect g = window->geometry();
    const int width = g.width(), height = g.height();
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t p = adapter->backBuffer().pixel(x, y);
        const int back = 255 - static_cast<int>(p >> 24);
        const unsigned char rgb[3] = {static_cast<unsigned char>(((p >> 16) & 0xff) + back),
                                      static_cast<unsigned char>(((p >> 8) & 0xff) + back),
                                      static_cast<unsigned char>((p & 0xff) + back)};
        std::fwrite(rgb, 1, 3, f);
      }
    std::fclose(f);
  }
  void onClose() {
    close.stop();
    window->close();  // the last window going ends the loop
  }
};

// Content for the scroll area: 300 x 400, bands of orange and green 40 pixels high.
QeGraphicsItem* stripes() {
  QeWidgetItem* content = new QeWidgetItem();
  content->setSize(300, 400);
  for (int i = 0; i < 10; ++i) {
    auto* band = new QeGraphicsRectItem(content);
    band->setGeometry(0, 40 * i, 300, 40);
    band->setColor(i % 2 ? QeColor(60, 170, 80) : QeColor(240, 150, 40));
  }
  return content;
}

}  // namespace

int main(int argc, char** argv) {
  QeApplication app;
  QeFrameWindow* window = new QeFrameWindow();
  window->setCenterOnShow(false);
  window->setGeometry(100, 100, 400, 300);
  window->setWindowTitle(QeString(L"Widgets"));
  window->setBackgroundColor(QeColor(255, 255, 255));
  new QeTitleBar(window);

  QePushButton* button = new QePushButton(window);
  button->setPos(QePointF(20, 70));
  button->setText(QeString(L"Install"));
  button->setTextOnly();
  QeCheckBox* box = new QeCheckBox(window);
  box->setPos(QePointF(20, 120));
  box->setText(QeString(L"Agree"));
  box->setChecked(true);
  QeProgressBar* bar = new QeProgressBar(window);
  bar->setBarImage(QeString(L"qegui:btn_4word_normal.png"));
  // As the setup windows use it: no inner margins, as high as the fill image.
  bar->setBarMargins(0, 0, 0, 0);
  bar->setPos(QePointF(20, 170));
  bar->setSize(200, 30);
  bar->value = 0.6;
  bar->updateBar();
  QeScrollArea* area = new QeScrollArea(window);
  area->setGeometry(240, 70, 140, 200);
  area->setWidget(stripes());

  window->show(SW_SHOW);
  Demo demo;
  demo.window = window;
  demo.readyFile = argc > 1 ? argv[1] : nullptr;
  demo.layerFile = argc > 2 ? argv[2] : nullptr;
  demo.ready.expired.connect(&demo, &Demo::onReady);
  demo.close.expired.connect(&demo, &Demo::onClose);
  demo.ready.start(500);
  demo.close.start(30000);
  const int code = app.exec();
  delete window;
  return code;
}
