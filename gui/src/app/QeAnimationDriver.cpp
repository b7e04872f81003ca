/*
 * Is the one process-wide driver that advances every running animation. registerAnimation queues
 * an animation as waiting and arms the start timer; when that timer fires, waiting animations join
 * the running list, the tick timer is started and the clock begins. Each tick adds the time
 * elapsed since the last tick to each running animation through setTime. A test clock function,
 * when set, replaces the real clock.
 */
#include "qegui/QeAnimationDriver.h"

#include "qegui/QeAnimation.h"

namespace {
// Null means the real elapsed-time clock is used.
QeAnimationDriver::Clock g_testClock = nullptr;
}  // namespace

QeAnimationDriver& QeAnimationDriver::instance() {
  static QeAnimationDriver* driver = new QeAnimationDriver();  // general heap, lives until exit
  return *driver;
}

void QeAnimationDriver::setClockForTests(Clock clock) { g_testClock = clock; }

QeAnimationDriver::QeAnimationDriver() {
  tick_.expired.connect(this, &QeAnimationDriver::tickTimerExpired);
  start_.expired.connect(this, &QeAnimationDriver::startTimerExpired);
  // Interval 0 is raised to the system minimum: the first run is advanced at that pace.
  tick_.start(0);
  start_.start(0);
}

QeAnimationDriver::~QeAnimationDriver() {
  tick_.expired.disconnect(this);
  start_.expired.disconnect(this);
  // Copies are iterated because stop() unregisters each animation and edits the member lists.
  QeVector<QeAbstractAnimation*> running = running_;
  QeVector<QeAbstractAnimation*> waiting = waiting_;
  for (QeAbstractAnimation* a : running) a->stop();
  for (QeAbstractAnimation* a : waiting) a->stop();
}

void QeAnimationDriver::startClock() {
  if (g_testClock)
    clockBase_ = g_testClock();
  else
    clock_.start();
  clockRunning_ = true;
}

int64_t QeAnimationDriver::elapsed() const {
  // Under the test clock, time is measured from the base taken in startClock.
  return g_testClock ? g_testClock() - clockBase_ : clock_.elapsed();
}

void QeAnimationDriver::registerAnimation(QeAbstractAnimation* a) {
  ++runningCount_;
  a->setRegistered(true);
  waiting_.append(a);
  if (!start_.isActive()) start_.start(kIntervalMs);
}

void QeAnimationDriver::unregisterAnimation(QeAbstractAnimation* a) {
  --runningCount_;
  if (a->isRegistered()) {
    int i = running_.indexOf(a);
    if (i >= 0) {
      running_.removeAt(i);
      // Removing an entry at or before the current tick position steps index_ back: if the
      // animation at index 2 stops during its step, index_ becomes 1 and the loop's ++ reaches the
      // animation that moved into slot 2.
      if (i <= index_) --index_;
    } else {
      waiting_.removeOne(a);
    }
    // With nothing left running, the start timer fires and stops the tick timer and the clock.
    if (running_.isEmpty() && !start_.isActive()) start_.start(kIntervalMs);
  }
  a->setRegistered(false);
}

void QeAnimationDriver::startTimerExpired() {
  start_.stop();
  QeVector<QeAbstractAnimation*> waiting = waiting_;
  waiting_.clear();
  for (QeAbstractAnimation* a : waiting) running_.append(a);
  if (!running_.isEmpty()) {
    if (!tick_.isActive()) tick_.start(kIntervalMs);
    if (!clockRunning_) {
      lastTick_ = 0;
      startClock();
    }
  } else {
    tick_.stop();
    clock_.invalidate();
    clockRunning_ = false;
  }
}

void QeAnimationDriver::tickTimerExpired() {
  if (clockRunning_) {
    int64_t now = elapsed();
    int64_t delta = now - lastTick_;
    lastTick_ = now;
    // A zero delta skips the step, so no animation receives a setTime call without elapsed time.
    if (delta != 0) {
      // By index: animations that stop during the step leave the list and step the index back.
      for (index_ = 0; index_ < running_.size(); ++index_) {
        QeAbstractAnimation* a = running_.at(index_);
        a->setTime(a->currentTime() + static_cast<int>(delta));
      }
    }
  }
  if (!tick_.isActive()) tick_.start(kIntervalMs);
}
