/*
 * Keeps a two-way link between a listener and the items it watches: attach and detach update both
 * the listener's items_ list and each item's changeListeners_, call the attached or detached hook,
 * and ignore null or repeated items. The destructor only removes itself from each item's list and
 * does not call detached.
 */
#include "qegui/QeItemChangeListener.h"

#include "qegui/QeGraphicsItem.h"

QeItemChangeListener::~QeItemChangeListener() {
  // Items must not keep a pointer to a destroyed listener.
  QeVector<QeGraphicsItem*> snapshot = items_;
  for (QeGraphicsItem* item : snapshot) item->changeListeners_.removeOne(this);
}

void QeItemChangeListener::attach(QeGraphicsItem* item) {
  if (!item || items_.contains(item)) return;
  attached(item);
  item->changeListeners_.append(this);
  items_.append(item);
}

void QeItemChangeListener::detach(QeGraphicsItem* item) {
  if (!item || !items_.contains(item)) return;
  detached(item);
  item->changeListeners_.removeOne(this);
  items_.removeOne(item);
}

void QeItemChangeListener::detachAll() {
  QeVector<QeGraphicsItem*> snapshot = items_;
  for (QeGraphicsItem* item : snapshot) detach(item);
}

void QeItemChangeListener::setChangeMask(uint32_t bits, bool on) {
  changeMask_ = on ? (changeMask_ | bits) : (changeMask_ & ~bits);
}
