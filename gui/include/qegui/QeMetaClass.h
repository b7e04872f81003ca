// Class records and the process-wide class registry. Every registered class has one record
// (name, four-character or automatic id, base record, factory, instance size); objects are
// created by name or id through the registry. Four-character ids are multi-character literals
// ('ITEM' is 0x4954454D).
#pragma once

#include <cstddef>
#include <cstdint>

#include "qegui/QeMap.h"
#include "qegui/QeString.h"

class QeRttiObject;

class QeMetaClass {
 public:
  typedef QeRttiObject* (*Factory)();

  // An id of 0 takes the next automatic id. The record enters the registry unless its id is
  // already taken (then it still serves allocation, casts and isKindOf).
  QeMetaClass(const char* name, int32_t id, Factory factory, const QeMetaClass* base,
              size_t instanceSize);

  const QeString& name() const { return name_; }
  int32_t id() const { return id_; }
  const QeMetaClass* base() const { return base_; }
  Factory factory() const { return factory_; }
  size_t instanceSize() const { return size_; }

  void* allocate() const;
  static void deallocate(void* block);
  QeRttiObject* create() const;  // null for an abstract class
  bool inherits(const QeMetaClass* other) const;

  // The last automatic id handed out (0 before the first).
  static int32_t lastAutomaticId();

 private:
  QeString name_;
  const QeMetaClass* base_;
  int32_t id_;
  Factory factory_;
  size_t size_;
};

class QeClassRegistry {
 public:
  static QeClassRegistry& instance();

  bool containsName(const QeString& name) const { return byName_.contains(name); }
  bool containsId(int32_t id) const { return byId_.contains(id); }
  const QeMetaClass* findByName(const QeString& name) const;
  const QeMetaClass* findById(int32_t id) const;
  // Nothing when the name or the id is already present.
  void insert(const QeMetaClass* record, const QeString& name, int32_t id);

  QeRttiObject* createByName(const QeString& name) const;
  QeRttiObject* createById(int32_t id) const;

 private:
  QeMap<QeString, const QeMetaClass*> byName_;
  QeMap<int32_t, const QeMetaClass*> byId_;
};
