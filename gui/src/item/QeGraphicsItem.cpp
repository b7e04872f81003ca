/*
 * Implements the base scene item: a tree node with a position, a local rect, a bounding rect, z
 * order, opacity, flags and a state_ bit set that also marks cached values as dirty. Each item
 * takes an id from a global counter and is listed in a process-wide id map until its destructor
 * removes it. Geometry setters round the position, mark cached children rects dirty going up and
 * scene offsets dirty going down, and report each batch once to change listeners, itemChange and
 * the scene. Repaints go to the scene in scene coordinates; opacity can also be reached by name
 * through a shared property registry, and other property names are stored per item.
 */
#include "qegui/QeGraphicsItem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "qegui/QeEventHandler.h"
#include "qegui/QeItemChangeListener.h"
#include "qegui/QeAnchors.h"
#include "qegui/QeItemScene.h"
#include "qegui/QePropertyRegistry.h"
#include "qegui/QeRegion.h"

QE_REGISTER_CLASS_IMPL(QeGraphicsItem, QeRttiObject, 'ITEM', &QeGraphicsItem::create)

namespace {

// Starts at 1, so the first item gets id 1; fetch_add keeps ids distinct even when items are
// created on several threads.
std::atomic<int32_t> g_nextId{1};

// id -> live item; created once, lives until the process exits.
QeMap<int32_t, QeGraphicsItem*>& itemRegistry() {
  static QeMap<int32_t, QeGraphicsItem*>* map = new QeMap<int32_t, QeGraphicsItem*>();
  return *map;
}

// Compares each coordinate within kQeFuzz, so tiny floating-point drift does not count as a move.
bool fuzzyEqual(const QePointF& a, const QePointF& b) {
  return std::fabs(a.x - b.x) <= kQeFuzz && std::fabs(a.y - b.y) <= kQeFuzz;
}
bool fuzzyEqual(const QeRectF& a, const QeRectF& b) {
  return std::fabs(a.x - b.x) <= kQeFuzz && std::fabs(a.y - b.y) <= kQeFuzz &&
         std::fabs(a.width - b.width) <= kQeFuzz && std::fabs(a.height - b.height) <= kQeFuzz;
}
// True only when both width and height are within kQeFuzz of zero; update treats such a rect as
// the whole item.
bool isEmptyArea(const QeRectF& r) {
  return std::fabs(r.width) <= kQeFuzz && std::fabs(r.height) <= kQeFuzz;
}
QeRectF translated(const QeRectF& r, const QePointF& d) {
  return QeRectF(r.x + d.x, r.y + d.y, r.width, r.height);
}
// Union that treats a rectangle without area as nothing.
QeRectF unite(const QeRectF& a, const QeRectF& b) {
  // For example, uniting (0,0,0,5) with (2,2,4,4) gives (2,2,4,4) instead of stretching to the
  // origin.
  bool aEmpty = a.width <= 0 || a.height <= 0;
  bool bEmpty = b.width <= 0 || b.height <= 0;
  if (aEmpty) return bEmpty ? QeRectF() : b;
  if (bEmpty) return a;
  return a.united(b);
}

double itemOpacity(const QeGraphicsItem* item) { return item->opacity(); }
void setItemOpacity(QeGraphicsItem* item, double o) { item->setOpacity(o); }

// Lets the property registry read and write opacity by name, casting the object to QeGraphicsItem.
class OpacityAccessor : public QePropertyAccessor {
 public:
  void set(QeRttiObject* object, const QeVariant& value) override {
    setItemOpacity(static_cast<QeGraphicsItem*>(object), value.toDouble());
  }
  QeVariant get(const QeRttiObject* object) const override {
    return QeVariant(itemOpacity(static_cast<const QeGraphicsItem*>(object)));
  }
};

}  // namespace

// Starts visible and enabled with both caches dirty, so the first childrenBoundingRect and
// sceneOffset calls compute fresh values.
QeGraphicsItem::QeGraphicsItem(QeGraphicsItem* parent, QeItemScene* scene)
    : state_(kVisible | kEnabled | kChildrenRectDirty | kSceneTransformDirty),
      id_(g_nextId.fetch_add(1)) {
  setParentItem(parent);
  // Only a top-level item joins the scene directly; with a parent, setParentItem has already
  // joined the parent's scene.
  if (scene && !parent) scene->addItem(this);
  itemRegistry().set(id_, this);
}

QeGraphicsItem* QeGraphicsItem::itemById(int32_t id) { return itemRegistry().value(id, nullptr); }

QeGraphicsItem::~QeGraphicsItem() {
  // Set first, so setters and dirty-marking see the item as dying and skip their work; for
  // example, setPos returns at once.
  state_ |= kBeingDestroyed;
  dropAnchors();
  // Items that use this one as focus proxy registered their &focusProxy_ here, so writing through
  // each entry clears their proxy.
  for (QeGraphicsItem** ref : focusProxyRefs_) *ref = nullptr;
  focusProxyRefs_.clear();
  notifyListeners(QeItemChangeListener::kDestroyed, QeVariant(), QeVariant());
  while (!children_.isEmpty()) delete children_.last();
  if (scene_)
    scene_->removeItem(this);
  else
    setParentItem(nullptr);
  // Our own entry in another item's proxy refs.
  if (focusProxy_) focusProxy_->focusProxyRefs_.removeOne(&focusProxy_);
  delete clipRegion_;
  clipRegion_ = nullptr;
  delete handler_;
  handler_ = nullptr;
  // Works on a copy because detach edits changeListeners_ during the loop.
  QeVector<QeItemChangeListener*> listeners = changeListeners_;
  for (QeItemChangeListener* l : listeners) l->detach(this);
  // Works on a copy because detachAnimation edits animations_ during the loop.
  QeVector<QeItemAnimationLink*> animations = animations_;
  for (QeItemAnimationLink* a : animations) {
    a->stopForItemDestroyed();
    detachAnimation(a);
  }
  // Removed last, so itemById still finds the item while listeners and animations are being
  // detached.
  itemRegistry().remove(id_);
}

// --- virtual operations -------------------------------------------------------------------

QeRectF QeGraphicsItem::boundingRect() const {
  // A bounding rect without positive area falls back to the local rect.
  return (boundingRect_.width > 0 && boundingRect_.height > 0) ? boundingRect_ : rect_;
}

void QeGraphicsItem::setBoundingRect(const QeRectF& r) {
  if (fuzzyEqual(r, boundingRect_)) return;
  prepareGeometryChange();
  boundingRect_ = r;
  update();
}

void QeGraphicsItem::paint(QePainter*, void*) {}

QeString QeGraphicsItem::objectPath() const {
  // Names are joined with dots from the root; for example, root "a" with child "b" gives "a.b".
  if (!parent_) return objectName_;
  QeString path = parent_->objectPath();
  path += L".";
  path += objectName_;
  return path;
}

QeVariant QeGraphicsItem::itemChange(int, const QeVariant& value) { return value; }

void QeGraphicsItem::itemChanged(int code, const QeVariant& newValue, const QeVariant& oldValue) {
  if (scene_) scene_->itemChanged(this, code, newValue, oldValue);
}

void QeGraphicsItem::ensurePropertiesRegistered() const {
  static std::once_flag once;
  // Registers opacity once per process, on the first property call made on any item.
  std::call_once(once, [] {
    QePropertyRegistry::itemRegistry().registerProperty(QeString(L"opacity"),
                                                        new OpacityAccessor());
  });
}

void QeGraphicsItem::setProperty(const QeString& name, const QeVariant& value) {
  ensurePropertiesRegistered();
  QePropertyRegistry& reg = QePropertyRegistry::itemRegistry();
  if (reg.contains(name)) {
    reg.set(this, name, value);
    return;
  }
  // Names that are not in the shared registry are stored per item, so an unknown name never fails.
  dynamicProperties_.set(name, value);
}

QeVariant QeGraphicsItem::property(const QeString& name) const {
  ensurePropertiesRegistered();
  QePropertyRegistry& reg = QePropertyRegistry::itemRegistry();
  if (reg.contains(name)) return reg.get(this, name);
  return dynamicProperties_.value(name, QeVariant());
}

bool QeGraphicsItem::hasProperty(const QeString& name) const {
  ensurePropertiesRegistered();
  return QePropertyRegistry::itemRegistry().contains(name) || dynamicProperties_.contains(name);
}

// --- geometry ----------------------------------------------------------------------------

QeRectF QeGraphicsItem::geometry() const { return translated(rect_, pos_); }

// Returns true only to the outermost caller, which then owns the report; nested setters get false
// and leave the report to it, so setGeometry emits one geometry change instead of two.
bool QeGraphicsItem::openBatch() {
  if (state_ & kGeometryBatch) return false;
  state_ |= kGeometryBatch;
  batchOldGeometry_ = geometry();
  return true;
}

// Listeners hear of the change before the batch flag is cleared, and before itemChange and the
// scene do.
void QeGraphicsItem::reportGeometry(const QeRectF& oldGeometry) {
  QeRectF now = geometry();
  notifyListeners(QeItemChangeListener::kGeometry, QeVariant(now), QeVariant(oldGeometry));
  state_ &= ~kGeometryBatch;
  itemChange(kGeometryChange, QeVariant(now));
  itemChanged(kGeometryChange, QeVariant(now), QeVariant(oldGeometry));
}

void QeGraphicsItem::setPos(const QePointF& p) {
  // Moves within kQeFuzz, and moves during destruction, are ignored.
  if (fuzzyEqual(p, pos_) || (state_ & kBeingDestroyed)) return;
  prepareGeometryChange();
  bool opened = openBatch();
  QeRectF oldGeometry = batchOldGeometry_;
  QePointF oldPos = pos_;
  // Positions are rounded to whole units; for example, (3.5, -1.5) becomes (4, -1).
  pos_ = QePointF(std::floor(p.x + 0.5), std::floor(p.y + 0.5));
  // The parents' children rects include this item at its position, and every descendant's scene
  // offset includes pos_, so both caches are now stale.
  markChildrenRectDirtyUpwards();
  state_ |= kSceneTransformDirty;
  markSceneTransformDirtyDownwards();
  if (opened) reportGeometry(oldGeometry);
  notifyListeners(QeItemChangeListener::kPosition, QeVariant(pos_), QeVariant(oldPos));
  itemChanged(kPositionChange, QeVariant(pos_), QeVariant(oldPos));
  update();
}

void QeGraphicsItem::setRect(const QeRectF& r) {
  if (fuzzyEqual(r, rect_)) return;
  prepareGeometryChange();
  bool opened = openBatch();
  QeRectF oldGeometry = batchOldGeometry_;
  rect_ = r;
  // Scene offsets depend only on positions, so a resize leaves the descendants' offsets alone.
  markChildrenRectDirtyUpwards();
  if (opened) reportGeometry(oldGeometry);
  update();
}

void QeGraphicsItem::setGeometry(double x, double y, double width, double height) {
  // Opens the batch before both setters, so they report nothing and the single report below covers
  // position and size together.
  bool opened = openBatch();
  QeRectF oldGeometry = batchOldGeometry_;
  setPos(QePointF(x, y));
  setRect(QeRectF(0, 0, width, height));
  if (opened) {
    // Nothing changed: close the batch quietly.
    if (fuzzyEqual(geometry(), oldGeometry))
      state_ &= ~kGeometryBatch;
    else
      reportGeometry(oldGeometry);
  }
}

void QeGraphicsItem::setX(double x) {
  if (state_ & kBeingDestroyed) return;
  setPos(QePointF(x, pos_.y));
}
void QeGraphicsItem::setY(double y) {
  if (state_ & kBeingDestroyed) return;
  setPos(QePointF(pos_.x, y));
}
// Keeps the position and goes through setGeometry, so a resize is reported once.
void QeGraphicsItem::setSize(double w, double h) { setGeometry(pos_.x, pos_.y, w, h); }
void QeGraphicsItem::setWidth(double w) { setGeometry(pos_.x, pos_.y, w, rect_.height); }
void QeGraphicsItem::setHeight(double h) { setGeometry(pos_.x, pos_.y, rect_.width, h); }

QeRectF QeGraphicsItem::childrenBoundingRect() {
  // Recomputed lazily as the union of each child's own rect and its descendants' rect, shifted by
  // the child's position into this item's coordinates; for example, a childless child at (10,0)
  // with rect (0,0,5,5) adds (10,0,5,5).
  if (state_ & kChildrenRectDirty) {
    QeRectF r;
    for (QeGraphicsItem* c : children_)
      r = unite(r, c->mapToParent(unite(c->childrenBoundingRect(), c->rect_)));
    childrenRect_ = r;
    state_ &= ~kChildrenRectDirty;
  }
  return childrenRect_;
}

QePointF QeGraphicsItem::sceneOffset() {
  if (state_ & kSceneTransformDirty) {
    // Sum of positions up the parent chain, cached until a position or parent changes; for
    // example, a top-level parent at (5,5) and a child at (2,3) give (7,8).
    sceneOffset_ = parent_ ? parent_->sceneOffset() + pos_ : pos_;
    state_ &= ~kSceneTransformDirty;
  }
  return sceneOffset_;
}

QeRectF QeGraphicsItem::mapToParent(const QeRectF& r) const { return translated(r, pos_); }
QePointF QeGraphicsItem::mapToScene(const QePointF& p) { return p + sceneOffset(); }
QeRectF QeGraphicsItem::mapRectToScene(const QeRectF& r) { return translated(r, sceneOffset()); }
QePoint QeGraphicsItem::mapFromScene(const QePoint& p) {
  QePointF o = sceneOffset();
  // The result is rounded to integer local coordinates.
  return QePoint(qeRound(p.x - o.x), qeRound(p.y - o.y));
}
QeRectF QeGraphicsItem::sceneRect() { return mapRectToScene(rect_); }
QeRectF QeGraphicsItem::sceneBoundingRect() {
  return mapRectToScene(unite(childrenBoundingRect(), rect_));
}

void QeGraphicsItem::markChildrenRectDirtyUpwards() {
  for (QeGraphicsItem* p = parent_; p; p = p->parent_) {
    // An ancestor that is already dirty was reached by the marking that made it dirty, so the walk
    // stops there; ancestors being destroyed are left alone.
    if (p->state_ & (kChildrenRectDirty | kBeingDestroyed)) break;
    p->state_ |= kChildrenRectDirty;
  }
}

void QeGraphicsItem::markSceneTransformDirtyDownwards() {
  for (QeGraphicsItem* c : children_) {
    if (c->state_ & (kSceneTransformDirty | kBeingDestroyed)) continue;
    c->state_ |= kSceneTransformDirty;
    c->markSceneTransformDirtyDownwards();
  }
}

// --- repaint bookkeeping -------------------------------------------------------------------

void QeGraphicsItem::queueIndexUpdate() {
  // kIndexQueued makes the scene hear of this item only once until the flag is cleared; scene_
  // must be non-null, which both callers check.
  if (state_ & kIndexQueued) return;
  state_ |= kIndexQueued;
  scene_->markItemDirty(this, sceneRect());
}

void QeGraphicsItem::prepareGeometryChange() {
  // Invalidates the old scene area once, before the geometry moves, so the area the item leaves is
  // repainted.
  if (!scene_ || (state_ & kOldAreaInvalidated)) return;
  state_ |= kOldAreaInvalidated;
  queueIndexUpdate();
  scene_->update(sceneRect());
}

void QeGraphicsItem::update(const QeRectF& r) {
  if (!scene_) return;
  // An empty rect means the whole item; any other r is in item coordinates.
  if (isEmptyArea(r)) {
    state_ |= kRepaintQueued;
    queueIndexUpdate();
    scene_->update(sceneRect());
  } else {
    scene_->update(mapRectToScene(r));
  }
}

// --- stacking, tree and state --------------------------------------------------------------

void QeGraphicsItem::setZValue(double z) {
  if (z == zValue_) return;
  double old = zValue_;
  zValue_ = z;
  // Only the parent's sort flag is set; ensureChildrenSorted reorders the children later.
  if (parent_) parent_->state_ |= kNeedsSort;
  itemChanged(kZValueChange, QeVariant(z), QeVariant(old));
  update();
}

void QeGraphicsItem::setOpacity(double o) {
  if (o == opacity_) return;
  opacity_ = o;
  update();
}

void QeGraphicsItem::setVisible(bool v) {
  if (v == isVisible()) return;
  state_ = v ? (state_ | kVisible) : (state_ & ~kVisible);
  notifyListeners(QeItemChangeListener::kVisibility, QeVariant(v), QeVariant(!v));
  update();
}

void QeGraphicsItem::setEnabled(bool e) {
  if (e == isEnabled()) return;
  state_ = e ? (state_ | kEnabled) : (state_ & ~kEnabled);
  update();
  // Keeps an item event handler's enabled flag in step with the item.
  if (QeItemEventHandler* h = qeCast<QeItemEventHandler>(handler_))
    h->setHandlerFlag(QeItemEventHandler::kEnabled, e);
}

void QeGraphicsItem::setFlag(uint32_t bits, bool on) {
  uint32_t old = flags_;
  flags_ = on ? (flags_ | bits) : (flags_ & ~bits);
  itemChanged(kFlagsChange, QeVariant(flags_), QeVariant(old));
}

void QeGraphicsItem::setAcceptedMouseButtons(uint32_t buttons, bool on) {
  // Button bits are shifted into their slot in state_ and masked, so they cannot touch other
  // flags.
  uint32_t bits = (buttons << kMouseButtonShift) & kMouseButtonMask;
  state_ = on ? (state_ | bits) : (state_ & ~bits);
}

void QeGraphicsItem::setAcceptsDrops(bool on) {
  state_ = on ? (state_ | kAcceptsDrops) : (state_ & ~kAcceptsDrops);
}

void QeGraphicsItem::setParentItem(QeGraphicsItem* p) {
  if (p == parent_ || p == this) return;
  // A new parent inside our own subtree would make a cycle.
  for (QeGraphicsItem* a = p; a; a = a->parent_)
    if (a == this) return;
  // The old scene area is invalidated while the item is still under its old parent.
  prepareGeometryChange();
  QeGraphicsItem* old = parent_;
  if (scene_ && !(state_ & kBeingDestroyed)) {
    // The scene's top-level list changes only when the item gains a parent while it had none, or
    // loses its parent.
    if (!old && p)
      scene_->removeTopLevelItem(this);
    else if (old && !p)
      scene_->addTopLevelItem(this);
  }
  if (old) old->removeChild(this);
  parent_ = p;
  if (p) {
    // Joining a parent in another scene moves the item into that scene.
    if (p->scene_ && p->scene_ != scene_) {
      p->scene_->addItem(this);
    } else if (!p->scene_ && scene_) {
      // Removed while it has no parent, so that the scene's removal (which detaches an item
      // from its parent) does not undo this move.
      parent_ = nullptr;
      scene_->removeItem(this);
      parent_ = p;
    }
    p->addChild(this);
  }
  // Cached depths of this subtree no longer hold.
  invalidateDepth();
  itemChanged(kParentChange, QeVariant(static_cast<QeRttiObject*>(p)),
              QeVariant(static_cast<QeRttiObject*>(old)));
  update();
}

void QeGraphicsItem::addChild(QeGraphicsItem* c) {
  // The new child's index is one past that of the last entry; kNeedsSort makes the next
  // ensureChildrenSorted renumber all children.
  c->siblingIndex_ = children_.isEmpty() ? 0 : children_.last()->siblingIndex_ + 1;
  children_.append(c);
  itemChange(kChildAdded, QeVariant(static_cast<QeRttiObject*>(c)));
  itemChanged(kChildAdded, QeVariant(static_cast<QeRttiObject*>(c)), QeVariant(0));
  if (!(state_ & kBeingDestroyed)) {
    state_ |= kChildrenRectDirty;
    markChildrenRectDirtyUpwards();
  }
  c->state_ |= kSceneTransformDirty;
  c->markSceneTransformDirtyDownwards();
  state_ |= kNeedsSort;
}

void QeGraphicsItem::removeChild(QeGraphicsItem* c) {
  c->siblingIndex_ = -1;
  children_.removeOne(c);
  itemChange(kChildRemoved, QeVariant(static_cast<QeRttiObject*>(c)));
  itemChanged(kChildRemoved, QeVariant(static_cast<QeRttiObject*>(c)), QeVariant(0));
  if (!(state_ & kBeingDestroyed)) {
    state_ |= kChildrenRectDirty;
    markChildrenRectDirtyUpwards();
  }
  c->state_ |= kSceneTransformDirty;
  c->markSceneTransformDirtyDownwards();
}

void QeGraphicsItem::invalidateDepth() {
  depth_ = -1;
  for (QeGraphicsItem* c : children_)
    if (c->depth_ != -1) c->invalidateDepth();
}

int32_t QeGraphicsItem::depth() {
  // Computed on demand from the parent's depth; a root has depth 0 and its child has depth 1.
  if (depth_ == -1) depth_ = parent_ ? parent_->depth() + 1 : 0;
  return depth_;
}

bool QeGraphicsItem::isAncestorOf(QeGraphicsItem* other) {
  // A descendant must be deeper, so items of equal or smaller depth are rejected before walking
  // up.
  if (!other || other == this || other->depth() <= depth()) return false;
  for (QeGraphicsItem* p = other->parent_; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

QeGraphicsItem* QeGraphicsItem::commonAncestorItem(QeGraphicsItem* other) {
  if (!other) return nullptr;
  if (other == this) return this;
  QeGraphicsItem* a = this;
  QeGraphicsItem* b = other;
  while (a && b && a->depth() > b->depth()) a = a->parent_;
  while (a && b && b->depth() > a->depth()) b = b->parent_;
  while (a && b && a != b) {
    a = a->parent_;
    b = b->parent_;
  }
  return a == b ? a : nullptr;
}

QeGraphicsItem* QeGraphicsItem::topLevelItem() {
  QeGraphicsItem* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool QeGraphicsItem::isVisibleTo(const QeGraphicsItem* other) const {
  if (!isVisible()) return false;
  if (this == other) return true;
  if (parent_) return parent_->isVisibleTo(other);
  // At the root, the item counts as visible only when other is null; an other outside the ancestor
  // chain gives false.
  return other == nullptr;
}

void QeGraphicsItem::ensureChildrenSorted() {
  if (!(state_ & kNeedsSort)) return;
  state_ &= ~kNeedsSort;
  // First renumbers the children 0 to n-1 in their current index order, then orders them by z,
  // with the index breaking near-ties.
  std::stable_sort(children_.begin(), children_.end(),
                   [](QeGraphicsItem* a, QeGraphicsItem* b) {
                     return a->siblingIndex_ < b->siblingIndex_;
                   });
  for (int i = 0; i < children_.size(); ++i) children_[i]->siblingIndex_ = i;
  std::stable_sort(children_.begin(), children_.end(),
                   [](QeGraphicsItem* a, QeGraphicsItem* b) {
                     // Z values count as equal within a tolerance scaled by the smaller magnitude;
                     // for example, with a z of 0 the tolerance is 0, so only exact equality ties.
                     double tol = kQeFuzz * std::min(std::fabs(a->zValue_), std::fabs(b->zValue_));
                     if (std::fabs(a->zValue_ - b->zValue_) <= tol)
                       return a->siblingIndex_ < b->siblingIndex_;
                     return a->zValue_ < b->zValue_;
                   });
}

// --- focus ----------------------------------------------------------------------------------

void QeGraphicsItem::setFocus() {
  if (scene_) scene_->setFocusItem(this, 7);
}

bool QeGraphicsItem::hasFocus() const {
  if (!scene_ || !scene_->hasFocusBit()) return false;
  QeGraphicsItem* f = scene_->roleItem(1);
  // Focus on this item's proxy also counts as focus on this item.
  return f && (f == this || f == focusProxy_);
}

void QeGraphicsItem::setFocusProxy(QeGraphicsItem* p) {
  if (p == focusProxy_ || p == this) return;
  if (p) {
    if (p->scene_ != scene_) return;
    // Walks the proxy chain from p and refuses a p that leads back here, since that would form a
    // loop.
    for (QeGraphicsItem* q = p; q; q = q->focusProxy_)
      if (q == this) return;
  }
  // The old proxy forgets our slot and the new proxy records it, so its destructor can null
  // focusProxy_.
  if (focusProxy_) focusProxy_->focusProxyRefs_.removeOne(&focusProxy_);
  focusProxy_ = p;
  if (p) p->focusProxyRefs_.append(&focusProxy_);
}

void QeGraphicsItem::ungrabMouse() {
  if (scene_) scene_->ungrabMouse(this);
}

// --- others -------------------------------------------------------------------------------

void QeGraphicsItem::setEventHandler(QeEventHandler* h) {
  if (h == handler_) return;
  // The item owns its handler: replacing it deletes the old one, and the destructor deletes the
  // current one.
  delete handler_;
  handler_ = h;
  if (QeItemEventHandler* ih = qeCast<QeItemEventHandler>(h))
    ih->setHandlerFlag(QeItemEventHandler::kEnabled, isEnabled());
}

void QeGraphicsItem::setClipRegion(const QeRegion* region) {
  // Stores its own copy; the caller keeps its region, and null clears the clip.
  QeRegion* copy = region ? new QeRegion(*region) : nullptr;
  delete clipRegion_;
  clipRegion_ = copy;
}

void QeGraphicsItem::sendEvent(QeEvent* event) {
  if (scene_) scene_->sendEvent(this, event);
}

void QeGraphicsItem::attachAnimation(QeItemAnimationLink* a) {
  // Null animations and animations already attached are ignored.
  if (!a || animations_.contains(a)) return;
  a->attachTo(this);
  animations_.append(a);
}

void QeGraphicsItem::detachAnimation(QeItemAnimationLink* a) {
  if (!animations_.removeOne(a)) return;
  a->detachFrom(this);
}

QeAnchors* QeGraphicsItem::anchors() {
  if (!anchors_) anchors_ = new QeAnchors(this);
  return anchors_;
}

void QeGraphicsItem::dropAnchors() {
  // Cleared before the delete, so anchors_ never points at an object that is being destroyed.
  QeAnchors* a = anchors_;
  anchors_ = nullptr;
  delete a;
}

void QeGraphicsItem::addChangeListener(QeItemChangeListener* l) {
  // The listener's attach updates both sides of the link and calls its attached hook.
  if (l) l->attach(this);
}

void QeGraphicsItem::removeChangeListener(QeItemChangeListener* l) {
  if (l) l->detach(this);
}

void QeGraphicsItem::notifyListeners(uint32_t bit, const QeVariant& newValue,
                                     const QeVariant& oldValue) {
  // Listeners may detach (themselves or others) during the walk. Walking the live list by index
  // would skip the listener after one that detaches, so walk a snapshot and pass over listeners
  // that are no longer attached.
  const QeVector<QeItemChangeListener*> snapshot = changeListeners_;
  for (QeItemChangeListener* l : snapshot) {
    if (!changeListeners_.contains(l)) continue;
    if (l->changeMask() & bit) l->itemChanged(bit, this, newValue, oldValue);
  }
}
