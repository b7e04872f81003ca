/*
 * Tests QeTimer on top of QeTimerService, whose hidden window receives WM_TIMER messages that
 * pumpUntil's message loop delivers to each timer's expired signal. It covers the service window's
 * lifetime, id reuse and interval changes, and stale messages for stopped ids. It also covers
 * timers stopped or deleted from their own expiry, and the delete-later queue that frees objects
 * on a timer tick.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "pump.h"
#include "qegui/QeDeleteLater.h"
#include "qegui/QeDeleteLaterTicker.h"
#include "qegui/QeTimer.h"

namespace {

struct Counter : QeReceiverAnchor {
  int hits = 0;
  QeTimer* stopAfterFirst = nullptr;
  void onExpired() {
    ++hits;
    if (stopAfterFirst) stopAfterFirst->stop();
  }
};

TEST(Timer, FiresThroughTheHiddenWindowUntilStopped) {
  // Counts timers already running, so the window teardown checks run only when this test's timer
  // was the only one.
  int others = QeTimerService::instance().activeCount();
  Counter c;
  QeTimer t;
  t.expired.connect(&c, &Counter::onExpired);
  t.start(10);
  ASSERT_TRUE(t.isActive());
  HWND hwnd = static_cast<HWND>(QeTimerService::instance().window());
  ASSERT_NE(hwnd, nullptr);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  EXPECT_STREQ(cls, L"QeTimerServiceWindow");
  EXPECT_FALSE(IsWindowVisible(hwnd));
  ASSERT_TRUE(pumpUntil([&] { return c.hits >= 3; }));
  t.stop();
  EXPECT_FALSE(t.isActive());
  // A stopped timer reports interval -1.
  EXPECT_EQ(t.interval(), -1);
  // The window lives only while a timer runs.
  if (others == 0) {
    EXPECT_EQ(QeTimerService::instance().window(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

TEST(Timer, SameIntervalKeepsTheIdAnotherGetsANewOne) {
  QeTimer t;
  t.start(50);
  int id = t.id();
  t.start(50);
  // Restarting with the same interval keeps the id, while a different interval takes a new one.
  EXPECT_EQ(t.id(), id);
  t.start(60);
  EXPECT_NE(t.id(), id);
  EXPECT_EQ(t.interval(), 60);
}

TEST(Timer, IdsInUseAreSkippedAndStoppedIdsReusedOnlyWhenTheCounterReturns) {
  int before = QeTimerService::instance().activeCount();
  QeTimer a, b, c;
  a.start(1000);
  b.start(1000);
  EXPECT_EQ(b.id(), a.id() + 1);
  a.stop();
  c.start(1000);
  EXPECT_EQ(c.id(), b.id() + 1);  // a's id is free but the counter has moved on
  // Only b and c are still running, so the service count grows by two.
  EXPECT_EQ(QeTimerService::instance().activeCount(), before + 2);
}

TEST(Timer, AStaleTimerMessageReachesNoTimer) {
  Counter c;
  QeTimer keep, stale;
  keep.start(100000);
  stale.expired.connect(&c, &Counter::onExpired);
  stale.start(100000);
  int id = stale.id();
  stale.stop();
  HWND hwnd = static_cast<HWND>(QeTimerService::instance().window());
  ASSERT_NE(hwnd, nullptr);
  // keep holds the window open; a WM_TIMER sent straight to it with the stopped id must not reach
  // stale's receiver.
  SendMessageW(hwnd, WM_TIMER, static_cast<WPARAM>(id), 0);
  EXPECT_EQ(c.hits, 0);
}

TEST(Timer, StoppingItselfFromItsOwnExpiryDestroysTheWindowSafely) {
  int others = QeTimerService::instance().activeCount();
  Counter c;
  QeTimer t;
  c.stopAfterFirst = &t;
  t.expired.connect(&c, &Counter::onExpired);
  t.start(5);
  ASSERT_TRUE(pumpUntil([&] { return c.hits >= 1; }));
  pumpUntil([] { return false; }, 60);  // any further messages for the stopped id are ignored
  EXPECT_EQ(c.hits, 1);
  if (others == 0) {
    EXPECT_EQ(QeTimerService::instance().window(), nullptr);
  }
}

class Doomed : public QeRttiObject {
 public:
  explicit Doomed(bool* flag) : flag_(flag) {}
  // Sets the flag in its destructor, so the test sees the deletion without touching the freed
  // object.
  ~Doomed() override { *flag_ = true; }

 private:
  bool* flag_;
};

TEST(DeleteLaterTick, QueuedObjectsAreDeletedOnTheTimerTick) {
  // install ties the delete-later queue to a timer; queuing an object starts that timer, and
  // deletion waits for its tick.
  QeDeleteLaterTicker::install();
  bool deleted = false;
  deleteLater(new Doomed(&deleted));
  EXPECT_FALSE(deleted);
  EXPECT_TRUE(QeDeleteLaterQueue::instance().timer()->isActive());
  ASSERT_TRUE(pumpUntil([&] { return deleted; }));
  // The tick stops once the queue is empty.
  pumpUntil([] { return false; }, 40);
  EXPECT_FALSE(QeDeleteLaterQueue::instance().timer()->isActive());
}

}  // namespace

namespace {

struct TimerKiller : QeReceiverAnchor {
  QeTimer* timer = nullptr;
  int hits = 0;
  void onExpired() {
    ++hits;
    // The timer is deleted inside its own expired emission; the test then pumps a while longer to
    // check it is not fired or counted again.
    delete timer;
    timer = nullptr;
  }
};

TEST(Timer, ATimerDeletedInItsOwnExpiryIsNotTouchedAgain) {
  int before = QeTimerService::instance().activeCount();
  TimerKiller k;
  k.timer = new QeTimer();
  k.timer->expired.connect(&k, &TimerKiller::onExpired);
  k.timer->start(5);
  ASSERT_TRUE(pumpUntil([&] { return k.hits >= 1; }));
  pumpUntil([] { return false; }, 50);
  EXPECT_EQ(k.hits, 1);
  // activeCount back at its starting value shows the deleted timer was unregistered.
  EXPECT_EQ(QeTimerService::instance().activeCount(), before);
}

}  // namespace
