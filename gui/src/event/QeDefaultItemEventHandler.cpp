/*
 * Turns incoming events into calls to per-kind virtual handlers and supplies the default reactions
 * for items and widgets. QeDefaultItemEventHandler::event drops null or already-accepted events,
 * narrows each event by its base meta-class and then by its exact type, and calls the matching
 * virtual. Its hover and focus defaults only repaint the owner. QeWidgetEventHandler first offers
 * each event to a signal dispatch that is created on demand, then falls back to the base routing.
 * Its overrides toggle background states, push and pop a hand cursor through process-wide function
 * pointers, move the owner while it is dragged, and mark events accepted.
 */
#include "qegui/QeDefaultItemEventHandler.h"

#include "qegui/QeCountedRef.h"
#include "qegui/QeEvent.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsItem.h"

QE_REGISTER_CLASS(QeDefaultItemEventHandler, QeItemEventHandler, 'DIEH')
QE_REGISTER_CLASS(QeWidgetEventHandler, QeDefaultItemEventHandler, 'QEEH')

void QeDefaultItemEventHandler::event(QeEvent* e) {
  // An accepted event is treated as finished, so any override that calls setAccepted(true) keeps
  // later handlers from acting on the same event.
  if (!e || e->isAccepted()) return;
  const QeMetaClass* t = e->type();
  // isOfType also matches subclasses, while t is compared for an exact match. A move event passes
  // the QeMouseEvent test and then hits the mouseMove branch. Any subtype not listed here is
  // ignored without a call.
  if (e->isOfType(QeMouseEvent::staticMetaClass())) {
    QeMouseEvent* m = static_cast<QeMouseEvent*>(e);
    if (t == QeMouseDownEvent::staticMetaClass()) mouseDown(m);
    else if (t == QeMouseUpEvent::staticMetaClass()) mouseUp(m);
    else if (t == QeMouseWheelEvent::staticMetaClass()) mouseWheel(static_cast<QeMouseWheelEvent*>(e));
    else if (t == QeMouseMoveEvent::staticMetaClass()) mouseMove(static_cast<QeMouseMoveEvent*>(e));
    else if (t == QeMouseDbClickEvent::staticMetaClass()) mouseDoubleClick(m);
    else if (t == QeMouseClickedEvent::staticMetaClass()) mouseClicked(m);
  } else if (e->isOfType(QeKeyEvent::staticMetaClass())) {
    QeKeyEvent* k = static_cast<QeKeyEvent*>(e);
    if (t == QeKeyDownEvent::staticMetaClass()) keyDown(k);
    else if (t == QeKeyUpEvent::staticMetaClass()) keyUp(k);
  } else if (t == QeCharEvent::staticMetaClass()) {
    // Char events are matched only by exact type, not through a base class.
    character(static_cast<QeCharEvent*>(e));
  } else if (e->isOfType(QeHoverEvent::staticMetaClass())) {
    if (t == QeHoverEnterEvent::staticMetaClass()) hoverEnter(static_cast<QeHoverEvent*>(e));
    else if (t == QeHoverLeaveEvent::staticMetaClass()) hoverLeave(static_cast<QeHoverEvent*>(e));
  } else if (e->isOfType(QeFocusEvent::staticMetaClass())) {
    if (t == QeFocusInEvent::staticMetaClass()) focusIn(static_cast<QeFocusEvent*>(e));
    else if (t == QeFocusOutEvent::staticMetaClass()) focusOut(static_cast<QeFocusEvent*>(e));
  } else if (e->isOfType(QeSceneDragEvent::staticMetaClass())) {
    // Each drag kind is handled as a plain QeSceneEvent; only dragMove needs the subclass, to read
    // delta.
    QeSceneEvent* d = static_cast<QeSceneEvent*>(e);
    if (t == QeDragStartEvent::staticMetaClass()) dragStart(d);
    else if (t == QeDragMoveEvent::staticMetaClass())
      dragMove(d, static_cast<QeDragMoveEvent*>(e)->delta);
    else if (t == QeDragEndEvent::staticMetaClass()) dragEnd(d);
  }
}

// Repaints the owner so the new hover or focus state shows. Does nothing when there is no owner.
void QeDefaultItemEventHandler::hoverEnter(QeHoverEvent*) { if (owner()) owner()->update(); }
void QeDefaultItemEventHandler::hoverLeave(QeHoverEvent*) { if (owner()) owner()->update(); }
void QeDefaultItemEventHandler::focusIn(QeFocusEvent*) { if (owner()) owner()->update(); }
void QeDefaultItemEventHandler::focusOut(QeFocusEvent*) { if (owner()) owner()->update(); }

// The handler owns dispatch_ and deletes it with itself.
QeWidgetEventHandler::~QeWidgetEventHandler() { delete dispatch_; }

QeEventSignalDispatch* QeWidgetEventHandler::signalDispatch() {
  // The dispatch is built on the first request and bound to the owner at that moment. Until then,
  // event() skips signal emission entirely.
  if (!dispatch_) dispatch_ = new QeEventSignalDispatch(owner());
  return dispatch_;
}

void QeWidgetEventHandler::event(QeEvent* e) {
  if (!e) return;
  if (dispatch_) {
    // A receiver may delete the widget, and this handler with it (a message box's result).
    QeCountedRef alive(this);
    // Returns when a receiver consumed the event, or when the handler was destroyed during emit.
    // In the second case no member may be touched afterwards.
    if (dispatch_->emit(owner(), e) || !alive.get()) return;
  }
  QeDefaultItemEventHandler::event(e);
}

namespace {
// Process-wide and null until setCursorService is called. Cursor changes are skipped while these
// are null.
QeWidgetEventHandler::PushCursor g_pushCursor = nullptr;
QeWidgetEventHandler::PopCursor g_popCursor = nullptr;
}  // namespace

void QeWidgetEventHandler::setCursorService(PushCursor push, PopCursor pop) {
  g_pushCursor = push;
  g_popCursor = pop;
}

void QeWidgetEventHandler::setBackground(int kind, bool on) {
  // Without a background object, state changes are ignored.
  if (background_) background_->setBackgroundState(kind, on);
}

// A draggable widget shows the hand while hovered; the frame window (dragged by its caption)
// does not.
bool QeWidgetEventHandler::showsHand() const {
  QeGraphicsItem* w = owner();
  // The frame-window exclusion is tested by class name through isKindOf.
  return w && w->testFlag(QeGraphicsItem::kDraggable) && !w->isKindOf(QeString(L"QeFrameWindow"));
}

void QeWidgetEventHandler::mouseDown(QeMouseEvent* e) {
  // Pressed stays on until mouseUp clears it. Accepting the event ends routing in the base
  // handler.
  setBackground(QeWidgetBackground::Pressed, true);
  e->setAccepted(true);
}
void QeWidgetEventHandler::mouseUp(QeMouseEvent* e) {
  setBackground(QeWidgetBackground::Pressed, false);
  e->setAccepted(true);
}
void QeWidgetEventHandler::hoverEnter(QeHoverEvent* e) {
  QeDefaultItemEventHandler::hoverEnter(e);
  setBackground(QeWidgetBackground::Hover, true);
  // A push and a pop happen only while showsHand is true, so they stay paired only if the owner's
  // draggable flag and kind are unchanged between enter and leave.
  if (showsHand() && g_pushCursor) g_pushCursor(kHandCursor);
  e->setAccepted(true);
}
void QeWidgetEventHandler::hoverLeave(QeHoverEvent* e) {
  QeDefaultItemEventHandler::hoverLeave(e);
  setBackground(QeWidgetBackground::Hover, false);
  if (showsHand() && g_popCursor) g_popCursor();
  e->setAccepted(true);
}
// Unlike hover, focus events are left unaccepted.
void QeWidgetEventHandler::focusIn(QeFocusEvent* e) {
  QeDefaultItemEventHandler::focusIn(e);
  setBackground(QeWidgetBackground::Focus, true);
}
void QeWidgetEventHandler::focusOut(QeFocusEvent* e) {
  QeDefaultItemEventHandler::focusOut(e);
  setBackground(QeWidgetBackground::Focus, false);
}
void QeWidgetEventHandler::dragStart(QeSceneEvent* e) { e->setAccepted(true); }
void QeWidgetEventHandler::dragMove(QeSceneEvent* e, const QePoint& delta) {
  // The integer delta is added to the current position as a float offset. For example, pos (10, 5)
  // with delta (3, -2) gives (13, 3).
  if (QeGraphicsItem* w = owner()) w->setPos(w->pos() + QePointF(delta.x, delta.y));
  e->setAccepted(true);
}
void QeWidgetEventHandler::dragEnd(QeSceneEvent* e) { e->setAccepted(true); }
