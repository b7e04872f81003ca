// Counted pointer to a registered object that reads null once the object is destroyed. All
// counted pointers to one object share one reference block {object, count} from the process-wide
// QeRefRegistry; blocks of destroyed objects are retired, reused and purged in batches.
// GUI thread only.
#pragma once

#include <vector>

#include "qegui/QeMap.h"

class QeRttiObject;

class QeCountedRef {
 public:
  struct Block {
    QeRttiObject* object;
    int count;
  };

  QeCountedRef() : b_(nullptr) {}
  explicit QeCountedRef(QeRttiObject* object);
  QeCountedRef(const QeCountedRef& other);
  ~QeCountedRef() { release(); }
  QeCountedRef& operator=(const QeCountedRef& other);
  QeCountedRef& operator=(QeRttiObject* object);

  QeRttiObject* get() const { return b_ ? b_->object : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  void release();
  bool operator==(const QeCountedRef& o) const { return get() == o.get(); }

 private:
  Block* b_;
};

class QeRefRegistry {
 public:
  static QeRefRegistry& instance();
  static QeRefRegistry* existing();  // null before first use

  QeCountedRef::Block* acquire(QeRttiObject* object);
  void release(QeCountedRef::Block* block);
  void objectDestroyed(QeRttiObject* object);

  int liveCount() const { return map_.size(); }
  int retiredCount() const { return static_cast<int>(retired_.size()); }
  int purgeThreshold() const { return threshold_; }

 private:
  void retire(QeCountedRef::Block* block);
  void purge();
  QeMap<const QeRttiObject*, QeCountedRef::Block*> map_;
  std::vector<QeCountedRef::Block*> retired_;
  int threshold_ = 1000;
};
