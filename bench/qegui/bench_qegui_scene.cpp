// Scene speed: a window-sized scene of 1,000 items (40 panels of 24 cells, a few of them drawn
// through half-opacity layers). Reports, per operation, a hit test at a point (the cache
// invalidated each time, as every mouse event does) and a full repaint into the window's back
// buffer; the goal is a full repaint well inside one 16 ms tick.
//   scripts/wine-run build/win64/bin/bench_qegui_scene.exe [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "qegui/QeGdiplus.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsSceneIndex.h"
#include "qegui/QePaintEngine.h"
#include "qegui/QePainter.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTransform.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kPanels = 40, kCellsPerPanel = 24;

double nowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void build(QeGraphicsScene& scene, bool layers) {
  for (int p = 0; p < kPanels; ++p) {
    auto* panel = new QeGraphicsRectItem(nullptr, &scene);
    panel->setGeometry((p % 8) * 80, (p / 8) * 96, 78, 94);
    panel->setColor(QeColor(40, 40, 40 + p * 4));
    for (int c = 0; c < kCellsPerPanel; ++c) {
      auto* cell = new QeGraphicsRectItem(panel);
      cell->setGeometry((c % 4) * 19 + 2, (c / 4) * 15 + 2, 17, 13);
      cell->setColor(QeColor(200, (c * 10) % 255, 60));
      if (layers && c == 0) cell->setOpacity(0.5);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? atoi(argv[1]) : 200;
  if (!qeGdiplusStartup()) {
    std::printf("GDI+ did not start\n");
    return 1;
  }
  for (bool translated : {false, true}) {
    // The painting device alone: 1,000 rectangle fills into the back buffer, no scene; with and
    // without a world translation set before each fill (as the scene does for every item).
    QeBackBuffer buffer;
    buffer.resize(QeSize(kWidth, kHeight));
    buffer.begin();
    const double t0 = nowMs();
    for (int i = 0; i < rounds; ++i) {
      QePainter painter(&buffer);
      for (int k = 0; k < kPanels * (kCellsPerPanel + 1); ++k) {
        if (translated) painter.setTransform(QeTransform::makeTranslation(k % 7, 1));
        painter.fillRect(QeRectF((k % 32) * 20, (k / 32) * 15, 17, 13), QeColor(200, k % 255, 60));
      }
      buffer.end();
    }
    std::printf("device only, 1,000 fills%s: %8.3f ms per pass\n",
                translated ? ", translated" : ",           ", (nowMs() - t0) / rounds);
  }
  for (bool layers : {false, true}) {
    std::printf("-- %s\n", layers ? "40 cells through half-opacity layers" : "all opaque");
    QeGraphicsScene scene;
    scene.setOwnsItems(true);
    build(scene, layers);
    std::printf("items: %d\n", scene.index()->allItems(0).size());

    int found = 0;
    double t0 = nowMs();
    for (int i = 0; i < rounds * 10; ++i) {
      scene.invalidateHitCache();
      found += scene.itemsAt(QePointF((i * 37) % kWidth, (i * 53) % kHeight)).size();
    }
    const double hit = (nowMs() - t0) / (rounds * 10);

    QeBackBuffer buffer;
    buffer.resize(QeSize(kWidth, kHeight));
    buffer.begin();
    t0 = nowMs();
    for (int i = 0; i < rounds; ++i) {
      buffer.clearRect(QeRect(), true);
      QePainter painter(&buffer);
      scene.drawItems(&painter, nullptr, QeRectF(0, 0, kWidth, kHeight));
      buffer.end();
    }
    const double paint = (nowMs() - t0) / rounds;
    std::printf("hit test at a point:            %8.3f ms per query (%d hits)\n", hit, found);
    std::printf("full repaint, %d x %d:        %8.3f ms per repaint (goal: well under 16 ms)\n",
                kWidth, kHeight, paint);
    std::printf("corner pixel: %08x\n", static_cast<unsigned>(buffer.pixel(5, 5)));
  }
  qeGdiplusShutdown();
  return 0;
}
