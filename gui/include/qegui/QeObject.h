// Owner tree of the framework's non-item objects (timers, animations, views, the application,
// scenes, native windows, adapters, painters): parent, object name and children in adoption
// order. Deleting an object nulls every QeGuard to it and deletes its children in order.
// Not registered; classes that are also registered put QeObject first and QeRttiObject after.
#pragma once

#include "qegui/QeString.h"
#include "qegui/QeVector.h"

class QeObject {
 public:
  explicit QeObject(QeObject* parent = nullptr);
  virtual ~QeObject();

  void setParent(QeObject* parent);
  QeObject* parent() const { return parent_; }
  const QeVector<QeObject*>& children() const { return children_; }
  const QeString& objectName() const { return name_; }
  void setObjectName(const QeString& name) { name_ = name; }

 private:
  QeObject(const QeObject&) = delete;
  QeObject& operator=(const QeObject&) = delete;
  QeObject* parent_;
  QeString name_;
  QeVector<QeObject*> children_;
};
