// Observer of graphics-item changes (base of anchors, positioners and the scroll area). The
// mask selects which of the item's change bits reach itemChanged.
#pragma once

#include <cstdint>

#include "qegui/QeVector.h"
#include "qegui/QeVariant.h"

class QeGraphicsItem;

class QeItemChangeListener {
 public:
  // Change-listener bits.
  enum : uint32_t { kGeometry = 1, kVisibility = 4, kDestroyed = 16, kPosition = 32 };

  QeItemChangeListener() = default;
  virtual ~QeItemChangeListener();
  virtual void itemChanged(uint32_t bit, QeGraphicsItem* item, const QeVariant& newValue,
                           const QeVariant& oldValue) = 0;
  virtual void attached(QeGraphicsItem* item) = 0;
  virtual void detached(QeGraphicsItem* item) = 0;

  void attach(QeGraphicsItem* item);
  void detach(QeGraphicsItem* item);
  void detachAll();
  void setChangeMask(uint32_t bits, bool on);
  uint32_t changeMask() const { return changeMask_; }
  const QeVector<QeGraphicsItem*>& items() const { return items_; }

 private:
  friend class QeGraphicsItem;
  QeItemChangeListener(const QeItemChangeListener&) = delete;
  QeItemChangeListener& operator=(const QeItemChangeListener&) = delete;
  uint32_t changeMask_ = 0;
  QeVector<QeGraphicsItem*> items_;
};
