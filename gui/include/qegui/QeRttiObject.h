// Root of every registered class: its record through metaObject(), kind tests, checked casts,
// and allocation from the memory pool. Its destructor makes every QeCountedRef to it read null.
//
// A registered class declares itself with QE_OBJECT(Class) in its body and defines its record
// in one source file with QE_REGISTER_CLASS(Class, Base, 'ABCD') (0 for an automatic id) or
// QE_REGISTER_ABSTRACT_CLASS. The instance size is sizeof(Class).
#pragma once

#include <cstddef>

#include "qegui/QeMetaClass.h"

class QeRttiObject {
 public:
  QeRttiObject() = default;
  virtual const QeMetaClass* metaObject() const;
  virtual ~QeRttiObject();

  static const QeMetaClass* staticMetaClass();
  static bool registerClass();

  bool isKindOf(const QeMetaClass* record) const;
  bool isKindOf(const QeString& className) const;

  // Framework objects live in the memory pool.
  static void* operator new(size_t size);
  static void operator delete(void* block);
  static void* operator new(size_t, void* where) { return where; }
  static void operator delete(void*, void*) {}

 protected:
  // Copies (e.g. of events) are independent objects: counted references follow the original.
  QeRttiObject(const QeRttiObject&) = default;
  QeRttiObject& operator=(const QeRttiObject&) = default;
};

// The object when it is non-null and of kind T, else null.
template <class T>
T* qeCast(QeRttiObject* o) {
  return (o && o->isKindOf(T::staticMetaClass())) ? static_cast<T*>(o) : nullptr;
}
template <class T>
const T* qeCast(const QeRttiObject* o) {
  return (o && o->isKindOf(T::staticMetaClass())) ? static_cast<const T*>(o) : nullptr;
}

#define QE_OBJECT(Class)                                   \
 public:                                                   \
  static const QeMetaClass* staticMetaClass();             \
  static bool registerClass();                             \
  const QeMetaClass* metaObject() const override;          \
                                                           \
 private:

#define QE_REGISTER_CLASS_IMPL(Class, Base, Id, FactoryExpr)                                   \
  const QeMetaClass* Class::staticMetaClass() {                                               \
    static const QeMetaClass* record =                                                        \
        new QeMetaClass(#Class, (Id), (FactoryExpr), Base::staticMetaClass(), sizeof(Class)); \
    return record;                                                                            \
  }                                                                                           \
  const QeMetaClass* Class::metaObject() const { return Class::staticMetaClass(); }         \
  bool Class::registerClass() {                                                               \
    QeClassRegistry& reg = QeClassRegistry::instance();                                       \
    if (reg.containsName(QeString(#Class))) return true;                                      \
    const QeMetaClass* r = staticMetaClass();                                                 \
    reg.insert(r, r->name(), (Id));                                                           \
    return true;                                                                              \
  }                                                                                           \
  static const bool qe_registered_##Class = Class::registerClass();

#define QE_REGISTER_CLASS(Class, Base, Id)                                                     \
  QE_REGISTER_CLASS_IMPL(Class, Base, Id,                                                     \
                         []() -> QeRttiObject* { return static_cast<QeRttiObject*>(new Class()); })

#define QE_REGISTER_ABSTRACT_CLASS(Class, Base, Id) \
  QE_REGISTER_CLASS_IMPL(Class, Base, Id, static_cast<QeMetaClass::Factory>(nullptr))
