/*
 * Drives property animations that fade an item's opacity from 0 to 1, both by setting the time by
 * hand and through the shared animation driver. The fixture installs fakeClock, so the driver
 * reads g_now instead of real time, and removes it in TearDown. OpacityLog records every opacity
 * write so tests can count steps. The target item also counts the animations bound to it, and that
 * count drops when an animation is deleted. The last test runs outside the fixture, through the
 * message loop, with the delete-later ticker installed so a DeleteWhenStopped animation can be
 * freed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pump.h"
#include "qegui/QeAnimation.h"
#include "qegui/QeAnimationDriver.h"
#include "qegui/QeDeleteLater.h"
#include "qegui/QeDeleteLaterTicker.h"

namespace {

// Records every opacity written into it.
class OpacityLog : public QeGraphicsItem {
 public:
  // Logs the value only for the opacity property, then forwards it so the item still applies it.
  void setProperty(const QeString& name, const QeVariant& value) override {
    if (name == QeString(L"opacity")) writes.push_back(value.toDouble());
    QeGraphicsItem::setProperty(name, value);
  }
  std::vector<double> writes;
};

// Builds an animation that takes item's opacity from 0.0 to 1.0 over duration; the caller owns it
// and must delete it.
QePropertyAnimation* fade(QeGraphicsItem* item, int duration) {
  QePropertyAnimation* a = new QePropertyAnimation();
  a->setTargetObject(item);
  a->setPropertyName(QeString(L"opacity"));
  a->setStartValue(QeVariant(0.0));
  a->setEndValue(QeVariant(1.0));
  a->setDuration(duration);
  return a;
}

// Only the driver test moves this time; it is not reset between tests.
int64_t g_now = 0;
int64_t fakeClock() { return g_now; }

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { QeAnimationDriver::setClockForTests(&fakeClock); }
  void TearDown() override { QeAnimationDriver::setClockForTests(nullptr); }
};

TEST_F(AnimationTest, StartWritesTheStartValueAndHandDrivenTimeFollowsTheCurve) {
  OpacityLog item;
  QePropertyAnimation* a = fade(&item, 100);
  // Binding the target is already enough to count the animation on the item.
  EXPECT_EQ(item.animationCount(), 1);
  a->setEasingCurve(QeEasingCurve(QeEasingCurve::InQuad));
  item.writes.clear();  // setting the key values already applied the value at time 0
  a->start();
  EXPECT_EQ(a->state(), QeAbstractAnimation::Running);
  ASSERT_EQ(item.writes.size(), 1u);
  EXPECT_EQ(item.writes[0], 0.0);
  a->setTime(50);
  // InQuad at half the duration gives 0.5 × 0.5 = 0.25.
  EXPECT_DOUBLE_EQ(item.opacity(), 0.25);
  a->setTime(500);  // clamped to the duration: ends exactly on the end value and stops
  EXPECT_EQ(item.opacity(), 1.0);
  EXPECT_EQ(a->state(), QeAbstractAnimation::Stopped);
  // Time past the end is clamped, so currentTime reads the duration, 100.
  EXPECT_EQ(a->currentTime(), 100);
  delete a;
  // Deleting the animation unbinds it from the item.
  EXPECT_EQ(item.animationCount(), 0);
}

TEST_F(AnimationTest, ZeroDurationAppliesTheEndValueAtOnce) {
  OpacityLog item;
  QePropertyAnimation* a = fade(&item, 0);
  a->start();
  // With zero duration, start jumps straight to the end value and stops.
  EXPECT_EQ(item.opacity(), 1.0);
  EXPECT_EQ(a->state(), QeAbstractAnimation::Stopped);
  delete a;
}

TEST_F(AnimationTest, KeyValuesSplitTheRunIntoIntervals) {
  OpacityLog item;
  QePropertyAnimation* a = fade(&item, 100);
  // A key at progress 0.5 with value 0.8 splits the run into 0→0.8 and 0.8→1.
  a->setKeyValue(0.5, QeVariant(0.8));
  a->start();
  a->setTime(25);
  // At 25 of 100, progress 0.25 is halfway through the first interval: 0 + 0.5 × 0.8 = 0.4. At 75
  // it is halfway through the second: 0.8 + 0.5 × 0.2 = 0.9.
  EXPECT_DOUBLE_EQ(item.opacity(), 0.4);
  a->setTime(75);
  EXPECT_DOUBLE_EQ(item.opacity(), 0.9);
  a->setKeyValue(0.5, QeVariant());  // a null value removes the key
  // Only the start and end keys remain.
  EXPECT_EQ(a->keyValues().size(), 2);
  a->setKeyValue(1.5, QeVariant(0.1));  // outside [0, 1]: ignored
  EXPECT_EQ(a->keyValues().size(), 2);
  delete a;
}

TEST_F(AnimationTest, MixedValueTypesGiveANullValue) {
  QeGraphicsItem item;
  QePropertyAnimation a;
  a.setTargetObject(&item);
  a.setPropertyName(QeString(L"size"));
  a.setStartValue(QeVariant(1));
  a.setEndValue(QeVariant(2.0));
  a.setDuration(10);
  a.start();
  a.setTime(5);
  // An int start and a double end have no common interpolation, so the current value is null.
  EXPECT_TRUE(a.currentValue().isNull());
}

TEST_F(AnimationTest, DriverTicksAdvanceByTheElapsedTime) {
  OpacityLog item;
  QePropertyAnimation* a = fade(&item, 64);
  a->start();
  QeAnimationDriver& d = QeAnimationDriver::instance();
  // start() parks the animation in the driver's waiting set. The start timer then moves it to
  // running and starts the tick timer.
  ASSERT_TRUE(d.waiting().contains(a));
  g_now = 1000;
  d.startTimerExpired();
  ASSERT_TRUE(d.running().contains(a));
  EXPECT_TRUE(d.tickTimer().isActive());
  size_t before = item.writes.size();
  g_now += 16;
  d.tickTimerExpired();
  // The tick advances by the 16 that elapsed on the fake clock and writes once.
  EXPECT_EQ(a->currentTime(), 16);
  EXPECT_EQ(item.writes.size(), before + 1);
  d.tickTimerExpired();  // no time passed: no step
  EXPECT_EQ(item.writes.size(), before + 1);
  g_now += 100;
  // 16 + 100 is past the 64 duration, so the run ends on 1.0 and the driver drops the animation.
  d.tickTimerExpired();
  EXPECT_EQ(item.opacity(), 1.0);
  EXPECT_EQ(a->state(), QeAbstractAnimation::Stopped);
  EXPECT_FALSE(d.running().contains(a));
  delete a;
}

TEST_F(AnimationTest, DeletedTargetStopsTheAnimation) {
  QeGraphicsItem* item = new QeGraphicsItem();
  QePropertyAnimation* a = fade(item, 100);
  a->start();
  delete item;
  // Deleting the target stops the animation and clears both target pointers.
  EXPECT_EQ(a->state(), QeAbstractAnimation::Stopped);
  EXPECT_EQ(a->targetObject(), nullptr);
  EXPECT_EQ(a->targetItem(), nullptr);
  a->setTime(50);  // writes nowhere
  delete a;
}

TEST(AnimationRun, RunsToTheEndThroughTheMessageLoopAndIsDeletedWithPolicyOne) {
  QeDeleteLaterTicker::install();
  OpacityLog item;
  QePropertyAnimation* a = fade(&item, 80);
  // watch reads null once the animation is freed, which is the condition the pump waits for.
  QeCountedRef watch(a);
  a->start(QeAbstractAnimation::DeleteWhenStopped);
  ASSERT_TRUE(pumpUntil([&] { return watch.get() == nullptr; }));
  EXPECT_EQ(item.opacity(), 1.0);
  EXPECT_EQ(item.writes.back(), 1.0);
  // At least the start write and the final 1.0 write happen.
  EXPECT_GE(item.writes.size(), 2u);
  EXPECT_EQ(item.animationCount(), 0);
}

}  // namespace
