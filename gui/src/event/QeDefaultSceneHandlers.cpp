/*
 * Provides the default scene and view handlers for pointer, key, hover and resize events. The
 * scene handler keeps press, drag-source and dragged roles in the scene. A press picks a target
 * and either starts a drag or takes a counted mouse grab for click-focus items. Moves forward
 * drag-move events to the drag source. A release produces a clicked event, a forwarded release, or
 * drag end and drop, then drops the grabs and asks each view to refresh hover. The view handler
 * keeps a per-event cache of items under the cursor and a stack of hovered items; it sends enter
 * and leave events, applies click focus and Tab traversal, and handles resize and paint. Its
 * notify prunes removed items from both lists.
 */
#include "qegui/QeDefaultSceneHandlers.h"

#include <windows.h>

#include "qegui/QeEvent.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeGraphicsView.h"

QE_REGISTER_CLASS(QeDefaultSceneEventHandler, QeSceneEventHandler, 'DSEH')
QE_REGISTER_CLASS(QeDefaultViewEventHandler, QeViewEventHandler, 'DVEH')

namespace {
// The focus-policy bit that allows focus by click. Both handlers test it.
constexpr uint32_t kClickFocus = 2;
// Tests for an exact meta-class match, unlike isOfType, which also accepts subclasses.
bool isExactly(const QeEvent* e, const QeMetaClass* c) { return e->type() == c; }
}  // namespace

// --- scene handler ---------------------------------------------------------------------------

void QeDefaultSceneEventHandler::event(QeEvent* e) {
  // Nothing is handled until a scene is set.
  if (!e || e->isAccepted() || !scene_) return;
  const QeMetaClass* t = e->type();
  if (e->isOfType(QeMouseEvent::staticMetaClass())) {
    QeMouseEvent* m = static_cast<QeMouseEvent*>(e);
    if (t == QeMouseMoveEvent::staticMetaClass()) mouseMove(static_cast<QeMouseMoveEvent*>(e));
    else if (t == QeMouseDownEvent::staticMetaClass()) mouseDown(m);
    else if (t == QeMouseUpEvent::staticMetaClass()) mouseUp(m);
    else if (t == QeMouseWheelEvent::staticMetaClass()) mouseWheel(static_cast<QeMouseWheelEvent*>(e));
  } else if (e->isOfType(QeKeyEvent::staticMetaClass())) {
    if (t == QeKeyDownEvent::staticMetaClass()) keyDown(static_cast<QeKeyEvent*>(e));
    else if (t == QeKeyUpEvent::staticMetaClass()) keyUp(static_cast<QeKeyEvent*>(e));
  } else if (t == QeCharEvent::staticMetaClass()) {
    character(static_cast<QeCharEvent*>(e));
  } else if (e->isOfType(QeHoverEvent::staticMetaClass())) {
    if (t == QeHoverEnterEvent::staticMetaClass()) hoverEnter(static_cast<QeHoverEvent*>(e));
    else if (t == QeHoverGainEvent::staticMetaClass()) hoverGain(static_cast<QeHoverEvent*>(e));
    else if (t == QeHoverLeaveEvent::staticMetaClass()) hoverLeave(static_cast<QeHoverEvent*>(e));
  } else if (t == QeEventAcceptedEvent::staticMetaClass()) {
    eventAccepted(static_cast<QeEventAcceptedEvent*>(e));
  } else if (t == QeResizeEvent::staticMetaClass()) {
    resize(static_cast<QeResizeEvent*>(e));
  }
}

void QeDefaultSceneEventHandler::releaseCountedGrabs() {
  // Releases one implicit grab per count, so only grabs this handler took are undone, and the
  // counter ends at zero.
  for (; implicitGrabCount_ > 0; --implicitGrabCount_) scene_->releaseImplicitGrab();
}

void QeDefaultSceneEventHandler::mouseDown(QeMouseEvent* e) {
  // Grabs left over from a press whose release never arrived are dropped first, so the count
  // cannot grow across presses.
  releaseCountedGrabs();
  QeGraphicsItem* p = e->findTarget(scene_);
  // The pressed role is set even when p is null, which clears the previous pressed item.
  scene_->setRoleItem(QeGraphicsScene::PressedRole, p);
  // The probe is never sent; it only asks p whether it accepts a drag start. A separate event is
  // sent below.
  QeDragStartEvent probe(p);
  if (p && probe.accepts(p)) {
    // A draggable item hears of the drag before the press itself reaches it.
    e->setTargetItem(p);
    QeDragStartEvent start(p);
    start.copyFromMouseEvent(e);
    scene_->sendEvent(p, &start);
    // The drag source is the item that was current after sendEvent returned, which may differ from
    // p.
    scene_->setRoleItem(QeGraphicsScene::DragSourceRole, start.currentItem());
  } else if (p && e->accepts(p) && (p->focusPolicy() & kClickFocus)) {
    // The release goes to p wherever it happens.
    ++implicitGrabCount_;
    // The count lets mouseUp, or the next mouseDown, release exactly as many grabs as were taken.
    scene_->grabMouse(p, true);
  }
}

void QeDefaultSceneEventHandler::mouseMove(QeMouseMoveEvent* e) {
  QeGraphicsItem* d = scene_->roleItem(QeGraphicsScene::DragSourceRole);
  // With no drag in progress, the dragged role is cleared, so the click test in mouseUp sees no
  // drag.
  if (!d) {
    scene_->setRoleItem(QeGraphicsScene::DraggedRole, nullptr);
    return;
  }
  e->setTargetItem(d);
  scene_->setRoleItem(QeGraphicsScene::DraggedRole, d);
  QeDragMoveEvent move(d);
  move.copyFromMouseEvent(e);
  // Delta and scene position are copied explicitly after copyFromMouseEvent.
  move.delta = e->delta;
  move.position = e->scenePos;
  scene_->sendEvent(d, &move);
}

void QeDefaultSceneEventHandler::mouseUp(QeMouseEvent* e) {
  // The copy of a release handed to the pressed item passes through here again.
  if (forwardingRelease_) return;
  if (QeGraphicsItem* p = scene_->roleItem(QeGraphicsScene::PressedRole)) {
    QeGraphicsItem* b = e->findTarget(scene_);
    // A release over the pressed item becomes a click only if the point lies inside p's rect and
    // no drag-move marked a dragged item. setTarget recomputes itemPos from scenePos first.
    if (b == p) {
      e->setTargetItem(p);
      e->setTarget(p);
      if (p->rect().contains(QePointF(e->itemPos.x, e->itemPos.y)) &&
          !scene_->roleItem(QeGraphicsScene::DraggedRole)) {
        QeMouseClickedEvent click;
        click.clickedItem = p;
        click.screenPos = e->screenPos;
        click.windowPos = e->windowPos;
        click.scenePos = e->scenePos;
        click.button = e->button;
        click.nonClient = e->nonClient;
        click.hitTestCode = e->hitTestCode;
        scene_->sendEvent(&click);
      }
    } else {
      // A release away from the pressed item is copied and sent to p, so p still sees its release.
      // The original event is then accepted.
      QeMouseUpEvent copy;
      copy.setView(e->view());
      copy.screenPos = e->screenPos;
      copy.windowPos = e->windowPos;
      copy.viewPos = e->viewPos;
      copy.scenePos = e->scenePos;
      copy.button = e->button;
      copy.nonClient = e->nonClient;
      copy.hitTestCode = e->hitTestCode;
      forwardingRelease_ = true;
      scene_->sendEvent(p, &copy);
      forwardingRelease_ = false;
      e->setAccepted(true);
    }
  }
  if (QeGraphicsItem* d = scene_->roleItem(QeGraphicsScene::DragSourceRole)) {
    e->setTargetItem(d);
    // The drag-source role is cleared before drag end is sent, so re-entrant moves see no drag.
    // The drop then goes to the scene, not to an item.
    scene_->setRoleItem(QeGraphicsScene::DragSourceRole, nullptr);
    QeDragEndEvent end(d);
    end.copyFromMouseEvent(e);
    scene_->sendEvent(d, &end);
    QeDragDropEvent drop;
    drop.copyFromDragEvent(&end);
    drop.setDraggedItem(d);
    scene_->sendEvent(&drop);
  }
  // Only runs when this handler took a grab.
  if (implicitGrabCount_ != 0) {
    releaseCountedGrabs();
    // The hover state catches up with a pointer that moved during the grab.
    const QeVector<QeGraphicsView*> views = scene_->views();
    // Iterates over a copy of the views list.
    for (QeGraphicsView* v : views) {
      QeUpdateHoverEvent u(e);
      v->sendEvent(&u);
    }
  }
}

void QeDefaultSceneEventHandler::eventAccepted(QeEventAcceptedEvent* w) {
  QeEvent* a = w->acceptedEvent;
  if (!a) return;
  // The pressed role is replaced with the item that actually accepted the press, which can differ
  // from the item found by hit testing.
  const bool down = isExactly(a, QeMouseDownEvent::staticMetaClass());
  if (down)
    scene_->setRoleItem(QeGraphicsScene::PressedRole,
                        static_cast<QeSceneEvent*>(a)->currentItem());
  // Wrappers of anything other than an exact press or release are accepted here; those two are
  // left open for later handlers.
  if (!down && !isExactly(a, QeMouseUpEvent::staticMetaClass())) w->setAccepted(true);
}

// --- view handler ----------------------------------------------------------------------------

QeDefaultViewEventHandler::QeDefaultViewEventHandler(QeGraphicsView* view)
    : QeViewEventHandler(view), view_(view) {
  // Attaches only to the scene the view has at construction.
  if (view && view->graphicsScene()) attachTo(view->graphicsScene());
}

// Detaches from every scene before the handler goes away.
QeDefaultViewEventHandler::~QeDefaultViewEventHandler() { detachAll(); }

QeGraphicsScene* QeDefaultViewEventHandler::scene() const {
  return view_ ? view_->graphicsScene() : nullptr;
}

void QeDefaultViewEventHandler::event(QeEvent* e) {
  if (!e || e->isAccepted()) return;
  const QeMetaClass* t = e->type();
  if (e->isOfType(QeMouseEvent::staticMetaClass())) {
    // The under-cursor cache is reset for each mouse event. Within one event, fillUnderCursor
    // hit-tests only once, and the hoverUpdate and clickFocus calls in mouseDown share the result.
    underCursor_.clear();
    if (QeGraphicsScene* s = scene()) s->invalidateHitCache();
    QeMouseEvent* m = static_cast<QeMouseEvent*>(e);
    if (t == QeMouseMoveEvent::staticMetaClass()) mouseMove(m);
    else if (t == QeMouseDownEvent::staticMetaClass()) mouseDown(m);
    else if (t == QeMouseUpEvent::staticMetaClass()) mouseUp(m);
  } else if (e->isOfType(QeKeyEvent::staticMetaClass())) {
    if (t == QeKeyDownEvent::staticMetaClass()) keyDown(static_cast<QeKeyEvent*>(e));
    else if (t == QeKeyUpEvent::staticMetaClass()) keyUp(static_cast<QeKeyEvent*>(e));
  } else if (t == QeCharEvent::staticMetaClass()) {
    character(static_cast<QeCharEvent*>(e));
  } else if (e->isOfType(QeHoverEvent::staticMetaClass())) {
    if (t == QeHoverEnterEvent::staticMetaClass()) hoverEnter(static_cast<QeHoverEvent*>(e));
    else if (t == QeHoverGainEvent::staticMetaClass()) hoverGain(static_cast<QeHoverEvent*>(e));
    else if (t == QeHoverLeaveEvent::staticMetaClass()) hoverLeave(static_cast<QeHoverEvent*>(e));
  } else if (t == QeResizeEvent::staticMetaClass()) {
    resize(static_cast<QeResizeEvent*>(e));
  } else if (t == QePaintEvent::staticMetaClass()) {
    paint(static_cast<QePaintEvent*>(e));
  } else if (t == QeUpdateHoverEvent::staticMetaClass()) {
    updateHover(static_cast<QeUpdateHoverEvent*>(e));
  }
}

void QeDefaultViewEventHandler::mouseDown(QeMouseEvent* e) {
  hoverUpdate(e);
  clickFocus(e);
}
void QeDefaultViewEventHandler::mouseUp(QeMouseEvent* e) { hoverUpdate(e); }
void QeDefaultViewEventHandler::mouseMove(QeMouseEvent* e) { hoverUpdate(e); }

void QeDefaultViewEventHandler::fillUnderCursor(QeMouseEvent* e) {
  QeGraphicsScene* s = scene();
  // Fills the cache only when it is empty.
  if (!s || !underCursor_.isEmpty()) return;
  // scenePos is recomputed from viewPos before the hit test.
  e->mapToTarget(view_);
  underCursor_ = s->itemsAt(QePointF(e->scenePos.x, e->scenePos.y));
}

void QeDefaultViewEventHandler::hoverUpdate(QeMouseEvent* e) {
  QeGraphicsScene* s = scene();
  // Hover is frozen while any item grabs the mouse.
  if (!s || s->mouseGrabber()) return;
  fillUnderCursor(e);
  QeGraphicsItem* h = nullptr;
  // The new hover item is the first item in underCursor_ that has the hover flag. Failing that, it
  // is the nearest hover-flagged ancestor of the first item.
  for (QeGraphicsItem* item : underCursor_)
    if (item->testFlag(QeGraphicsItem::kHover)) {
      h = item;
      break;
    }
  if (!h && !underCursor_.isEmpty())
    for (QeGraphicsItem* a = underCursor_.first()->parentItem(); a && !h; a = a->parentItem())
      if (a->testFlag(QeGraphicsItem::kHover)) h = a;

  // keep is the index in hoverStack_ of the deepest hover item shared by the old and new hover
  // chains, or -1 if there is none.
  int keep = -1;
  if (h && !hoverStack_.isEmpty()) {
    QeGraphicsItem* c = h->commonAncestorItem(hoverStack_.last());
    while (c && !c->testFlag(QeGraphicsItem::kHover)) c = c->parentItem();
    // A shared ancestor under a different top-level item than h is discarded.
    if (c && c->topLevelItem() != h->topLevelItem()) c = nullptr;
    keep = c ? hoverStack_.indexOf(c) : -1;
  }
  // Pops every entry above keep, innermost first, and sends leave events to items with the hover
  // flag. For example, stack [A, B, C] with keep 0 leaves C, then B. With h null, the whole stack
  // is emptied.
  while (hoverStack_.size() > keep + 1) {
    QeGraphicsItem* left = hoverStack_.last();
    hoverStack_.removeLast();
    if (left->testFlag(QeGraphicsItem::kHover)) {
      QeHoverLeaveEvent leave;
      view_->sendEvent(left, &leave);
    }
  }
  QeGraphicsItem* keepItem = keep >= 0 ? hoverStack_.at(keep) : nullptr;
  QeVector<QeGraphicsItem*> chain;
  // Builds the path from h up to, but not including, keepItem, ordered outermost first. For
  // example, h = E with parent D, whose parent A is kept, gives [D, E]: D enters, then E.
  for (QeGraphicsItem* x = h; x && x != keepItem; x = x->parentItem()) chain.insert(0, x);
  for (QeGraphicsItem* x : chain) {
    hoverStack_.append(x);
    if (x->testFlag(QeGraphicsItem::kHover)) {
      QeHoverEnterEvent enter;
      view_->sendEvent(x, &enter);
    }
  }
}

void QeDefaultViewEventHandler::clickFocus(QeMouseEvent* e) {
  QeGraphicsScene* s = scene();
  if (!s || s->mouseGrabber()) return;
  fillUnderCursor(e);
  for (QeGraphicsItem* item : underCursor_) {
    if (item->testFlag(QeGraphicsItem::kFocusable) && item->isEnabled() &&
        (item->focusPolicy() & kClickFocus)) {
      // Focus is set only when it changes.
      if (s->focusItem() != item) s->setFocusItem(item, QeGraphicsScene::MouseFocusReason);
      return;
    }
    if (item->testFlag(QeGraphicsItem::kStopsClickFocus)) break;
  }
  s->setFocusItem(nullptr, QeGraphicsScene::MouseFocusReason);
}

void QeDefaultViewEventHandler::keyDown(QeKeyEvent* e) {
  QeGraphicsScene* s = scene();
  // Tab traversal is suppressed while an item holds the key-target role.
  if (!s || s->roleItem(QeGraphicsScene::KeyTargetRole)) return;
  if (QeGraphicsItem* f = s->focusItem())
    if (!f->testFlag(QeGraphicsItem::kTabLeaves)) return;
  // Modifier bits come from QeKeyEvent: 1 is shift, 2 is ctrl, 4 is alt. Tab with ctrl or alt is
  // ignored, and shift reverses direction; modifiers 1 gives moveFocus(false). The key is accepted
  // only if focus actually moved.
  if (e->key != VK_TAB || (e->modifiers & (2 | 4))) return;
  e->setAccepted(s->moveFocus(!(e->modifiers & 1)));
}

void QeDefaultViewEventHandler::hoverEnter(QeHoverEvent*) {
  if (QeGraphicsScene* s = scene())
    s->setRoleItem(QeGraphicsScene::HoverRole, hoverStack_.isEmpty() ? nullptr : hoverStack_.last());
}

void QeDefaultViewEventHandler::hoverLeave(QeHoverEvent* e) {
  e->route(view_);
  if (QeGraphicsScene* s = scene())
    s->setRoleItem(QeGraphicsScene::HoverRole, hoverStack_.isEmpty() ? nullptr : hoverStack_.last());
}

void QeDefaultViewEventHandler::leaveAll() {
  // Pops down to the bottom entry only, which is never left.
  while (hoverStack_.size() > 1) {
    QeGraphicsItem* left = hoverStack_.last();
    hoverStack_.removeLast();
    if (left->testFlag(QeGraphicsItem::kHover)) {
      QeHoverLeaveEvent leave;
      view_->sendEvent(left, &leave);
    }
  }
}

void QeDefaultViewEventHandler::resize(QeResizeEvent* r) {
  // Both the scene area and the viewport area become the client rect at the origin.
  const QeRectF area(0, 0, r->clientSize.width, r->clientSize.height);
  if (view_) {
    view_->setSceneArea(area);
    view_->setViewportArea(area);
  }
  // A resize drops hover down to the outermost entry and clears scene focus.
  leaveAll();
  if (QeGraphicsScene* s = scene()) s->clearFocus();
}

void QeDefaultViewEventHandler::paint(QePaintEvent* p) {
  if (view_) view_->drawViewPort(p->painter, p->exposedRect);
  // Paint events are always accepted, even without a view.
  p->setAccepted(true);
}

void QeDefaultViewEventHandler::acceptEvent(QeEvent* e) { e->setAccepted(true); }

void QeDefaultViewEventHandler::updateHover(QeUpdateHoverEvent* u) {
  if (u->mouseEvent) {
    // The cache is cleared so the pointer's current position is hit-tested again, since items may
    // have moved during the grab.
    underCursor_.clear();
    hoverUpdate(u->mouseEvent);
  }
  u->setAccepted(true);
}

void QeDefaultViewEventHandler::notify(int code, QeGraphicsItem* item, void*) {
  if (code != QeSceneListener::ItemAboutToBeRemoved) return;
  // Removes every occurrence, so neither list keeps a pointer to the removed item.
  while (underCursor_.removeOne(item)) {
  }
  while (hoverStack_.removeOne(item)) {
  }
}
