// A widget's table of one signal per event class. Keys are class records compared by identity:
// a connection made for QeMouseEvent does not receive a QeMouseDownEvent.
#pragma once

#include "qegui/QeMap.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeSignal.h"

class QeGraphicsItem;
class QeEvent;

class QeEventSignalDispatch : public QeRttiObject {
  QE_OBJECT(QeEventSignalDispatch)

 public:
  typedef QeSignal<QeGraphicsItem*, QeEvent*> EventSignal;
  explicit QeEventSignalDispatch(QeGraphicsItem* owner = nullptr) : owner_(owner) {}
  ~QeEventSignalDispatch() override;
  QeGraphicsItem* owner() const { return owner_; }

  template <class R>
  void connect(const QeMetaClass* eventClass, R* receiver,
               void (R::*member)(QeGraphicsItem*, QeEvent*)) {
    signalFor(eventClass)->connect(receiver, member);
  }
  void disconnect(const QeReceiverAnchor* receiver);
  // Emits the signal of the event's exact class; the event's accepted bit, or false without one.
  bool emit(QeGraphicsItem* sender, QeEvent* event);

 private:
  EventSignal* signalFor(const QeMetaClass* eventClass);
  QeGraphicsItem* owner_;
  QeMap<const QeMetaClass*, EventSignal*> signals_;
};
