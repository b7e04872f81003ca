/*
 * Keeps a scene's items, its stacking order, the mouse grab and the keyboard focus in step.
 * addItem and removeItem walk each subtree and keep several things current: the top-level list,
 * the index, the hit cache, the grab stack, the role slots (focus, last focus, tab anchor) and the
 * dirty list. Listeners hear about each change both before and after it. Stacking compares z
 * values first and sibling indices second, and it drives topLevel_ order and the index's answers.
 * The grab is a stack whose top is the grabber. Focus changes send focus-out, then focus-in,
 * through the event dispatcher. Listener and scene links are two-way, and either side's call
 * completes the other.
 */
#include "qegui/QeGraphicsScene.h"

#include <algorithm>
#include <cmath>

#include "qegui/QeEvent.h"
#include "qegui/QeEventDispatcher.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeGraphicsSceneIndex.h"
#include "qegui/QeGraphicsView.h"

QE_REGISTER_CLASS_IMPL(QeGraphicsScene, QeRttiObject, 'QGSE', &QeGraphicsScene::create)

// --- listeners -------------------------------------------------------------------------------

QeSceneListener::QeSceneListener() {
  // Every code starts with no callback, so deliver passes it only to notify until
  // setNotifyCallback fills its slot.
  for (Callback& c : callbacks_) c = nullptr;
}

// Detaching runs removeListener on each scene, so no scene still lists this listener once it is
// destroyed.
QeSceneListener::~QeSceneListener() { detachAll(); }

// attachTo and QeGraphicsScene::addListener call each other. The scene is recorded here before
// addListener runs, so addListener finds it in scenes() and does not call back.
void QeSceneListener::attachTo(QeGraphicsScene* scene) {
  if (!scene || scenes_.contains(scene)) return;
  scenes_.append(scene);
  scene->addListener(this);
}

void QeSceneListener::detachFrom(QeGraphicsScene* scene) {
  // removeOne fails when the scene was not attached, which also ends the mutual call with
  // removeListener.
  if (!scene || !scenes_.removeOne(scene)) return;
  scene->removeListener(this);
}

void QeSceneListener::detachAll() {
  const QeVector<QeGraphicsScene*> snapshot = scenes_;
  for (QeGraphicsScene* s : snapshot) detachFrom(s);
}

void QeSceneListener::setNotifyCallback(int code, Callback fn) {
  if (code >= 0 && code < CodeCount) callbacks_[code] = fn;
}

// The per-code callback runs before the virtual notify. notify gets every code, including codes
// that have no callback or are out of range.
void QeSceneListener::deliver(int code, QeGraphicsItem* item, void* data) {
  if (code >= 0 && code < CodeCount && callbacks_[code]) callbacks_[code](item, data);
  notify(code, item, data);
}

// --- construction ----------------------------------------------------------------------------

QeGraphicsScene::QeGraphicsScene(QeObject* parent)
    : QeObject(parent), index_(new QeGraphicsSceneLinearIndex(this)) {
  // Rectangles queued by update and dirty items queued by markItemDirty are delivered when this
  // timer fires flushUpdates.
  updateTimer_.expired.connect(this, &QeGraphicsScene::flushUpdates);
}

QeGraphicsScene::~QeGraphicsScene() {
  // The timer is cut off first, so flushUpdates cannot run on a scene that is half taken apart.
  updateTimer_.expired.disconnect(this);
  updateTimer_.stop();
  // With kOwnsItems, the scene deletes each top-level item that still points at it, walking a copy
  // of topLevel_.
  if (flags_ & kOwnsItems) {
    const QeVector<QeGraphicsItem*> tops = topLevel_;
    for (QeGraphicsItem* item : tops)
      if (item->scene() == this) delete item;
  }
  // Top-level items first, so that the trees leave whole (a child removed before its parent
  // would be cut off from it); then whatever is left.
  const QeVector<QeGraphicsItem*> tops = topLevel_;
  for (QeGraphicsItem* item : tops)
    if (item->scene() == this) removeItem(item);
  // Whatever the index still holds after the trees have left, topmost first.
  const QeVector<QeGraphicsItem*> rest = index_->allItems(QeGraphicsSceneIndex::Descending);
  for (QeGraphicsItem* item : rest)
    if (item->scene() == this) removeItem(item);
  // The index goes only after every item has left, since removeItem calls into it.
  index_->clear();
  delete index_;
  index_ = nullptr;
  const QeVector<QeGraphicsView*> views = views_;
  for (QeGraphicsView* v : views) v->setScene(nullptr);
  delete handler_;
  handler_ = nullptr;
  // detachFrom calls removeListener, which edits listeners_; hence the copy.
  const QeVector<QeSceneListener*> listeners = listeners_;
  for (QeSceneListener* l : listeners) l->detachFrom(this);
}

// --- membership ------------------------------------------------------------------------------

void QeGraphicsScene::notifyListeners(int code, QeGraphicsItem* item) {
  // A listener that an earlier one removes during this round is skipped by the contains check. A
  // listener added during the round hears from the next call on.
  const QeVector<QeSceneListener*> snapshot = listeners_;
  for (QeSceneListener* l : snapshot)
    if (listeners_.contains(l)) l->deliver(code, item, nullptr);
}

void QeGraphicsScene::addItem(QeGraphicsItem* item) {
  // Null items and items already here are ignored. The about-to-be-added notice goes out while the
  // item may still belong to another scene, which then removes it together with its children.
  if (!item || item->scene() == this) return;
  notifyListeners(QeSceneListener::ItemAboutToBeAdded, item);
  if (QeItemScene* other = item->scene()) other->removeItem(item);
  // A parent left in another scene lets go of the item, which then becomes top-level here.
  if (QeGraphicsItem* parent = item->parentItem())
    if (parent->scene() != this) item->setParentItem(nullptr);
  // Only an item without a parent becomes top-level. Its children, added last, keep it as their
  // parent because it is already in this scene by then.
  if (!item->parentItem()) addTopLevelItem(item);
  item->setSceneField(this);
  index_->addItem(item);
  notifyListeners(QeSceneListener::ItemAdded, item);
  // The first focusable item to arrive becomes the tab anchor for moveFocus and keeps that role
  // until it is removed.
  if (!roles_[TabAnchorRole] && item->testFlag(QeGraphicsItem::kFocusable))
    roles_[TabAnchorRole] = item;
  const QeVector<QeGraphicsItem*> children = item->children();
  for (QeGraphicsItem* child : children) addItem(child);
}

// Drops every reference the scene holds to the item before the listeners hear of the removal: hit
// cache, grab stack, last grabber, queue bits, dirty list and role slots.
void QeGraphicsScene::removeItem(QeGraphicsItem* item) {
  if (!item || item->scene() != this) return;
  if (flags_ & kHitCacheValid) hitItems_.removeOne(item);
  while (grabStack_.removeOne(item)) {
  }
  if (lastGrabber_ == item) lastGrabber_ = nullptr;
  item->clearStateBits(QeGraphicsItem::kIndexQueued | QeGraphicsItem::kOldAreaInvalidated |
                       QeGraphicsItem::kRepaintQueued);
  // markItemDirty can queue the same item more than once, so every copy is removed.
  while (dirtyItems_.removeOne(item)) {
  }
  for (QeGraphicsItem*& slot : roles_)
    if (slot == item) slot = nullptr;
  // The focus bit goes with the focus slot: a scene must never claim a focus item it no longer
  // has (Tab and the key targets would read it).
  if (!roles_[FocusRole]) flags_ &= ~kHasFocus;
  notifyListeners(QeSceneListener::ItemAboutToBeRemoved, item);
  // An item flagged as being destroyed leaves through the index's deleteItem, and its children are
  // not walked here.
  const bool dying = (item->state() & QeGraphicsItem::kBeingDestroyed) != 0;
  if (dying)
    index_->deleteItem(item);
  else
    index_->removeItem(item);
  // The scene field is cleared before the children are walked. When a child is reached, its parent
  // no longer reports this scene, so the step below leaves the child attached and the subtree
  // leaves whole.
  item->setSceneField(nullptr);
  notifyListeners(QeSceneListener::ItemRemoved, item);
  if (!dying) {
    const QeVector<QeGraphicsItem*> children = item->children();
    for (QeGraphicsItem* child : children)
      if (child->scene() == this) removeItem(child);
  }
  // A top-level item leaves topLevel_. An item whose parent is still in this scene is cut from
  // that parent, so removing a child on its own leaves it without a parent.
  QeGraphicsItem* parent = item->parentItem();
  if (!parent)
    removeTopLevelItem(item);
  else if (parent->scene() == this)
    item->setParentItem(nullptr);
}

void QeGraphicsScene::addTopLevelItem(QeGraphicsItem* item) {
  if (!item) return;
  // Each new top-level item takes the next counter value, so among equal z values the newest
  // stacks highest until ensureTopLevelOrder renumbers.
  notifyListeners(QeSceneListener::ItemBecameTopLevel, item);
  if (!topLevel_.contains(item)) topLevel_.append(item);
  item->setSiblingIndexField(nextTopLevelIndex_++);
  flags_ |= kTopLevelDirty;
}

void QeGraphicsScene::removeTopLevelItem(QeGraphicsItem* item) {
  if (!item) return;
  notifyListeners(QeSceneListener::ItemLeftTopLevel, item);
  topLevel_.removeOne(item);
  flags_ |= kTopLevelDirty;
}

QeVector<QeGraphicsItem*> QeGraphicsScene::topLevelItems() {
  ensureTopLevelOrder();
  return topLevel_;
}

// Leaves topLevel_ topmost first. Example with equal z values and sibling indices 7, 2, 9: the
// first sort gives 9, 7, 2, these are renumbered 2, 1, 0, and the second sort keeps that order.
// The counter then restarts at n, which is above every existing item.
void QeGraphicsScene::ensureTopLevelOrder() {
  if (!(flags_ & kTopLevelDirty)) return;
  const int n = topLevel_.size();
  if (n > 0) {
    // Dense numbers n-1 .. 0 in the old relative order, then the stacking order.
    std::stable_sort(topLevel_.begin(), topLevel_.end(), [](QeGraphicsItem* a, QeGraphicsItem* b) {
      return a->siblingIndex() > b->siblingIndex();
    });
    for (int i = 0; i < n; ++i) topLevel_[i]->setSiblingIndexField(n - 1 - i);
    std::stable_sort(topLevel_.begin(), topLevel_.end(),
                     [](QeGraphicsItem* a, QeGraphicsItem* b) { return siblingStacksBelow(b, a); });
  }
  flags_ &= ~kTopLevelDirty;
  nextTopLevelIndex_ = n;
}

void QeGraphicsScene::itemChanged(QeGraphicsItem* item, int code, const QeVariant& newValue,
                                  const QeVariant&) {
  if (!item) return;
  // Only a z change on a top-level item reorders topLevel_; the change goes on to the index in
  // every case.
  if (code == QeGraphicsItem::kZValueChange && !item->parentItem()) flags_ |= kTopLevelDirty;
  index_->itemChanged(item, code, newValue);
}

// --- stacking --------------------------------------------------------------------------------

bool QeGraphicsScene::siblingStacksBelow(QeGraphicsItem* a, QeGraphicsItem* b) {
  // Two z values count as equal when they differ by at most kQeFuzz times the smaller magnitude,
  // and then the lower sibling index stacks below. With a z of 0 the tolerance is 0, so only exact
  // equality falls through to the index.
  const double za = a->zValue(), zb = b->zValue();
  const double tol = std::min(std::fabs(za), std::fabs(zb)) * kQeFuzz;
  if (std::fabs(za - zb) <= tol) return a->siblingIndex() < b->siblingIndex();
  return za < zb;
}

bool QeGraphicsScene::itemStacksBelow(QeGraphicsItem* a, QeGraphicsItem* b) {
  // The deeper item is lifted until both depths match, and an ancestor stacks below its
  // descendant. Otherwise both climb to siblings under one parent, or to their top-level items
  // when the trees differ, and those two are compared.
  if (a == b) return false;
  int da = a->depth(), db = b->depth();
  while (da > db) {
    a = a->parentItem();
    --da;
    if (a == b) return false;  // a is inside b, so above it
  }
  while (db > da) {
    b = b->parentItem();
    --db;
    if (b == a) return true;  // b is inside a
  }
  while (a->parentItem() != b->parentItem()) {
    a = a->parentItem();
    b = b->parentItem();
  }
  return siblingStacksBelow(a, b);
}

void QeGraphicsScene::sortByStacking(QeVector<QeGraphicsItem*>& items, int order) {
  // Ascending puts the lowest item first; any other order puts the topmost first. The sort is
  // stable, so items that compare equal keep their input order.
  if (order == QeGraphicsSceneIndex::Ascending)
    std::stable_sort(items.begin(), items.end(), &itemStacksBelow);
  else
    std::stable_sort(items.begin(), items.end(),
                     [](QeGraphicsItem* a, QeGraphicsItem* b) { return itemStacksBelow(b, a); });
}

// --- items under a point ---------------------------------------------------------------------

QeVector<QeGraphicsItem*> QeGraphicsScene::itemsAt(const QePointF& point) {
  // The cache answers only for exactly the same point. Otherwise the index is asked by shape,
  // topmost first, and its answer replaces the cache.
  if ((flags_ & kHitCacheValid) && point == hitPoint_) return hitItems_;
  hitItems_ = index_->itemsAtPoint(point, QeGraphicsSceneIndex::IntersectsShape,
                                   QeGraphicsSceneIndex::Descending, QeTransform());
  hitPoint_ = point;
  flags_ |= kHitCacheValid;
  return hitItems_;
}

int QeGraphicsScene::itemsAt(const QePointF& point, QeGraphicsItem** out, int max) const {
  // Fills out with at most max items, topmost first, and returns how many; with max at 0 or below
  // nothing is written.
  const QeVector<QeGraphicsItem*> found = const_cast<QeGraphicsScene*>(this)->itemsAt(point);
  int n = 0;
  for (QeGraphicsItem* item : found) {
    if (n >= max) break;
    out[n++] = item;
  }
  return n;
}

// --- mouse grabs -----------------------------------------------------------------------------

QeGraphicsItem* QeGraphicsScene::mouseGrabber() const {
  return grabStack_.isEmpty() ? nullptr : grabStack_.last();
}

void QeGraphicsScene::grabMouse(QeGraphicsItem* item, bool implicit) {
  if (!item) return;
  // An item already on the stack is not pushed again; if it is on top, its grab turns explicit.
  if (grabStack_.contains(item)) {
    if (grabStack_.last() == item) flags_ &= ~kImplicitGrab;
    return;
  }
  // An implicit grab on top gives way to any new grab. Example: A grabs implicitly, then B grabs
  // explicitly, leaving the stack as [B] with the implicit flag clear.
  if ((flags_ & kImplicitGrab) && !grabStack_.isEmpty()) ungrabMouse(grabStack_.last());
  grabStack_.append(item);
  flags_ = implicit ? (flags_ | kImplicitGrab) : (flags_ & ~kImplicitGrab);
}

void QeGraphicsScene::ungrabMouse(QeGraphicsItem* item) {
  // Releases everything stacked above the item, topmost first, then the item itself. Example: with
  // [A, B, C], ungrabbing A releases C, then B, then A.
  const int at = grabStack_.indexOf(item);
  if (at < 0) return;
  while (grabStack_.size() > at + 1) ungrabMouse(grabStack_.last());
  grabStack_.removeLast();
  flags_ &= ~kImplicitGrab;
}

void QeGraphicsScene::releaseImplicitGrab() {
  // The grabber is remembered even when its grab is explicit and stays.
  lastGrabber_ = mouseGrabber();
  if ((flags_ & kImplicitGrab) && !grabStack_.isEmpty()) ungrabMouse(grabStack_.last());
}

// --- focus -----------------------------------------------------------------------------------

void QeGraphicsScene::setFocusItem(QeGraphicsItem* item, int reason) {
  if (item)
    while (item->focusProxy()) item = item->focusProxy();
  if (item && item == focusItem()) return;
  const uint32_t need = QeGraphicsItem::kVisible | QeGraphicsItem::kEnabled;
  // An item that is not focusable, or not both visible and enabled, counts as null, so asking to
  // focus it clears the current focus.
  if (item && (!item->testFlag(QeGraphicsItem::kFocusable) || (item->state() & need) != need))
    item = nullptr;
  // The old item loses focus before the new one gains it, and it is kept as the last focus item
  // for activateFocus and moveFocus.
  if (QeGraphicsItem* old = focusItem()) {
    flags_ &= ~kHasFocus;
    roles_[FocusRole] = nullptr;
    roles_[LastFocusRole] = old;
    QeFocusOutEvent out(reason);
    sendEvent(old, &out);
  }
  // Only an item in this scene can take focus; any other leaves the scene without focus.
  if (item && item->scene() == this) {
    flags_ |= kHasFocus;
    roles_[FocusRole] = item;
    QeFocusInEvent in(reason);
    sendEvent(item, &in);
  }
}

void QeGraphicsScene::activateFocus(int reason) {
  // With focus already set nothing happens. Tab reasons walk the focus chain; any other reason
  // brings back the last focus item, if there is one.
  if (focusItem()) return;
  if (reason == TabFocusReason) {
    moveFocus(true);
  } else if (reason == BacktabFocusReason) {
    moveFocus(false);
  } else if (QeGraphicsItem* last = roles_[LastFocusRole]) {
    setFocusItem(last, reason);
  }
}

void QeGraphicsScene::clearFocus() {
  if (flags_ & kHasFocus) setFocusItem(nullptr, OtherFocusReason);
}

bool QeGraphicsScene::moveFocus(bool forward) {
  const int reason = forward ? TabFocusReason : BacktabFocusReason;
  QeGraphicsItem* focus = focusItem();
  // With no focus but a last focus item, that item comes back in either direction and the walk is
  // skipped.
  if (!focus && roles_[LastFocusRole]) {
    setFocusItem(roles_[LastFocusRole], reason);
    return true;
  }
  QeGraphicsItem* anchor = roles_[TabAnchorRole];
  if (!anchor) return false;
  // The walk ends at the anchor going forward and at the item before the anchor going back, so it
  // never wraps past the anchor. Starting from the focus item, it begins at its neighbour and
  // stops at once if that neighbour is the end.
  QeGraphicsItem* stop = forward ? anchor : anchor->focusPrevious();
  QeGraphicsItem* first = stop;
  if (focus) {
    first = forward ? focus->focusNext() : focus->focusPrevious();
    if (first == stop) return false;
  }
  for (QeGraphicsItem* candidate = first; candidate;) {
    // A candidate needs the focusable flag, enabled and visible state, and the lowest bit of
    // focusPolicy(). When something has focus, the candidate must also lie below the focus item.
    const bool ok = candidate->testFlag(QeGraphicsItem::kFocusable) && candidate->isEnabled() &&
                    candidate->isVisibleTo(nullptr) && (candidate->focusPolicy() & 1) &&
                    (!focus || focus->isAncestorOf(candidate));
    if (ok) {
      setFocusItem(candidate, reason);
      return true;
    }
    candidate = forward ? candidate->focusNext() : candidate->focusPrevious();
    // The walk stops at a null link, at the end item, or after coming round to where it started.
    if (!candidate || candidate == stop || candidate == first) return false;
  }
  return false;
}

// --- delivery, views and listeners ------------------------------------------------------------

bool QeGraphicsScene::sendEvent(QeGraphicsItem* item, QeEvent* event) {
  // Only scene events are sent: the target is set, the shared dispatcher propagates the event
  // through this scene, and the result says whether it was accepted. Any other event returns false
  // unsent.
  QeSceneEvent* se = qeCast<QeSceneEvent>(event);
  if (!se) return false;
  se->setTargetItem(item);
  QeEventDispatcher::instance().propagate(this, se);
  return se->isAccepted();
}

bool QeGraphicsScene::sendEvent(QeEvent* event) {
  QeSceneEvent* se = qeCast<QeSceneEvent>(event);
  if (!se) return false;
  QeEventDispatcher::instance().propagate(this, se);
  return se->isAccepted();
}

void QeGraphicsScene::setEventHandler(QeSceneEventHandler* handler) {
  // The scene owns its handler: setting a new one deletes the old one, and setting the same one
  // again does nothing.
  if (handler == handler_) return;
  delete handler_;
  handler_ = handler;
}

void QeGraphicsScene::addView(QeGraphicsView* view) {
  if (view && !views_.contains(view)) views_.append(view);
}

void QeGraphicsScene::removeView(QeGraphicsView* view) { views_.removeOne(view); }

void QeGraphicsScene::addListener(QeSceneListener* listener) {
  if (!listener || listeners_.contains(listener)) return;
  // The attached hook runs before the listener joins the list. The link is then completed on the
  // listener's side, which calls back here and stops at the contains check.
  listener->attached(this);
  listeners_.append(listener);
  if (!listener->scenes().contains(this)) listener->attachTo(this);
}

void QeGraphicsScene::removeListener(QeSceneListener* listener) {
  if (!listener || !listeners_.contains(listener)) return;
  // The detached hook runs before removal; detachFrom then drops the scene on the listener's side.
  listener->detached(this);
  listeners_.removeOne(listener);
  if (listener->scenes().contains(this)) listener->detachFrom(this);
}
