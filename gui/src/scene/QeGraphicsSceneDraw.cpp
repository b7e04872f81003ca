// The scene's repaint bookkeeping and its draw pass.
#include <algorithm>
#include <cmath>

#include "qegui/QeGraphicsItem.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsSceneIndex.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QePaintEngine.h"
#include "qegui/QePainter.h"
#include "qegui/QeRegion.h"

namespace {

// Two rectangles meet when their intersection is not null.
bool meets(const QeRectF& a, const QeRectF& b) { return !a.intersected(b).isNull(); }

void clipToItem(QeGraphicsItem* item, QePainter* painter) {
  // Narrows the painter's current clip to the item's clip region when it has one, otherwise to its
  // bounding rectangle as toAlignedRect gives it.
  if (const QeRegion* region = item->clipRegion())
    painter->setClipRegion(*region, QePaintEngine::IntersectClip);
  else
    painter->setClipRect(item->boundingRect().toAlignedRect(), QePaintEngine::IntersectClip);
}

}  // namespace

// --- update region ---------------------------------------------------------------------------

void QeGraphicsScene::startUpdateTimer() {
  // The timer is started only when idle, so a burst of updates is flushed together when the
  // interval ends instead of being pushed back.
  if (!updateTimer_.isActive()) updateTimer_.start(kUpdateIntervalMs);
}

void QeGraphicsScene::update(const QeRectF& rect) {
  // Rectangles without positive width and height are dropped, NaN included. Every rectangle is
  // also dropped while a full update is pending. A rectangle covering the whole scene rectangle
  // turns into a full update.
  if (!(rect.width > 0) || !(rect.height > 0) || (flags_ & kFullUpdate)) return;
  if (rect.contains(sceneRect()))
    flags_ |= kFullUpdate;
  else
    updateRegion_.append(rect);
  startUpdateTimer();
}

void QeGraphicsScene::markItemDirty(QeGraphicsItem* item, const QeRectF&) {
  if (!item) return;
  // The same item may be queued again; flushUpdates clears its queue bits and empties the list.
  dirtyItems_.append(item);
  startUpdateTimer();
}

void QeGraphicsScene::flushUpdates() {
  // A pending full update goes out as a single sceneRect entry.
  if (flags_ & kFullUpdate) updateRegion_.append(sceneRect());
  flags_ &= ~kFullUpdate;
  updateTimer_.stop();
  const QeVector<QeGraphicsItem*> dirty = dirtyItems_;
  dirtyItems_.clear();
  for (QeGraphicsItem* item : dirty)
    item->clearStateBits(QeGraphicsItem::kIndexQueued | QeGraphicsItem::kOldAreaInvalidated |
                         QeGraphicsItem::kRepaintQueued);
  // Dirty items are settled even when no rectangle is queued; views are told only when there is
  // one.
  if (updateRegion_.isEmpty()) return;
  const QeVector<QeRectF> region = updateRegion_;
  updateRegion_.clear();
  const QeVector<QeGraphicsView*> views = views_;
  // A view removed while another one repaints is skipped by the contains check.
  for (QeGraphicsView* v : views)
    if (views_.contains(v)) v->repaintSceneRects(region);
}

QeRectF QeGraphicsScene::sceneRect() {
  // Once setSceneRect is called, the explicit rectangle wins. Until then the scene rectangle is
  // the union of the top-level items' scene bounding rectangles, computed on each call.
  return (flags_ & kExplicitRect) ? explicitRect_ : itemsBounds();
}

void QeGraphicsScene::setSceneRect(const QeRectF& rect) {
  explicitRect_ = rect;
  flags_ |= kExplicitRect;
}

QeRectF QeGraphicsScene::itemsBounds() {
  QeRectF bounds;
  for (QeGraphicsItem* item : topLevel_) bounds = bounds.united(item->sceneBoundingRect());
  return bounds;
}

// --- drawing ---------------------------------------------------------------------------------

void QeGraphicsScene::drawItems(QePainter* painter, const QeTransform* viewTransform,
                                const QeRectF& exposed) {
  if (!painter) return;
  // Top-level items come bottom first, so later trees paint over earlier ones.
  const QeVector<QeGraphicsItem*> tops =
      index_->topLevelCandidates(exposed, QeGraphicsSceneIndex::Ascending);
  if (tops.isEmpty()) return;
  painter->save();
  for (QeGraphicsItem* item : tops)
    drawSubtree(item, painter, viewTransform, exposed, 1.0, item->isEnabled());
  painter->restore();
}

void QeGraphicsScene::drawSubtree(QeGraphicsItem* item, QePainter* painter,
                                  const QeTransform* viewTransform, const QeRectF& exposed,
                                  double opacity, bool enabled) {
  // A hidden item hides its whole subtree.
  if (!item || !item->isVisible()) return;
  QeTransform t = item->sceneTransform();
  if (viewTransform) t = t * *viewTransform;
  const bool drawsSelf =
      !item->testFlag(QeGraphicsItem::kNoContents) && meets(item->sceneRect(), exposed);
  if (!drawsSelf && item->children().isEmpty()) return;
  // Opacity multiplies down the tree, so 0.5 over 0.4 draws at 0.2. A subtree whose combined
  // opacity is within kQeFuzz of zero is skipped.
  const double o = item->opacity() * opacity;
  if (std::fabs(o) <= kQeFuzz) return;
  drawItem(item, painter, t, viewTransform, exposed, o, enabled && item->isEnabled(), drawsSelf);
}

void QeGraphicsScene::drawItem(QeGraphicsItem* item, QePainter* painter, const QeTransform& t,
                               const QeTransform* viewTransform, const QeRectF& exposed,
                               double opacity, bool enabled, bool drawsSelf) {
  painterInUse_ = painter;
  bool saved = false;
  if (drawsSelf) {
    painter->setTransform(t);
    if (item->testFlag(QeGraphicsItem::kClipsSelf)) {
      painter->save();
      saved = true;
      clipToItem(item, painter);
    }
    // Opacity within kQeFuzz of 1 counts as opaque. An opaque, enabled item paints straight onto
    // the painter. Otherwise it paints into a layer the size of its rounded rect with that rect's
    // corner moved to the origin, and the layer is drawn back at that corner. Example: rect (10,
    // 5, 20.4, 3.6) gives a 20 x 4 layer painted under a (-10, -5) translation.
    const bool opaque = std::fabs(opacity - 1.0) <= std::min(std::fabs(opacity), 1.0) * kQeFuzz;
    if (opaque && enabled) {
      item->paint(painter, nullptr);
    } else {
      const QeRectF r = item->rect();
      const int w = qeRound(r.width), h = qeRound(r.height);
      // An item without a whole pixel of area has nothing to put into a layer.
      if (w > 0 && h > 0) {
        QeLayerImage layer(w, h);
        {
          QePainter layerPainter(&layer);
          layerPainter.setTransform(QeTransform::makeTranslation(-r.x, -r.y));
          item->paint(&layerPainter, nullptr);
        }
        layer.setOpacity(opacity);
        layer.setEnabled(enabled);
        painter->setTransform(QeTransform::makeTranslation(r.x, r.y) * t);
        painter->drawLayer(layer);
        painter->setTransform(t);
      }
    }
  }
  if (!item->children().isEmpty()) {
    // With either flag set, the children are drawn only where the item's own scene rectangle meets
    // the exposed area.
    const bool bounded =
        item->testFlag(QeGraphicsItem::kChildrenInside | QeGraphicsItem::kClipsChildren);
    if (!bounded || meets(item->sceneRect(), exposed)) {
      item->ensureChildrenSorted();
      // A clip for the children reuses the saved state. Otherwise a clip set for the item itself
      // is dropped first, so it does not cut the children.
      if (item->testFlag(QeGraphicsItem::kClipsChildren)) {
        if (!saved) {
          painter->save();
          saved = true;
        }
        painter->setTransform(t);
        clipToItem(item, painter);
      } else {
        if (saved) {
          painter->restore();
          saved = false;
        }
        painter->setTransform(t);
      }
      const QeVector<QeGraphicsItem*> children = item->children();
      // Children get this item's combined opacity and enabled state.
      for (QeGraphicsItem* child : children)
        drawSubtree(child, painter, viewTransform, exposed, opacity, enabled);
    }
  }
  if (saved) painter->restore();
  painterInUse_ = nullptr;
}
