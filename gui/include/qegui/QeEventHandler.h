// Event handlers attached to items, scenes and views. An item handler runs the callbacks
// registered for the event's exact class, in the order added, until one accepts the event, then
// its virtual event(). Scene and view handlers keep one callback per class. A disabled item
// handler handles nothing.
#pragma once

#include <cstdint>

#include "qegui/QeMap.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeVector.h"

class QeEvent;
class QeGraphicsItem;
class QeItemScene;
class QeViewLink;

class QeEventHandler : public QeRttiObject {
  QE_OBJECT(QeEventHandler)

 public:
  QeEventHandler() = default;
  virtual void event(QeEvent* event);
};

class QeItemEventHandler : public QeEventHandler {
  QE_OBJECT(QeItemEventHandler)

 public:
  typedef void (*Callback)(QeGraphicsItem* owner, QeEvent* event);
  enum : uint16_t { kReceivesBubbled = 1, kReceivesBroadcast = 2, kEnabled = 4 };

  explicit QeItemEventHandler(QeGraphicsItem* owner = nullptr) : owner_(owner) {}
  QeGraphicsItem* owner() const { return owner_; }
  void addCallback(const QeMetaClass* eventClass, Callback fn);
  void handle(QeEvent* event);
  uint16_t handlerFlags() const { return handlerFlags_; }
  void setHandlerFlag(uint16_t bit, bool on) {
    handlerFlags_ = on ? static_cast<uint16_t>(handlerFlags_ | bit)
                       : static_cast<uint16_t>(handlerFlags_ & ~bit);
  }

 private:
  QeGraphicsItem* owner_;
  QeMap<const QeMetaClass*, QeVector<Callback>> callbacks_;
  uint16_t handlerFlags_ = kEnabled;
};

class QeSceneEventHandler : public QeEventHandler {
  QE_OBJECT(QeSceneEventHandler)

 public:
  typedef void (*Callback)(QeItemScene* owner, QeEvent* event);
  explicit QeSceneEventHandler(QeItemScene* owner = nullptr) : owner_(owner) {}
  QeItemScene* owner() const { return owner_; }
  void setCallback(const QeMetaClass* eventClass, Callback fn);
  void handle(QeEvent* event);

 private:
  QeItemScene* owner_;
  QeMap<const QeMetaClass*, Callback> callbacks_;
};

class QeViewEventHandler : public QeEventHandler {
  QE_OBJECT(QeViewEventHandler)

 public:
  typedef void (*Callback)(QeViewLink* owner, QeEvent* event);
  explicit QeViewEventHandler(QeViewLink* owner = nullptr) : owner_(owner) {}
  QeViewLink* owner() const { return owner_; }
  void setCallback(const QeMetaClass* eventClass, Callback fn);
  void handle(QeEvent* event);

 private:
  QeViewLink* owner_;
  QeMap<const QeMetaClass*, Callback> callbacks_;
};
