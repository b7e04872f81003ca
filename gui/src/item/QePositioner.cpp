/*
 * Keeps child items stacked one after another, in a row along x or a column along y, and sizes the
 * positioner to fit them. Child changes reach relayout either through ChildWatcher callbacks
 * (geometry, visibility, destruction) or through itemChange (child added or removed). relayout
 * rebuilds the positioned_ records in sibling order, marks which children take part, then calls
 * the subclass's layOutChildren and applies the content size it returns. The positioning_ flag
 * turns away any relayout started while one is already running.
 */
#include "qegui/QePositioner.h"

#include <algorithm>

#include "qegui/QeAnchors.h"
#include "qegui/QeDebug.h"

QE_REGISTER_CLASS(QeBasePositioner, QeGraphicsItem, 'GBPR')
QE_REGISTER_CLASS(QeRowPositioner, QeBasePositioner, 'GRPR')
QE_REGISTER_CLASS(QeColumnPositioner, QeBasePositioner, 'GCPR')

QeBasePositioner::QeBasePositioner(QeGraphicsItem* parent, QeItemScene* scene)
    : QeGraphicsItem(parent, scene), watcher_(this) {
  setFlag(kNoContents, true);
}

// The watcher (a member) leaves every child before the item's own destructor deletes them.
QeBasePositioner::~QeBasePositioner() = default;

void QeBasePositioner::ChildWatcher::itemChanged(uint32_t bit, QeGraphicsItem* item,
                                                 const QeVariant& newValue,
                                                 const QeVariant& oldValue) {
  // Each handled change ends in relayout; any other bit is ignored.
  switch (bit) {
    case kGeometry:
      owner_->childGeometryChanged(item, newValue.toRectF(), oldValue.toRectF());
      break;
    case kVisibility:
      owner_->childVisibilityChanged(item);
      break;
    case kDestroyed:
      owner_->childDestroyed(item);
      break;
    default:
      break;
  }
}

void QeBasePositioner::childGeometryChanged(QeGraphicsItem*, const QeRectF&, const QeRectF&) {
  relayout();
}
void QeBasePositioner::childVisibilityChanged(QeGraphicsItem*) { relayout(); }
void QeBasePositioner::childDestroyed(QeGraphicsItem*) { relayout(); }

void QeBasePositioner::setSpacing(double spacing) {
  spacing_ = spacing;
  relayout();
}

void QeBasePositioner::relayout() {
  // Re-entry, such as a watcher callback caused by moving a child below, returns at once.
  if (positioning_) return;
  positioning_ = true;
  // Sibling order is the order the children were added, whatever their stacking.
  std::vector<QeGraphicsItem*> kids(children().begin(), children().end());
  std::stable_sort(kids.begin(), kids.end(), [](QeGraphicsItem* a, QeGraphicsItem* b) {
    return a->siblingIndex() < b->siblingIndex();
  });
  // The old records only tell which children the watcher already follows, so each new child is
  // attached once.
  QeVector<Record> previous = positioned_;
  positioned_.clear();
  for (QeGraphicsItem* child : kids) {
    if (!child) continue;
    bool seen = false;
    for (const Record& r : previous) seen = seen || r.item == child;
    if (!seen) watcher_.attach(child);
    Record rec;
    rec.item = child;
    // A child in its destructor can no longer be moved; it leaves through the child-removed change.
    QeRectF r = child->rect();
    // Hidden, zero-width, zero-height or dying children keep a record but are skipped by
    // layOutChildren.
    rec.laidOut = child->isVisible() && r.width != 0 && r.height != 0 &&
                  !(child->state() & kBeingDestroyed);
    positioned_.append(rec);
  }
  QeSizeF content(0, 0);
  layOutChildren(&content);
  contentWidth_ = content.width;
  contentHeight_ = content.height;
  positioning_ = false;
  setHeight(contentHeight_);
  // The content size from layOutChildren becomes the positioner's own size.
  setWidth(contentWidth_);
}

QeVariant QeBasePositioner::itemChange(int code, const QeVariant& value) {
  if (code == kChildAdded) {
    if (qeCast<QeGraphicsItem>(value.getObject())) relayout();
  } else if (code == kChildRemoved) {
    QeGraphicsItem* child = qeCast<QeGraphicsItem>(value.getObject());
    if (child) {
      // Only the first record for the child is dropped; the watcher is detached here and never in
      // relayout.
      for (int i = 0; i < positioned_.size(); ++i) {
        if (positioned_[i].item != child) continue;
        positioned_.removeAt(i);
        break;
      }
      watcher_.detach(child);
      relayout();
    }
  }
  return QeGraphicsItem::itemChange(code, value);
}

void QeBasePositioner::checkAnchors(int lineMask, const char* message) {
  for (const Record& r : positioned_) {
    if (!r.item || !r.item->hasAnchors()) continue;
    QeAnchors* a = r.item->anchors();
    // anchorConflict_ is only ever set here, so once a conflict is found, every later call logs
    // the message.
    if ((a->usedLines() & lineMask) || a->fill() || a->centerIn()) anchorConflict_ = true;
  }
  if (anchorConflict_) QeDebug() << objectName() << message;
}

QeRowPositioner::QeRowPositioner(QeGraphicsItem* parent, QeItemScene* scene)
    : QeBasePositioner(parent, scene) {
  orientation_ = 1;
}

void QeRowPositioner::layOutChildren(QeSizeF* content) {
  double x = 0;
  for (const Record& r : positioned()) {
    if (!r.laidOut) continue;
    // setX is called only when the position differs. Example: widths 10 and 20 with spacing 5 put
    // the children at x 0 and 15, and the row is 35 wide.
    if (r.item->pos().x != x) r.item->setX(x);
    QeRectF g = r.item->rect();
    content->height = std::max(content->height, g.height);
    x += g.width + spacing();
  }
  // With nothing laid out this is -spacing; the row reports it as it stands.
  content->width = x - spacing();
}

void QeRowPositioner::checkChildAnchors() {
  checkAnchors(QeAnchorLine::kHorizontalMask,
               "Cannot specify left, right, horizontalCenter, fill or centerIn anchors for items "
               "inside Row");
}

QeColumnPositioner::QeColumnPositioner(QeGraphicsItem* parent, QeItemScene* scene)
    : QeBasePositioner(parent, scene) {
  orientation_ = 2;
}

void QeColumnPositioner::layOutChildren(QeSizeF* content) {
  double y = 0;
  for (const Record& r : positioned()) {
    if (!r.laidOut) continue;
    // Same scheme as the row along y: heights 10 and 20 with spacing 5 give y 0 and 15 and a
    // content height of 35.
    if (r.item->pos().y != y) r.item->setY(y);
    QeRectF g = r.item->rect();
    content->width = std::max(content->width, g.width);
    y += g.height + spacing();
  }
  content->height = y - spacing();
}

void QeColumnPositioner::checkChildAnchors() {
  checkAnchors(QeAnchorLine::kVerticalMask,
               "Cannot specify top, bottom, verticalCenter, fill or centerIn anchors for items "
               "inside Column");
}
