// Named properties of a class, read and written through accessor objects as QeVariant values.
// One registry serves all graphics items; other classes may keep their own.
#pragma once

#include "qegui/QeMap.h"
#include "qegui/QeString.h"
#include "qegui/QeVariant.h"

class QeRttiObject;

class QePropertyAccessor {
 public:
  virtual ~QePropertyAccessor() = default;
  virtual void set(QeRttiObject* object, const QeVariant& value) = 0;
  virtual QeVariant get(const QeRttiObject* object) const = 0;
};

// Accessor bound to a setter and a getter of class T (T derives from QeRttiObject).
template <class T, class V>
class QeMemberPropertyAccessor : public QePropertyAccessor {
 public:
  typedef void (T::*Setter)(V);
  typedef V (T::*Getter)() const;
  typedef V (*Convert)(const QeVariant&);
  QeMemberPropertyAccessor(Setter s, Getter g, Convert c) : set_(s), get_(g), conv_(c) {}
  void set(QeRttiObject* object, const QeVariant& value) override {
    (static_cast<T*>(object)->*set_)(conv_(value));
  }
  QeVariant get(const QeRttiObject* object) const override {
    return QeVariant((static_cast<const T*>(object)->*get_)());
  }

 private:
  Setter set_;
  Getter get_;
  Convert conv_;
};

class QePropertyRegistry {
 public:
  QePropertyRegistry() = default;
  ~QePropertyRegistry();  // deletes every accessor
  QePropertyRegistry(const QePropertyRegistry&) = delete;
  QePropertyRegistry& operator=(const QePropertyRegistry&) = delete;

  // The registry shared by all graphics items (created on first use).
  static QePropertyRegistry& itemRegistry();

  // Creates or overwrites the entry (the old accessor is deleted); takes ownership; true.
  bool registerProperty(const QeString& name, QePropertyAccessor* accessor);
  bool contains(const QeString& name) const { return map_.contains(name); }
  // Null variant for an unknown name.
  QeVariant get(const QeRttiObject* object, const QeString& name) const;
  // False for an unknown name.
  bool set(QeRttiObject* object, const QeString& name, const QeVariant& value) const;

 private:
  QeMap<QeString, QePropertyAccessor*> map_;
};
