/*
 * Implements the three handler kinds that the dispatcher calls. Item handlers keep a list of
 * callbacks for each event type, while scene and view handlers keep one callback per type; each
 * handle() falls back to the virtual event() only when no callback accepted the event.
 */
#include "qegui/QeEventHandler.h"

#include "qegui/QeEvent.h"

// Registers each handler class with its base in the runtime type system.
QE_REGISTER_CLASS(QeEventHandler, QeRttiObject, 'EHER')
QE_REGISTER_CLASS(QeItemEventHandler, QeEventHandler, 'IEHR')
QE_REGISTER_CLASS(QeSceneEventHandler, QeEventHandler, 'SEHR')
QE_REGISTER_CLASS(QeViewEventHandler, QeEventHandler, 'VEHR')

void QeEventHandler::event(QeEvent*) {}

void QeItemEventHandler::addCallback(const QeMetaClass* eventClass, Callback fn) {
  if (!eventClass || !fn) return;
  // A callback added twice is appended twice and runs twice.
  callbacks_[eventClass].append(fn);
}

void QeItemEventHandler::handle(QeEvent* event) {
  // A disabled item handler ignores every event, including the event() fallback.
  if (!event || !(handlerFlags_ & kEnabled)) return;
  if (const QeVector<Callback>* found = callbacks_.lookup(event->type())) {
    // A copy shares the list: a callback registered meanwhile changes only the map's copy.
    const QeVector<Callback> list = *found;
    for (Callback fn : list) {
      fn(owner_, event);
      if (event->isAccepted()) return;
    }
  }
  if (!event->isAccepted()) this->event(event);
}

void QeSceneEventHandler::setCallback(const QeMetaClass* eventClass, Callback fn) {
  // Replaces any earlier callback for the type; a null callback makes that type fall through to
  // event().
  if (eventClass) callbacks_.set(eventClass, fn);
}

void QeSceneEventHandler::handle(QeEvent* event) {
  if (!event) return;
  Callback fn = callbacks_.value(event->type(), nullptr);
  if (fn) {
    fn(owner_, event);
    if (event->isAccepted()) return;
  }
  this->event(event);
}

void QeViewEventHandler::setCallback(const QeMetaClass* eventClass, Callback fn) {
  if (eventClass) callbacks_.set(eventClass, fn);
}

void QeViewEventHandler::handle(QeEvent* event) {
  if (!event) return;
  Callback fn = callbacks_.value(event->type(), nullptr);
  if (fn) {
    fn(owner_, event);
    if (event->isAccepted()) return;
  }
  this->event(event);
}
