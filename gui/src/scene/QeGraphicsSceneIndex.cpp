/*
 * Answers the scene's item queries by walking every item tree from the top-level items. A point or
 * rectangle is held in an intersector, and visit collects matching items, children last to first,
 * each kept item placed after its descendants. collect reverses the result for bottom-first order.
 * The linear index only keeps a flat list of the items added to it. Its candidate queries ignore
 * the rectangle and return that whole list sorted by stacking.
 */
#include "qegui/QeGraphicsSceneIndex.h"

#include <algorithm>

#include "qegui/QeGraphicsItem.h"
#include "qegui/QeGraphicsScene.h"

QE_REGISTER_ABSTRACT_CLASS(QeGraphicsSceneIndex, QeRttiObject, 'GSIX')
QE_REGISTER_CLASS_IMPL(QeGraphicsSceneLinearIndex, QeGraphicsSceneIndex, 'SLIX',
                       []() -> QeRttiObject* { return new QeGraphicsSceneLinearIndex(); })

namespace {

bool meets(const QeRectF& a, const QeRectF& b) { return !a.intersected(b).isNull(); }

// Keeps an item whose scene rectangle meets the 1 x 1 rectangle at the point and whose own
// rectangle holds the point (edges included).
class PointIntersector : public QeGraphicsSceneIndex::Intersector {
 public:
  // Each index has one instance, which holds the current query's point, set by itemsAtPoint before
  // the walk; mode and transform play no part. Example: with sceneOffset (1, 1), the point (3, 4)
  // is tested at (2, 3) in the item's rect.
  QePointF point;
  bool intersects(QeGraphicsItem* item, int, const QeTransform&) const override {
    if (!meets(item->sceneRect(), QeRectF(point.x, point.y, 1, 1))) return false;
    return item->rect().contains(point - item->sceneOffset());
  }
};

// Keeps an item whose scene rectangle meets the query rectangle (every mode).
class RectIntersector : public QeGraphicsSceneIndex::Intersector {
 public:
  QeRectF rect;
  bool intersects(QeGraphicsItem* item, int, const QeTransform&) const override {
    return meets(item->sceneRect(), rect);
  }
};

void visit(QeGraphicsItem* item, const QeGraphicsSceneIndex::Intersector& keep, int mode,
           const QeTransform& transform, QeVector<QeGraphicsItem*>& out) {
  // A hidden item is pruned with its subtree. An item that does not match is still searched below
  // unless it has no children or clips them.
  if (!item->isVisible()) return;
  const bool kept = keep.intersects(item, mode, transform);
  if (!kept && (item->children().isEmpty() || item->testFlag(QeGraphicsItem::kClipsChildren)))
    return;
  item->ensureChildrenSorted();
  const QeVector<QeGraphicsItem*> children = item->children();
  for (int i = children.size() - 1; i >= 0; --i) visit(children.at(i), keep, mode, transform, out);
  if (kept) out.append(item);
}

}  // namespace

QeGraphicsSceneIndex::QeGraphicsSceneIndex(QeGraphicsScene* scene)
    : scene_(scene), pointIntersector_(new PointIntersector()),
      rectIntersector_(new RectIntersector()) {}

QeGraphicsSceneIndex::~QeGraphicsSceneIndex() {
  delete pointIntersector_;
  delete rectIntersector_;
}

QeVector<QeGraphicsItem*> QeGraphicsSceneIndex::collect(const Intersector& keep, int mode,
                                                        int order, const QeTransform& transform) {
  QeVector<QeGraphicsItem*> out;
  // topLevelCandidates gives the top-level items topmost first, whatever the rectangle.
  const QeVector<QeGraphicsItem*> tops = topLevelCandidates(QeRectF(), Descending);
  for (QeGraphicsItem* top : tops) visit(top, keep, mode, transform, out);
  // Reversing turns topmost first into bottom first.
  if (order == Ascending) std::reverse(out.begin(), out.end());
  return out;
}

QeVector<QeGraphicsItem*> QeGraphicsSceneIndex::itemsInRect(const QeRectF& rect, int mode,
                                                            int order, const QeTransform& t) {
  // The shared intersector is updated in place before each walk.
  static_cast<RectIntersector*>(rectIntersector_)->rect = rect;
  return collect(*rectIntersector_, mode, order, t);
}

QeVector<QeGraphicsItem*> QeGraphicsSceneIndex::itemsAtPoint(const QePointF& point, int mode,
                                                             int order, const QeTransform& t) {
  static_cast<PointIntersector*>(pointIntersector_)->point = point;
  return collect(*pointIntersector_, mode, order, t);
}

QeVector<QeGraphicsItem*> QeGraphicsSceneIndex::candidatesAtPoint(const QePointF& point,
                                                                  int order) {
  return candidatesInRect(QeRectF(point.x, point.y, 1, 1), order);
}

// Without a scene the list is empty; the rectangle plays no part.
QeVector<QeGraphicsItem*> QeGraphicsSceneIndex::topLevelCandidates(const QeRectF&, int order) {
  if (!scene_) return QeVector<QeGraphicsItem*>();
  QeVector<QeGraphicsItem*> tops = scene_->topLevelItems();
  if (order == Ascending) std::reverse(tops.begin(), tops.end());
  return tops;
}

void QeGraphicsSceneIndex::clear() {
  // Removes each item the index holds; in this class deleteItem does the same as removeItem.
  const QeVector<QeGraphicsItem*> all = allItems(Descending);
  for (QeGraphicsItem* item : all) removeItem(item);
}

void QeGraphicsSceneIndex::deleteItem(QeGraphicsItem* item) { removeItem(item); }

QeVector<QeGraphicsItem*> QeGraphicsSceneLinearIndex::allItems(int order) {
  // A freshly sorted copy is made on every call, and candidatesInRect returns that full list for
  // any rectangle.
  QeVector<QeGraphicsItem*> copy = items_;
  QeGraphicsScene::sortByStacking(copy, order);
  return copy;
}

QeVector<QeGraphicsItem*> QeGraphicsSceneLinearIndex::candidatesInRect(const QeRectF&, int order) {
  return allItems(order);
}

void QeGraphicsSceneLinearIndex::addItem(QeGraphicsItem* item) {
  if (item) items_.append(item);
}

void QeGraphicsSceneLinearIndex::removeItem(QeGraphicsItem* item) {
  // Removes every copy of the item.
  while (items_.removeOne(item)) {
  }
}
