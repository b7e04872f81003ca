// Deferred deletion: objects that may still be on the call stack are queued and deleted on the
// next tick of a 16 ms GUI-thread timer. The queue holds counted references, so an object
// destroyed by other means before the tick is skipped and one queued twice is deleted once.
//
// The timer itself belongs to the application layer: it installs a QeDeleteLaterTimer with
// setTimer() and calls flush() on each timeout; without a timer, objects wait for an explicit
// flush() or flushAll().
#pragma once

#include "qegui/QeCountedRef.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeVector.h"

class QeRttiObject;

class QeDeleteLaterTimer {
 public:
  virtual ~QeDeleteLaterTimer() = default;
  virtual void start(int ms) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

class QeDeleteLaterQueue : public QeReceiverAnchor {
 public:
  static constexpr int kTickMs = 16;
  static QeDeleteLaterQueue& instance();

  // Starts the timer with 0 ms when set (the queue's start-up tick); null removes it.
  void setTimer(QeDeleteLaterTimer* timer);
  QeDeleteLaterTimer* timer() const { return timer_; }

  void enqueue(QeRttiObject* object);
  // One tick: deletes what was queued before it; objects queued meanwhile wait for the next.
  void flush();
  // Application end: stops the timer and flushes until nothing is left.
  void flushAll();
  int pending() const { return queue_.size(); }

 private:
  QeDeleteLaterQueue() = default;
  QeVector<QeCountedRef> queue_;
  QeDeleteLaterTimer* timer_ = nullptr;
};

void deleteLater(QeRttiObject* object);
