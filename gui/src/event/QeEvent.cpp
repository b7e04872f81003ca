/*
 * Registers the event class hierarchy and decides which item each event targets. Every scene event
 * carries a target and a current item. route first maps coordinates with mapToTarget, then calls
 * findTarget, and accepts filters the candidates. For mouse events the grabber always wins;
 * otherwise moves prefer the hover item, wheel events the focus item, clicked events their fixed
 * item, and the rest fall back to a hit test. Key and char events go to the all-keys item, then to
 * an explicit target, then to the focus item. Modifier state is read through a replaceable
 * key-state query that defaults to GetKeyState.
 */
#include "qegui/QeEvent.h"

#include <windows.h>

#include "qegui/QeGraphicsItem.h"
#include "qegui/QeItemScene.h"

QE_REGISTER_CLASS(QeEvent, QeRttiObject, 0)
QE_REGISTER_CLASS(QeSceneEvent, QeEvent, 0)
QE_REGISTER_CLASS(QeMouseEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeMouseDownEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeMouseUpEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeMouseDbClickEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeMouseMoveEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeMouseWheelEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeMouseClickedEvent, QeMouseEvent, 0)
QE_REGISTER_CLASS(QeKeyEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeKeyDownEvent, QeKeyEvent, 0)
QE_REGISTER_CLASS(QeKeyUpEvent, QeKeyEvent, 0)
QE_REGISTER_CLASS(QeCharEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeHoverEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeHoverEnterEvent, QeHoverEvent, 0)
QE_REGISTER_CLASS(QeHoverLeaveEvent, QeHoverEvent, 0)
QE_REGISTER_CLASS(QeFocusEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeFocusInEvent, QeFocusEvent, 0)
QE_REGISTER_CLASS(QeFocusOutEvent, QeFocusEvent, 0)
QE_REGISTER_CLASS(QeEventAcceptedEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeWinEventBase, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeResizeEvent, QeWinEventBase, 0)
QE_REGISTER_CLASS(QeWindowEvent, QeWinEventBase, 0)
QE_REGISTER_CLASS(QeWidgetEvent, QeSceneEvent, 0)
QE_REGISTER_CLASS(QeCheckBoxEvent, QeWidgetEvent, 0)

namespace {
// Role indices passed to the scene's roleItem.
enum { kRoleHover = 0, kRoleFocus = 1, kRoleAllKeys = 4, kRoleRootWidget = 6 };
// The hit test collects at most 256 items; anything deeper is ignored.
constexpr int kMaxItemsAt = 256;
}  // namespace

// --- routed base ---------------------------------------------------------------------------

void QeSceneEvent::setTargetItem(QeGraphicsItem* item) { target_ = item; }
QeGraphicsItem* QeSceneEvent::targetItem() const {
  return static_cast<QeGraphicsItem*>(target_.get());
}
void QeSceneEvent::setCurrentItem(QeGraphicsItem* item) { current_ = item; }
QeGraphicsItem* QeSceneEvent::currentItem() const {
  return static_cast<QeGraphicsItem*>(current_.get());
}
// Base no-ops: a plain scene event has no coordinates to map and finds only an explicitly set
// target.
void QeSceneEvent::mapToTarget(QeViewLink*) {}
void QeSceneEvent::setTarget(QeGraphicsItem*) {}
QeGraphicsItem* QeSceneEvent::findTarget(QeItemScene*) { return targetItem(); }
QeGraphicsItem* QeSceneEvent::route(QeViewLink* view) {
  mapToTarget(view);
  return findTarget(view ? view->scene() : nullptr);
}
bool QeSceneEvent::accepts(QeGraphicsItem*) { return true; }

// --- mouse -----------------------------------------------------------------------------------

void QeMouseEvent::mapToTarget(QeViewLink* view) {
  if (view) scenePos = view->mapToScene(viewPos);
}

void QeMouseEvent::setTarget(QeGraphicsItem* item) {
  if (item) itemPos = item->mapFromScene(scenePos);
}

QeGraphicsItem* QeMouseEvent::findByPoint(QeItemScene* scene) {
  // The result is cached. After the first search, targetResolved is set even when nothing matched,
  // so later calls return null without hit-testing again.
  if (targetItem() || targetResolved) return targetItem();
  QeGraphicsItem* under[kMaxItemsAt];
  int n = scene ? scene->itemsAt(QePointF(scenePos.x, scenePos.y), under, kMaxItemsAt) : 0;
  for (int i = 0; i < n; ++i) {
    if (accepts(under[i])) {
      setTargetItem(under[i]);
      break;
    }
    // An item with kBlocksMouse that does not accept the event ends the search, so items below it
    // cannot be hit.
    if (under[i]->testFlag(QeGraphicsItem::kBlocksMouse)) break;
  }
  targetResolved = 1;
  return targetItem();
}

QeGraphicsItem* QeMouseEvent::findTarget(QeItemScene* scene) {
  if (scene && scene->mouseGrabber()) return scene->mouseGrabber();
  return findByPoint(scene);
}

bool QeMouseEvent::accepts(QeGraphicsItem* item) {
  // Button 0 matches any item, even null. Otherwise the bitmasks must overlap; for example, button
  // 2 matches an item accepting 3.
  return button == 0 || (item && (item->acceptedMouseButtons() & button) != 0);
}

QeGraphicsItem* QeMouseMoveEvent::findTarget(QeItemScene* scene) {
  if (scene && scene->mouseGrabber()) return scene->mouseGrabber();
  if (targetItem() || targetResolved) return targetItem();
  // A move goes to the hover-role item, if there is one, before any hit test.
  if (QeGraphicsItem* hover = scene ? scene->roleItem(kRoleHover) : nullptr) {
    setTargetItem(hover);
    return hover;
  }
  return findByPoint(scene);
}

QeGraphicsItem* QeMouseWheelEvent::findTarget(QeItemScene* scene) {
  if (scene && scene->mouseGrabber()) return scene->mouseGrabber();
  if (targetItem() || targetResolved) return targetItem();
  QeGraphicsItem* focus = scene ? scene->roleItem(kRoleFocus) : nullptr;
  if (focus) {
    setTargetItem(focus);
    return focus;
  }
  // With no focus item, the event is marked resolved and there is no hit-test fallback.
  targetResolved = 1;
  return nullptr;
}

bool QeMouseWheelEvent::accepts(QeGraphicsItem* item) {
  return item && item->testFlag(QeGraphicsItem::kFocusable);
}

QeGraphicsItem* QeMouseClickedEvent::findTarget(QeItemScene*) { return clickedItem; }
// Ignores the view, so no coordinates are mapped.
QeGraphicsItem* QeMouseClickedEvent::route(QeViewLink*) { return clickedItem; }

// --- keys ----------------------------------------------------------------------------------

QeKeyEvent::QeKeyEvent() {
  // Modifiers are captured when the event is built: 1 for shift, 2 for ctrl, 4 for alt.
  if (isModifierDown(kShiftModifier)) modifiers |= 1;
  if (isModifierDown(kControlModifier)) modifiers |= 2;
  if (isModifierDown(kAltModifier)) modifiers |= 4;
}

namespace {
short systemKeyState(int virtualKey) { return GetKeyState(virtualKey); }
QeKeyEvent::KeyStateQuery g_keyState = &systemKeyState;
}  // namespace

QeKeyEvent::KeyStateQuery QeKeyEvent::setKeyStateQuery(KeyStateQuery query) {
  KeyStateQuery before = g_keyState;
  // Passing null restores the system query. The previous query is returned so the caller can
  // restore it.
  g_keyState = query ? query : &systemKeyState;
  return before;
}

bool QeKeyEvent::isModifierDown(uint32_t modifier) {
  int vk = modifier == kShiftModifier     ? VK_SHIFT
           : modifier == kControlModifier ? VK_CONTROL
           : modifier == kAltModifier     ? VK_MENU
                                          : 0;
  // The high bit of GetKeyState marks a key held down. An unknown modifier always reads as up.
  return vk != 0 && (g_keyState(vk) & 0x8000) != 0;
}

namespace {
QeGraphicsItem* keyTarget(QeSceneEvent* e, QeItemScene* scene) {
  // The all-keys role overrides even an explicitly set target.
  if (scene && scene->roleItem(kRoleAllKeys)) return scene->roleItem(kRoleAllKeys);
  if (e->targetItem()) return e->targetItem();
  return scene ? scene->roleItem(kRoleFocus) : nullptr;
}
bool keyAccepts(QeGraphicsItem* item) {
  // Only the focused item or the current mouse grabber accepts key and char events.
  return item && (item->hasFocus() || (item->scene() && item->scene()->mouseGrabber() == item));
}
}  // namespace

QeGraphicsItem* QeKeyEvent::findTarget(QeItemScene* scene) { return keyTarget(this, scene); }
bool QeKeyEvent::accepts(QeGraphicsItem* item) { return keyAccepts(item); }
QeGraphicsItem* QeCharEvent::findTarget(QeItemScene* scene) { return keyTarget(this, scene); }
bool QeCharEvent::accepts(QeGraphicsItem* item) { return keyAccepts(item); }

// --- hover, focus, window -------------------------------------------------------------------

bool QeHoverEvent::accepts(QeGraphicsItem* item) {
  return item && item->testFlag(QeGraphicsItem::kHover);
}

bool QeFocusEvent::accepts(QeGraphicsItem* item) {
  return item && item->testFlag(QeGraphicsItem::kFocusable);
}

QeGraphicsItem* QeWinEventBase::findTarget(QeItemScene* scene) {
  if (!targetItem() && scene) {
    QeGraphicsItem* root = scene->roleItem(kRoleRootWidget);
    // Only a root widget of kind QeFrameWindow becomes the target; otherwise the target stays
    // null.
    if (root && root->isKindOf(QeString(L"QeFrameWindow"))) setTargetItem(root);
  }
  return targetItem();
}

// Resize events are offered only to visible items.
bool QeResizeEvent::accepts(QeGraphicsItem* item) { return item && item->isVisible(); }
