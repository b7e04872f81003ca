/*
 * Keeps a scene's bookkeeping for tests in public fields that the tests can read. Adding an item
 * pushes the scene pointer down its whole subtree, and the item joins topLevel only if it has no
 * parent. Removal clears every reference the scene holds before it detaches the subtree. Hit tests
 * ignore the point and replay the under list, and sendEvent routes scene events through the global
 * dispatcher.
 */
#include "fake_scene.h"

#include <algorithm>

#include "qegui/QeEvent.h"

// The scene owns handler and deletes it here, so a test that assigns handler must not delete it
// too.
FakeScene::~FakeScene() { delete handler; }

namespace {
// Recurses depth-first, so every descendant gets the same scene field, including null on removal.
void setSceneDown(QeGraphicsItem* item, QeItemScene* scene) {
  item->setSceneField(scene);
  for (QeGraphicsItem* c : item->children()) setSceneDown(c, scene);
}
// Erase-remove drops every copy of item and does nothing if it is absent.
void forget(std::vector<QeGraphicsItem*>& v, QeGraphicsItem* item) {
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}
}  // namespace

void FakeScene::addItem(QeGraphicsItem* item) {
  setSceneDown(item, this);
  if (!item->parentItem()) topLevel.push_back(item);
}

// The scene's own references (lists, focus, grabber, hover, queued bits) are cleared before the
// subtree loses its scene pointer, and the parent link is cut last.
void FakeScene::removeItem(QeGraphicsItem* item) {
  forget(topLevel, item);
  forget(under, item);
  if (focus == item) focus = nullptr;
  if (grabber == item) grabber = nullptr;
  if (hover == item) hover = nullptr;
  item->clearStateBits(QeGraphicsItem::kIndexQueued | QeGraphicsItem::kOldAreaInvalidated |
                       QeGraphicsItem::kRepaintQueued);
  setSceneDown(item, nullptr);
  if (item->parentItem()) item->setParentItem(nullptr);
}

void FakeScene::removeTopLevelItem(QeGraphicsItem* item) { forget(topLevel, item); }

int FakeScene::itemsAt(const QePointF&, QeGraphicsItem** out, int max) const {
  int n = 0;
  for (QeGraphicsItem* i : under)
    if (n < max) out[n++] = i;
  return n;
}

bool FakeScene::sendEvent(QeGraphicsItem* item, QeEvent* event) {
  // Non-scene events are refused with false; a null item keeps whatever target the event already
  // has.
  QeSceneEvent* se = qeCast<QeSceneEvent>(event);
  if (!se) return false;
  if (item) se->setTargetItem(item);
  QeEventDispatcher::instance().propagate(this, se);
  return se->isAccepted();
}
