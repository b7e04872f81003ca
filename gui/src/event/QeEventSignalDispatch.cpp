/*
 * Keeps one owned signal per event type, created on first request, and emits each event through
 * the signal for its type. The destructor deletes every signal, and disconnect() removes a
 * receiver from all of them.
 */
#include "qegui/QeEventSignalDispatch.h"

#include "qegui/QeEvent.h"

QE_REGISTER_CLASS(QeEventSignalDispatch, QeRttiObject, 'ESDH')

QeEventSignalDispatch::~QeEventSignalDispatch() {
  for (const auto& e : static_cast<const QeMap<const QeMetaClass*, EventSignal*>&>(signals_))
    delete e.second;
}

QeEventSignalDispatch::EventSignal* QeEventSignalDispatch::signalFor(const QeMetaClass* cls) {
  EventSignal*& slot = signals_[cls];
  if (!slot) slot = new EventSignal();
  return slot;
}

void QeEventSignalDispatch::disconnect(const QeReceiverAnchor* receiver) {
  for (const auto& e : static_cast<const QeMap<const QeMetaClass*, EventSignal*>&>(signals_))
    e.second->disconnect(receiver);
}

bool QeEventSignalDispatch::emit(QeGraphicsItem* sender, QeEvent* event) {
  if (!event) return false;
  EventSignal* const* s = signals_.lookup(event->type());
  // With no signal for the type, nothing is emitted and the result is false, the same as for an
  // unaccepted event.
  if (!s || !*s) return false;
  (*s)->emit(sender, event);
  return event->isAccepted();
}
