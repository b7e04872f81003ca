/*
 * Counted references to QeRttiObject instances, with one shared Block per live object that holds
 * the object pointer and a count. QeRefRegistry maps objects to blocks; when an object is
 * destroyed its block's pointer is nulled, so every reference reads null. Blocks that are
 * unmapped, whether the count fell to zero or the object died, go to a retired list. From there
 * acquire reuses them and purge deletes them once their count is zero.
 */
#include "qegui/QeCountedRef.h"

#include <atomic>

#include "qegui/QeRttiObject.h"

namespace {
std::atomic<QeRefRegistry*> g_registry{nullptr};
}  // namespace

QeRefRegistry& QeRefRegistry::instance() {
  QeRefRegistry* r = g_registry.load(std::memory_order_acquire);
  if (r) return *r;
  QeRefRegistry* fresh = new QeRefRegistry();
  QeRefRegistry* expected = nullptr;
  // On failure compare_exchange_strong loads the published registry into expected.
  if (g_registry.compare_exchange_strong(expected, fresh)) return *fresh;
  delete fresh;  // another thread published first
  return *expected;
}

QeRefRegistry* QeRefRegistry::existing() { return g_registry.load(std::memory_order_acquire); }

QeCountedRef::Block* QeRefRegistry::acquire(QeRttiObject* object) {
  if (!object) return nullptr;
  QeCountedRef::Block* b = map_.value(object, nullptr);
  if (!b) {
    // A retired block with no holders is reused, scanning from the end.
    for (size_t i = retired_.size(); i-- > 0;) {
      if (retired_[i]->count == 0) {
        b = retired_[i];
        retired_.erase(retired_.begin() + i);
        break;
      }
    }
    if (!b) b = new QeCountedRef::Block{nullptr, 0};
    b->object = object;
    map_.insert(object, b);
  }
  ++b->count;
  return b;
}

void QeRefRegistry::release(QeCountedRef::Block* b) {
  // A block whose object already died is in the retired list already; it just waits there at count
  // zero for purge.
  if (--b->count == 0 && b->object) {
    map_.remove(b->object);
    b->object = nullptr;
    retire(b);
  }
}

void QeRefRegistry::objectDestroyed(QeRttiObject* object) {
  QeCountedRef::Block* b = map_.value(object, nullptr);
  if (!b) return;
  map_.remove(object);
  b->object = nullptr;
  // References may still hold the block, so it is retired but not deleted.
  retire(b);
}

void QeRefRegistry::retire(QeCountedRef::Block* b) {
  retired_.push_back(b);
  purge();
}

void QeRefRegistry::purge() {
  // Purging runs only after the list grows past threshold_.
  if (static_cast<int>(retired_.size()) <= threshold_) return;
  bool removed = false;
  for (size_t i = retired_.size(); i-- > 0;) {
    if (retired_[i]->count == 0) {
      delete retired_[i];
      retired_.erase(retired_.begin() + i);
      removed = true;
    }
  }
  if (removed) {
    const int n = static_cast<int>(retired_.size());
    // Example: with a threshold of 1000, 1001 retired and 900 freed, n is 101 and the threshold
    // stays 1000; if none were freed it doubles to 2000.
    threshold_ = n > 1000 ? n : 1000;
  } else {
    threshold_ *= 2;
  }
}

QeCountedRef::QeCountedRef(QeRttiObject* object)
    : b_(object ? QeRefRegistry::instance().acquire(object) : nullptr) {}

QeCountedRef::QeCountedRef(const QeCountedRef& other) : b_(nullptr) { *this = other; }

QeCountedRef& QeCountedRef::operator=(const QeCountedRef& other) {
  // Sharing the same block needs no count change.
  if (this == &other || b_ == other.b_) return *this;
  release();
  // A block whose object is gone is not taken: the pointer reads null.
  if (other.b_ && other.b_->object) {
    b_ = other.b_;
    ++b_->count;
  }
  return *this;
}

QeCountedRef& QeCountedRef::operator=(QeRttiObject* object) {
  if (object == get() && b_) return *this;
  release();
  if (object) b_ = QeRefRegistry::instance().acquire(object);
  return *this;
}

void QeCountedRef::release() {
  if (!b_) return;
  QeCountedRef::Block* b = b_;
  // b_ is cleared before the registry call, so this reference already reads null during it.
  b_ = nullptr;
  QeRefRegistry::instance().release(b);
}
