/*
 * Defers deleting objects to a later timer tick. Queue entries are QeCountedRef, so an object
 * destroyed elsewhere before the tick reads null and is skipped. flush takes the whole queue as
 * one batch; objects queued while that batch is deleted wait for the next flush or for flushAll's
 * loop.
 */
#include "qegui/QeDeleteLater.h"

#include <atomic>

#include "qegui/QeRttiObject.h"

namespace {
std::atomic<QeDeleteLaterQueue*> g_queue{nullptr};
}  // namespace

QeDeleteLaterQueue& QeDeleteLaterQueue::instance() {
  QeDeleteLaterQueue* q = g_queue.load(std::memory_order_acquire);
  if (q) return *q;
  QeDeleteLaterQueue* fresh = new QeDeleteLaterQueue();
  QeDeleteLaterQueue* expected = nullptr;
  if (g_queue.compare_exchange_strong(expected, fresh)) return *fresh;
  delete fresh;
  return *expected;
}

void QeDeleteLaterQueue::setTimer(QeDeleteLaterTimer* timer) {
  // The replaced timer is stopped, and the new one starts with a zero interval.
  if (timer_ && timer_ != timer) timer_->stop();
  timer_ = timer;
  if (timer_) timer_->start(0);
}

void QeDeleteLaterQueue::enqueue(QeRttiObject* object) {
  if (!object) return;
  queue_.append(QeCountedRef(object));
  // An idle timer is started; a running one is left alone.
  if (timer_ && !timer_->isActive()) timer_->start(kTickMs);
}

void QeDeleteLaterQueue::flush() {
  QeVector<QeCountedRef> batch = queue_;
  // The queue is emptied before deleting, so deletions that queue more objects add to a fresh
  // queue.
  queue_ = QeVector<QeCountedRef>();
  const QeVector<QeCountedRef>& entries = batch;
  for (const QeCountedRef& ref : entries) {
    // An object queued twice reads null at its second entry: the first delete nulled the block.
    if (QeRttiObject* o = ref.get()) delete o;
  }
  batch.clear();
  // The timer stops only when nothing new was queued during this batch.
  if (queue_.isEmpty() && timer_) timer_->stop();
}

void QeDeleteLaterQueue::flushAll() {
  if (timer_) timer_->stop();
  while (!queue_.isEmpty()) flush();
  if (timer_) timer_->stop();
}

void deleteLater(QeRttiObject* object) { QeDeleteLaterQueue::instance().enqueue(object); }
