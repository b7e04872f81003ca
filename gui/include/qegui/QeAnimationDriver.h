// Advances every running animation from one 16 ms tick timer. New animations wait for the start
// timer's next expiry and join the running list together; the tick moves each running animation
// on by the time that passed since the last tick.
#pragma once

#include <cstdint>

#include "qegui/QeElapsedTimer.h"
#include "qegui/QeObject.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeTimer.h"
#include "qegui/QeVector.h"

class QeAbstractAnimation;

class QeAnimationDriver : public QeObject, public QeReceiverAnchor {
 public:
  static constexpr int kIntervalMs = 16;
  static QeAnimationDriver& instance();
  ~QeAnimationDriver() override;

  void registerAnimation(QeAbstractAnimation* animation);
  void unregisterAnimation(QeAbstractAnimation* animation);
  int runningCount() const { return runningCount_; }
  const QeVector<QeAbstractAnimation*>& running() const { return running_; }
  const QeVector<QeAbstractAnimation*>& waiting() const { return waiting_; }

  // The two timer expiries (called by the timers; tests may call them directly).
  void startTimerExpired();
  void tickTimerExpired();
  QeTimer& tickTimer() { return tick_; }
  QeTimer& startTimer() { return start_; }

  // Replaces the tick clock (milliseconds) so that tests can drive time exactly; null restores
  // the system clock.
  typedef int64_t (*Clock)();
  static void setClockForTests(Clock clock);

 private:
  QeAnimationDriver();
  void startClock();
  int64_t elapsed() const;
  QeTimer tick_;
  QeTimer start_;
  QeElapsedTimer clock_;
  int64_t clockBase_ = 0;
  bool clockRunning_ = false;
  int64_t lastTick_ = 0;
  int index_ = 0;
  QeVector<QeAbstractAnimation*> running_;
  QeVector<QeAbstractAnimation*> waiting_;
  int runningCount_ = 0;
};
