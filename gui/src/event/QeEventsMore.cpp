/*
 * Registers the extra event classes and gives the drag, drop and hit-test events their own
 * targeting rules. A drop or hit-test event finds its target once, by walking the items under its
 * scene position with walkPoint() and keeping the first one its accepts() allows, and then caches
 * that result. Drag events copy their button and positions from a mouse event. The hit-test event
 * converts its view position to scene coordinates when the dispatcher maps it, and to item
 * coordinates when it is given a target.
 */
#include "qegui/QeEventsMore.h"

#include "qegui/QeGraphicsItem.h"
#include "qegui/QeItemScene.h"

QE_REGISTER_CLASS(QeMouseHoverEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeMouseLeaveEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeSceneMouseEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeSceneDragEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeDragStartEvent, QeSceneDragEvent, 0)
QE_REGISTER_CLASS(QeDragEndEvent, QeSceneDragEvent, 0)
QE_REGISTER_CLASS(QeDragMoveEvent, QeSceneDragEvent, 0)
QE_REGISTER_CLASS(QeDragDropEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeHoverGainEvent, QeHoverEvent, 0)
QE_REGISTER_CLASS(QeFocusGainEvent, QeFocusEvent, 0)
QE_REGISTER_CLASS(QeUpdateHoverEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeMouseNcToClientEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeEraseBkgndEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QePaintEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeWinEvent, QeWinEventBase, 0)
QE_REGISTER_CLASS(QeNcHitTestEvent, QeWinEvent, 0)
QE_REGISTER_CLASS(QeMoveEvent, QeWinEventBase, 0)
QE_REGISTER_CLASS(QeWinOnShowEvent, QeWinEventBase, 0)
QE_REGISTER_CLASS(QeWinCommandEventBase, QeWinEventBase, 0)
QE_REGISTER_CLASS(QeWinCommandEvent, QeWinCommandEventBase, 0)
QE_REGISTER_CLASS(QeWinSysCommandEvent, QeWinCommandEventBase, 0)
QE_REGISTER_CLASS(QeMessageBoxEvent, QeWidgetEvent, 0)
QE_REGISTER_CLASS(QeTextEditEvent, QeWidgetEvent, 0)

namespace {
// At most this many items under a point are examined; any beyond it are ignored.
constexpr int kMaxItemsAt = 256;

// The first item under the point that the event accepts, ending at a mouse blocker.
template <class E>
QeGraphicsItem* walkPoint(E* e, QeItemScene* scene, const QePoint& at) {
  QeGraphicsItem* under[kMaxItemsAt];
  int n = scene ? scene->itemsAt(QePointF(at.x, at.y), under, kMaxItemsAt) : 0;
  for (int i = 0; i < n; ++i) {
    if (e->accepts(under[i])) return under[i];
    // A blocking item ends the search only after it has been tested itself, so a blocker that the
    // event accepts is still returned.
    if (under[i]->testFlag(QeGraphicsItem::kBlocksMouse)) break;
  }
  return nullptr;
}
}  // namespace

// --- drag and drop ---------------------------------------------------------------------------

bool QeSceneDragEvent::accepts(QeGraphicsItem* item) {
  return item && item->testFlag(QeGraphicsItem::kDraggable);
}

void QeSceneDragEvent::copyFromMouseEvent(QeMouseEvent* mouse) {
  if (!mouse) return;
  // The mouse event is mapped first, so that the scene position copied below matches its view.
  mouse->mapToTarget(mouse->view());
  setView(mouse->view());
  button = mouse->button;
  screenPos = mouse->screenPos;
  windowPos = mouse->windowPos;
  viewPos = mouse->viewPos;
  scenePos = mouse->scenePos;
}

QeGraphicsItem* QeDragDropEvent::findTarget(QeItemScene* scene) {
  // targetResolved makes a failed search final as well: a null result is returned again without
  // walking the scene a second time.
  if (targetItem() || targetResolved) return targetItem();
  setTargetItem(walkPoint(this, scene, scenePos));
  targetResolved = 1;
  return targetItem();
}

bool QeDragDropEvent::accepts(QeGraphicsItem* item) {
  const uint32_t need = QeGraphicsItem::kVisible | QeGraphicsItem::kEnabled |
                        QeGraphicsItem::kAcceptsDrops;
  // Excluding the dragged item lets the walk find the item beneath it. All three state bits must
  // be set; for example, a visible, enabled item without kAcceptsDrops is passed over.
  return item && item != draggedItem() && (item->state() & need) == need;
}

void QeDragDropEvent::copyFromMouseEvent(QeMouseEvent* mouse) {
  if (!mouse) return;
  button = mouse->button;
  screenPos = mouse->screenPos;
  windowPos = mouse->windowPos;
  viewPos = mouse->viewPos;
  scenePos = mouse->scenePos;
}

void QeDragDropEvent::copyFromDragEvent(QeSceneDragEvent* drag) {
  if (!drag) return;
  button = drag->button;
  screenPos = drag->screenPos;
  windowPos = drag->windowPos;
  viewPos = drag->viewPos;
  scenePos = drag->scenePos;
}

QeGraphicsItem* QeDragDropEvent::draggedItem() const {
  return static_cast<QeGraphicsItem*>(dragged_.get());
}

// --- hit tests -------------------------------------------------------------------------------

void QeNcHitTestEvent::mapToTarget(QeViewLink* view) {
  if (view) scenePos = view->mapToScene(viewPos);
}

void QeNcHitTestEvent::setTarget(QeGraphicsItem* item) {
  // Item-local coordinates come from the scene position set in mapToTarget(), so that call must
  // come first, as send() arranges before propagate() targets the event.
  if (item) itemPos = item->mapFromScene(scenePos);
}

QeGraphicsItem* QeNcHitTestEvent::findTarget(QeItemScene* scene) {
  if (targetItem() || targetResolved) return targetItem();
  setTargetItem(walkPoint(this, scene, scenePos));
  targetResolved = 1;
  return targetItem();
}

bool QeNcHitTestEvent::accepts(QeGraphicsItem* item) {
  // Only items of the QeWidgetItem kind answer hit tests; walkPoint() skips other items under the
  // point.
  return item && item->isKindOf(QeString(L"QeWidgetItem"));
}

void QeDragDropEvent::setDraggedItem(QeGraphicsItem* item) { dragged_ = item; }
