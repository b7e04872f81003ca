/*
 * Checks QeApplication's message loop against fake windows that only count destruction and
 * unregister themselves. exec returns at once when there are no windows. It ends with 0 when the
 * last registered window is unregistered, and with the posted code when a quit message arrives
 * while windows remain. LoopDriver acts from QeTimer ticks, so its steps happen inside exec.
 * drainQuit empties the thread's queue around the quit test, so a leftover quit message cannot end
 * another loop.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "qegui/QeApplication.h"
#include "qegui/QeTimer.h"

namespace {

struct FakeWindow : QeAppWindow {
  // Counts calls and removes the window from the application's list.
  void destroyNativeWindow() override {
    ++destroyed;
    if (QeApplication::instance()) QeApplication::instance()->unregisterWindow(this);
  }
  int destroyed = 0;
};

// Closes windows or posts a quit from inside the running loop.
struct LoopDriver : QeReceiverAnchor {
  QeApplication* app = nullptr;
  FakeWindow* a = nullptr;
  FakeWindow* b = nullptr;
  int quitCode = -1;
  int step = 0;
  QeTimer* timer = nullptr;
  // With quitCode set, the first tick stops the timer and posts a quit. Otherwise tick 1
  // unregisters a, and tick 2 stops the timer and unregisters b, which empties the window list.
  void onTick() {
    ++step;
    if (quitCode >= 0) {
      timer->stop();
      PostQuitMessage(quitCode);
      return;
    }
    if (step == 1) app->unregisterWindow(a);
    if (step == 2) {
      timer->stop();
      app->unregisterWindow(b);
    }
  }
};

void drainQuit() {
  MSG msg;
  // PM_REMOVE takes each pending message off the queue, including any WM_QUIT, without dispatching
  // it.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(Application, ExecWithoutWindowsReturnsAtOnce) {
  QeApplication app;
  EXPECT_EQ(QeApplication::instance(), &app);
  EXPECT_EQ(app.exec(), 0);
}

TEST(Application, LoopEndsWhenTheLastWindowGoes) {
  QeApplication app;
  FakeWindow a, b;
  app.registerWindow(&a);
  app.registerWindow(&b);
  LoopDriver driver;
  driver.app = &app;
  driver.a = &a;
  driver.b = &b;
  QeTimer t;
  driver.timer = &t;
  t.expired.connect(&driver, &LoopDriver::onTick);
  t.start(10);
  EXPECT_EQ(app.exec(), 0);
  EXPECT_EQ(driver.step, 2);  // the first close did not end the loop
  EXPECT_TRUE(app.windows().isEmpty());
}

TEST(Application, AQuitWithAnotherCodeWhileWindowsAreOpenEndsWithThatCode) {
  drainQuit();
  FakeWindow w;
  {
    QeApplication app;
    app.registerWindow(&w);
    LoopDriver driver;
    driver.quitCode = 7;
    QeTimer t;
    driver.timer = &t;
    t.expired.connect(&driver, &LoopDriver::onTick);
    t.start(10);
    // The posted code 7 ends exec while one window is still registered.
    EXPECT_EQ(app.exec(), 7);
    EXPECT_EQ(app.windows().size(), 1);
  }
  // The application's end destroys the windows still open.
  EXPECT_EQ(w.destroyed, 1);
  // Destroying the application also clears the global instance.
  EXPECT_EQ(QeApplication::instance(), nullptr);
  drainQuit();
}

}  // namespace
