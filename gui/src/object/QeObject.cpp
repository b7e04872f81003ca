#include "qegui/QeObject.h"

#include "qegui/QeGuard.h"

QeObject::QeObject(QeObject* parent) : parent_(nullptr) { setParent(parent); }

QeObject::~QeObject() {
  QeGuardBase::objectDestroyed(this);
  // Children go in adoption order; each is unhooked first so that its own destructor does not
  // touch this list.
  for (int i = 0; i < children_.size(); ++i) {
    QeObject* child = children_.at(i);
    if (!child) continue;
    child->parent_ = nullptr;
    children_[i] = nullptr;
    delete child;
  }
  children_.clear();
  setParent(nullptr);
}

void QeObject::setParent(QeObject* parent) {
  if (parent == this || parent == parent_) return;
  if (parent_) parent_->children_.removeOne(this);
  parent_ = parent;
  if (parent) parent->children_.append(this);
}
