/*
 * Keeps an item's position and size tied to lines (edges, centres, baseline) of its parent or its
 * siblings, or makes the item fill or centre in one of them. Setters validate each request, count
 * references to every target item and watch it for geometry, position and destruction changes. The
 * item itself is watched for its whole life from the constructor. itemChanged() then reruns the
 * fill, centre and per-axis layouts, which compute positions in the parent's frame. Each layout
 * step tracks its nesting depth and warns of a likely anchor loop instead of running a third level
 * deep.
 */
#include "qegui/QeAnchors.h"

#include <cmath>

#include "qegui/QeDebug.h"
#include "qegui/QeGraphicsItem.h"

namespace {

enum : int {
  kLeft = QeAnchorLine::kLeft,
  kRight = QeAnchorLine::kRight,
  kTop = QeAnchorLine::kTop,
  kBottom = QeAnchorLine::kBottom,
  kHCenter = QeAnchorLine::kHorizontalCenter,
  kVCenter = QeAnchorLine::kVerticalCenter,
  kBaseline = QeAnchorLine::kBaseline,
};

// Margin slots.
enum : int { kLeftM, kRightM, kTopM, kBottomM, kVCenterOff, kHCenterOff, kBaselineOff, kCommon };

// Maps one anchor line bit to its slot in lines_, and kBitAt is the reverse table. The slot order
// matches the margin slots, so lines_[5] and margins_[kHCenterOff] both belong to the horizontal
// centre.
int indexOf(int bit) {
  switch (bit) {
    case kLeft: return 0;
    case kRight: return 1;
    case kTop: return 2;
    case kBottom: return 3;
    case kVCenter: return 4;
    case kHCenter: return 5;
    case kBaseline: return 6;
    default: return -1;
  }
}

const int kBitAt[7] = {kLeft, kRight, kTop, kBottom, kVCenter, kHCenter, kBaseline};

// Half of a length, rounded up when its whole part is odd, so centred items land on whole units.
double half(double w) {
  long long whole = static_cast<long long>(w);
  // Example: 7 has an odd whole part and gives 4, 6 gives 3, and 7.5 gives 4.25.
  return (whole & 1) ? (w + 1) * 0.5 : w * 0.5;
}

// Gives a line's position in the item's own frame: left and top are 0, right and bottom are the
// size, and the centres are half of it.
double ownLine(const QeGraphicsItem* t, int bit) {
  QeRectF r = t->rect();
  switch (bit) {
    case kRight: return r.width;
    case kHCenter: return half(r.width);
    case kBottom: return r.height;
    case kVCenter: return half(r.height);
    case kBaseline: return t->baselineOffset();
    default: return 0;
  }
}

// Gives a sibling's line in the shared parent's frame, by adding the sibling's position to the
// line's own-frame position.
double parentFrameLine(const QeGraphicsItem* t, int bit) {
  if (bit & QeAnchorLine::kHorizontalMask) return t->pos().x + ownLine(t, bit);
  if (bit & QeAnchorLine::kVerticalMask) return t->pos().y + ownLine(t, bit);
  return 0;
}

bool fuzzySame(double a, double b) {
  // The tolerance is relative to the smaller magnitude, so when either value is 0 only exact
  // equality counts.
  return std::fabs(a - b) <= 1e-12 * std::fmin(std::fabs(a), std::fabs(b));
}

// Keeps a step's nesting depth for the duration of one activation.
struct DepthGuard {
  // The >= 2 checks let two nested activations run; a third is refused.
  explicit DepthGuard(uint8_t& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
  uint8_t& depth;
};

}  // namespace

QeAnchors::QeAnchors(QeGraphicsItem* item) : item_(item) {
  // The item is attached here because addReference() never attaches it.
  setChangeMask(kGeometry | kDestroyed | kPosition, true);
  attach(item_);
}

QeAnchors::~QeAnchors() {
  // detach() calls detached(), which forgets the references as it goes.
  detachAll();
}

QeAnchorLine QeAnchors::line(int bit) const {
  int i = indexOf(bit);
  // An unknown bit yields an empty line.
  return i < 0 ? QeAnchorLine() : lines_[i];
}

void QeAnchors::warn(const char* message) const { QeDebug() << item_->objectName() << message; }

bool QeAnchors::isParentOrSibling(const QeGraphicsItem* target) const {
  QeGraphicsItem* p = item_->parentItem();
  return target && (target == p || target->parentItem() == p);
}

bool QeAnchors::linePosition(const QeAnchorLine& l, double* out) const {
  if (!l.item) return false;
  QeGraphicsItem* p = item_->parentItem();
  // The item's position is in its parent's frame, where the parent's own left and top are 0, so a
  // parent line is read in the parent's own frame.
  if (l.item == p) {
    *out = ownLine(l.item, l.line);
    return true;
  }
  if (l.item->parentItem() == p) {
    *out = parentFrameLine(l.item, l.line);
    return true;
  }
  // Any other item gives no position and leaves *out unchanged.
  return false;
}

bool QeAnchors::stretch(const QeAnchorLine& e1, double o1, const QeAnchorLine& e2, double o2,
                        int parentLine, double* out) const {
  QeGraphicsItem* p = item_->parentItem();
  if (!e1.item || !e2.item) return false;
  bool p1 = e1.item == p, p2 = e2.item == p;
  bool s1 = !p1 && e1.item->parentItem() == p, s2 = !p2 && e2.item->parentItem() == p;
  double a = 0, b = 0;
  linePosition(e1, &a);
  linePosition(e2, &b);
  // The result is the gap between the two offset lines. Example: left to the parent's left with
  // margin 10 and right to its right (at 200) with margin 10 gives (200 - 10) - (0 + 10) = 180.
  if ((p1 && p2) || (s1 && s2)) {
    *out = (b + o2) - (a + o1);
  } else if (p2 && s1) {
    *out = (b + o2) - (ownLine(p, parentLine) + a + o1);
  } else if (s2 && p1) {
    *out = (ownLine(p, parentLine) + b + o2) - (a + o1);
  } else {
    // A target that is neither parent nor sibling leaves the size unchanged.
    return false;
  }
  return true;
}

void QeAnchors::layOutHorizontal() {
  // Fill and centerIn set the whole position, so edge anchors are not applied while either of them
  // is set.
  if (fill_ || centerIn_) return;
  if (horizontalDepth_ >= 2) {
    warn("Possible anchor loop detected on horizontal anchor.");
    return;
  }
  DepthGuard guard(horizontalDepth_);
  double s = 0, at = 0;
  if (usedLines_ & kLeft) {
    if (usedLines_ & kRight) {
      // With both left and right set, the width stretches between them, then x comes from the left
      // line below.
      if (stretch(lines_[0], margins_[kLeftM], lines_[1], -margins_[kRightM], kLeft, &s))
        item_->setWidth(s);
    } else if (usedLines_ & kHCenter) {
      // Left to centre is half the width: for example, left at 0 and centre at 100 give s = 100
      // and a width of 200.
      if (stretch(lines_[0], margins_[kLeftM], lines_[5], margins_[kHCenterOff], kLeft, &s))
        item_->setWidth(s * 2);
    }
    if (linePosition(lines_[0], &at)) item_->setX(at + margins_[kLeftM]);
  } else if (usedLines_ & kRight) {
    if (usedLines_ & kHCenter) {
      if (stretch(lines_[5], margins_[kHCenterOff], lines_[1], -margins_[kRightM], kLeft, &s))
        item_->setWidth(s * 2);
    }
    // Right only: the item ends at the right line minus the margin; for example, right at 200,
    // width 50 and margin 10 give x = 140.
    if (linePosition(lines_[1], &at))
      item_->setX(at - item_->rect().width - margins_[kRightM]);
  } else if (usedLines_ & kHCenter) {
    // Centre only: for example, a centre at 100 and a width of 51 give half(51) = 26 and x = 74
    // before the offset.
    if (linePosition(lines_[5], &at))
      item_->setX(at - half(item_->rect().width) + margins_[kHCenterOff]);
  }
}

void QeAnchors::layOutVertical() {
  if (fill_ || centerIn_) return;
  if (verticalDepth_ >= 2) {
    warn("Possible anchor loop detected on vertical anchor.");
    return;
  }
  DepthGuard guard(verticalDepth_);
  double s = 0, at = 0;
  if (usedLines_ & kTop) {
    if (usedLines_ & kBottom) {
      if (stretch(lines_[2], margins_[kTopM], lines_[3], -margins_[kBottomM], kTop, &s))
        item_->setHeight(s);
    } else if (usedLines_ & kVCenter) {
      if (stretch(lines_[2], margins_[kTopM], lines_[4], margins_[kVCenterOff], kTop, &s))
        item_->setHeight(s * 2);
    }
    if (linePosition(lines_[2], &at)) item_->setY(at + margins_[kTopM]);
  } else if (usedLines_ & kBottom) {
    if (usedLines_ & kVCenter) {
      if (stretch(lines_[4], margins_[kVCenterOff], lines_[3], -margins_[kBottomM], kTop, &s))
        item_->setHeight(s * 2);
    }
    if (linePosition(lines_[3], &at))
      item_->setY(at - item_->rect().height - margins_[kBottomM]);
  } else if (usedLines_ & kVCenter) {
    if (linePosition(lines_[4], &at))
      item_->setY(at - half(item_->rect().height) + margins_[kVCenterOff]);
  } else if (usedLines_ & kBaseline) {
    // The item's own baseline offset is lined up with the target line.
    if (linePosition(lines_[6], &at))
      item_->setY(at - item_->baselineOffset() + margins_[kBaselineOff]);
  }
}

void QeAnchors::applyFill() {
  if (!fill_) return;
  if (fillDepth_ >= 2) {
    warn("Possible anchor loop detected on fill.");
    return;
  }
  DepthGuard guard(fillDepth_);
  QeGraphicsItem* target = fill_;
  QeGraphicsItem* p = item_->parentItem();
  // A parent target puts the item at the margins; a sibling target puts it at the sibling's
  // position plus the margins.
  if (target == p)
    item_->setPos(QePointF(margins_[kLeftM], margins_[kTopM]));
  else if (target->parentItem() == p)
    item_->setPos(QePointF(target->pos().x + margins_[kLeftM], target->pos().y + margins_[kTopM]));
  // The position change above may have re-entered and cleared the fill (a destroyed target).
  if (fill_ != target) return;
  QeRectF t = target->rect();
  QeRectF r = item_->rect();
  // The size is the target's minus the margins; for example, a 300 by 200 target with margins of
  // 10 gives 280 by 180.
  item_->setRect(QeRectF(r.x, r.y, t.width - margins_[kLeftM] - margins_[kRightM],
                         t.height - margins_[kTopM] - margins_[kBottomM]));
}

void QeAnchors::applyCenterIn() {
  // Fill wins over centerIn when both are set.
  if (!centerIn_ || fill_) return;
  if (centerDepth_ >= 2) {
    warn("Possible anchor loop detected on centerIn.");
    return;
  }
  DepthGuard guard(centerDepth_);
  QeGraphicsItem* c = centerIn_;
  QeGraphicsItem* p = item_->parentItem();
  QeRectF own = item_->rect(), cr = c->rect();
  if (c == p) {
    // Both centres go through half(), so the item's centre and the target's centre round the same
    // way.
    item_->setPos(QePointF(margins_[kHCenterOff] + half(cr.width) - half(own.width),
                           margins_[kVCenterOff] + half(cr.height) - half(own.height)));
  } else if (c->parentItem() == p) {
    item_->setPos(QePointF(margins_[kHCenterOff] + c->pos().x + half(cr.width) - half(own.width),
                           margins_[kVCenterOff] + c->pos().y + half(cr.height) - half(own.height)));
  }
}

void QeAnchors::setAnchor(int bit, const QeAnchorLine& target) {
  int idx = indexOf(bit);
  // Anchoring a line again to the same target does nothing.
  if (idx < 0 || lines_[idx] == target) return;
  bool horizontal = (bit & QeAnchorLine::kHorizontalMask) != 0;
  if (!target.item) {
    warn("Cannot anchor to a null item.");
    return;
  }
  if (horizontal && (target.line & QeAnchorLine::kVerticalMask)) {
    warn("Cannot anchor a horizontal edge to a vertical edge.");
    return;
  }
  if (!horizontal && (target.line & QeAnchorLine::kHorizontalMask)) {
    warn("Cannot anchor a vertical edge to a horizontal edge.");
    return;
  }
  if (!isParentOrSibling(target.item)) {
    warn("Cannot anchor to an item that isn't a parent or sibling.");
    return;
  }
  if (target.item == item_) {
    warn("Cannot anchor item to self.");
    return;
  }
  int used = usedLines_ | bit;
  // Each axis allows at most two of its three lines, and the baseline excludes the other vertical
  // lines; a request that breaks this is refused with a warning.
  if ((used & QeAnchorLine::kHorizontalMask) == QeAnchorLine::kHorizontalMask) {
    warn("Cannot specify left, right, and hcenter anchors.");
    return;
  }
  if ((used & (kTop | kBottom | kVCenter)) == (kTop | kBottom | kVCenter)) {
    warn("Cannot specify top, bottom, and vcenter anchors.");
    return;
  }
  if ((used & kBaseline) && (used & (kTop | kBottom | kVCenter))) {
    warn("Baseline anchor cannot be used in conjunction with top, bottom, or vcenter anchors.");
    return;
  }
  // The old reference is dropped before the new one is added, because dropping clears the line's
  // bit in usedLines_ and addReference() sets it again.
  if (lines_[idx].item) dropReference(lines_[idx].item, bit);
  lines_[idx] = target;
  addReference(target.item, bit);
  if (horizontal)
    layOutHorizontal();
  else
    layOutVertical();
}

void QeAnchors::setFill(QeGraphicsItem* target) {
  if (target == fill_) return;
  if (!target) {
    QeGraphicsItem* old = fill_;
    fill_ = nullptr;
    // Fill and centerIn use bit 0, so their references never change usedLines_.
    dropReference(old, 0);
    return;
  }
  if (!isParentOrSibling(target)) {
    warn("Cannot anchor to an item that isn't a parent or sibling.");
    return;
  }
  QeGraphicsItem* old = fill_;
  // fill_ is cleared before the old reference is dropped, so nothing reached from that drop still
  // sees the old target as the fill.
  fill_ = nullptr;
  if (old) dropReference(old, 0);
  fill_ = target;
  addReference(target, 0);
  applyFill();
}

void QeAnchors::setCenterIn(QeGraphicsItem* target) {
  if (target == centerIn_) return;
  if (!target) {
    QeGraphicsItem* old = centerIn_;
    centerIn_ = nullptr;
    dropReference(old, 0);
    return;
  }
  if (!isParentOrSibling(target)) {
    warn("Cannot anchor to an item that isn't a parent or sibling.");
    return;
  }
  QeGraphicsItem* old = centerIn_;
  centerIn_ = nullptr;
  if (old) dropReference(old, 0);
  centerIn_ = target;
  addReference(target, 0);
  applyCenterIn();
}

void QeAnchors::setMarginAt(int index, double v) {
  // Expects one of the margin slot indices.
  if (margins_[index] == v) return;
  margins_[index] = v;
  bool horizontal = index == kLeftM || index == kRightM || index == kHCenterOff;
  // A centre offset reruns only centerIn, and the other margins rerun only fill, when that mode is
  // set. Otherwise the margin goes to its axis layout, with the baseline offset counted as
  // vertical.
  if (index == kHCenterOff || index == kVCenterOff) {
    if (centerIn_) {
      applyCenterIn();
      return;
    }
  } else if (fill_) {
    applyFill();
    return;
  }
  if (horizontal)
    layOutHorizontal();
  else
    layOutVertical();
}

void QeAnchors::setLeftMargin(double v) { setMarginAt(kLeftM, v); }
void QeAnchors::setRightMargin(double v) { setMarginAt(kRightM, v); }
void QeAnchors::setTopMargin(double v) { setMarginAt(kTopM, v); }
void QeAnchors::setBottomMargin(double v) { setMarginAt(kBottomM, v); }
void QeAnchors::setHorizontalCenterOffset(double v) { setMarginAt(kHCenterOff, v); }
void QeAnchors::setVerticalCenterOffset(double v) { setMarginAt(kVCenterOff, v); }
void QeAnchors::setBaselineOffset(double v) { setMarginAt(kBaselineOff, v); }

void QeAnchors::setMargins(double v) {
  double old = margins_[kCommon];
  if (v == old) return;
  // Margins given a value of their own keep it; the rest follow the common margin.
  const int order[4] = {kRightM, kLeftM, kTopM, kBottomM};
  for (int i : order)
    if (margins_[i] == 0 || margins_[i] == old) setMarginAt(i, v);
  margins_[kCommon] = v;
}

void QeAnchors::addReference(QeGraphicsItem* target, int bit) {
  if (!target) return;
  usedLines_ |= bit;
  // Counts the anchors aimed at each target, so a target used by several lines is attached once
  // and detached only when its last anchor goes.
  int& count = references_[target];
  // The own item is watched for the anchors' whole life, outside the reference count.
  if (++count == 1 && target != item_) attach(target);
}

void QeAnchors::dropReference(QeGraphicsItem* target, int bit) {
  if (!target) return;
  // The bit is cleared even when the target has no recorded count.
  usedLines_ &= ~bit;
  const int* count = references_.lookup(target);
  if (!count) return;
  if (*count > 1) {
    references_.set(target, *count - 1);
    return;
  }
  references_.remove(target);
  if (target != item_) detach(target);
}

void QeAnchors::forget(QeGraphicsItem* target) {
  // Clears every slot aimed at the destroyed target and drops its count without detaching;
  // itemChanged() detaches it afterwards.
  if (fill_ == target) fill_ = nullptr;
  if (centerIn_ == target) centerIn_ = nullptr;
  for (int i = 0; i < 7; ++i) {
    if (lines_[i].item != target) continue;
    lines_[i] = QeAnchorLine();
    usedLines_ &= ~kBitAt[i];
  }
  references_.remove(target);
}

void QeAnchors::reapply(const QeRectF& now, const QeRectF& before) {
  // Fill and centre rerun on every change, and each axis only when its coordinate or size changed.
  applyFill();
  applyCenterIn();
  if (now.x != before.x || now.width != before.width) layOutHorizontal();
  if (now.y != before.y || now.height != before.height) layOutVertical();
}

void QeAnchors::itemChanged(uint32_t bit, QeGraphicsItem* item, const QeVariant& newValue,
                            const QeVariant& oldValue) {
  if (bit == kDestroyed) {
    forget(item);
    if (item != item_) detach(item);
    return;
  }
  if (bit == kGeometry) {
    QeRectF now = newValue.toRectF(), before = oldValue.toRectF();
    // A parent's move does not concern its children.
    if (item == item_->parentItem() && fuzzySame(now.width, before.width) &&
        fuzzySame(now.height, before.height))
      return;
    reapply(now, before);
    return;
  }
  if (bit == kPosition) {
    // A move of the parent does not shift its children within its frame, so it is ignored.
    if (item == item_->parentItem()) return;
    QeRectF r = item->rect();
    QePointF n = newValue.toPointF(), o = oldValue.toPointF();
    // The watched item's current size is used for both rects, so only the axis whose coordinate
    // moved is laid out again.
    reapply(QeRectF(n.x, n.y, r.width, r.height), QeRectF(o.x, o.y, r.width, r.height));
  }
}
