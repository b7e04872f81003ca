// Guarded pointers to QeObjects: registered pointer variables that the object's destructor sets
// to null. QeGuardBase::attach/detach work on raw QeObject* variables; QeGuard<T> is the typed,
// self-registering form (it detaches when destroyed or reassigned). GUI thread only.
#pragma once

#include "qegui/QeObject.h"

class QeGuardBase {
 public:
  // Registers the variable for the object it points at (nothing for null).
  static void attach(QeObject** variable);
  // Forgets the variable (for the object it points at now).
  static void detach(QeObject** variable);
  // Called by ~QeObject: nulls every registered variable and forgets the object.
  static void objectDestroyed(QeObject* object);
  static int guardCount(const QeObject* object);
};

template <class T>
class QeGuard : private QeGuardBase {
 public:
  QeGuard() = default;
  QeGuard(T* object) : o_(object) { attach(&o_); }
  QeGuard(const QeGuard& other) : o_(other.o_) { attach(&o_); }
  ~QeGuard() { detach(&o_); }
  QeGuard& operator=(const QeGuard& other) { return *this = other.data(); }
  QeGuard& operator=(T* object) {
    QeObject* target = object;
    if (target != o_) {
      detach(&o_);
      o_ = target;
      attach(&o_);
    }
    return *this;
  }
  T* data() const { return static_cast<T*>(o_); }
  T* operator->() const { return data(); }
  T& operator*() const { return *data(); }
  operator T*() const { return data(); }
  bool isNull() const { return o_ == nullptr; }

 private:
  QeObject* o_ = nullptr;
};
