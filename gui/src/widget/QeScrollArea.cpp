/*
 * Shows one content item inside a clipping widget and adds vertical and horizontal scroll bars
 * when the content is larger than the area. The shared listener watches both the area and its
 * content, so a change of either size reaches geometryChanged. That call shows or hides the bars,
 * has each bar scroll the content to its current value, and then recomputes the content's visible
 * rectangle. The bars call scrollVertically or scrollHorizontally with a fraction. While those
 * calls move the content, scrolling_ makes geometryChanged return at once, so the move does not
 * start another layout pass.
 */
#include "qegui/QeScrollArea.h"

#include <algorithm>

#include "qegui/QeAnchors.h"
#include "qegui/QeEvent.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeScrollBar.h"

QE_REGISTER_CLASS_IMPL(QeScrollArea, QeWidgetItem, 'SLAA', &QeScrollArea::create)

QeScrollArea::QeScrollArea(QeGraphicsItem* parent) : QeWidgetItem(parent) {
  setObjectName(QeString(L"scrollarea"));
  setFlag(kClipsChildren, true);
  // The area listens to itself as well as to its content, so a resize of the area itself also runs
  // geometryChanged.
  addChangeListener(&listener_);
  // The background sits at -2 so that the content, which setWidget puts at -1, is drawn above it.
  background()->setZValue(-2);
  background()->setStateImage(QeGraphicsFrameItem::Normal,
                              QeUrl(QeString(L"qegui:edit_normal.png")));
  background()->setMargins(QeMargins(6, 6, 6, 6));
}

QeScrollArea::~QeScrollArea() {
  // content_ may already be null here, because Listener::detached clears it.
  if (content_) content_->removeChangeListener(&listener_);
  removeChangeListener(&listener_);
}

void QeScrollArea::setWidget(QeGraphicsItem* item) {
  // Passing the current content again returns early; otherwise the item would be deleted and then
  // reinstalled.
  if (item == content_) return;
  // Detaching forgets the content, so keep it for the delete.
  if (QeGraphicsItem* old = content_) {
    // The listener is removed before the delete, so it is no longer registered on the destroyed
    // item.
    old->removeChangeListener(&listener_);
    delete old;
  }
  content_ = item;
  // A null item leaves the area empty; any bars that exist keep their current state.
  if (!item) return;
  item->setParentItem(this);
  item->setZValue(-1);
  item->addChangeListener(&listener_);
  // Wheel events over the content are routed to contentWheel, which scrolls the area even when the
  // pointer is not over a bar.
  if (QeItemEventHandler* h = qeCast<QeItemEventHandler>(item->eventHandler()))
    h->addCallback(QeMouseWheelEvent::staticMetaClass(), &QeScrollArea::contentWheel);
  // Lays out the bars and the clip for the new content at once, instead of waiting for its first
  // geometry change.
  geometryChanged();
}

// Static callback; the area is found as the content's parent. The vertical bar is used whenever it
// exists, even while hidden. A positive delta steps back (up or left); zero or negative steps
// forward.
void QeScrollArea::contentWheel(QeGraphicsItem* owner, QeEvent* e) {
  QeMouseWheelEvent* wheel = qeCast<QeMouseWheelEvent>(e);
  QeScrollArea* area = owner ? qeCast<QeScrollArea>(owner->parentItem()) : nullptr;
  if (!wheel || !area) return;
  QeScrollBar* bar = area->vertical_ ? area->vertical_ : area->horizontal_;
  if (!bar) return;
  if (wheel->wheelDelta > 0)
    bar->stepBackward(bar->step);
  else
    bar->stepForward(bar->step);
}

// Needs a non-null content_; each caller checks it first. Adds the anchor margins, so a 300-wide
// item with 5 on each side counts as 310.
double QeScrollArea::contentWidth() const {
  QeAnchors* a = content_->anchors();
  return content_->rect().width + a->leftMargin() + a->rightMargin();
}

double QeScrollArea::contentHeight() const {
  QeAnchors* a = content_->anchors();
  return content_->rect().height + a->topMargin() + a->bottomMargin();
}

// f is the scrolled fraction. With area height 100, content height 300, top margin 0 and f 0.5,
// the content moves to y = (100 - 300) * 0.5 = -100.
void QeScrollArea::scrollVertically(double f) {
  if (!content_) return;
  const double h = rect().height;
  // When the content fits, it is pinned at its top margin and its bounding rectangle is reset,
  // whatever f is.
  if (h >= contentHeight()) {
    content_->setBoundingRect(QeRectF());
    content_->setY(content_->anchors()->topMargin());
  } else if (h >= 0.00001) {
    // The flag makes geometryChanged ignore the geometry change that setY reports through the
    // listener.
    scrolling_ = true;
    content_->setY(content_->anchors()->topMargin() + (h - contentHeight()) * f);
    applyVisiblePart();
    scrolling_ = false;
  }
}

// The horizontal twin of scrollVertically: it uses width and the left margin, and follows the same
// fit, tiny-size and scrolling_ rules.
void QeScrollArea::scrollHorizontally(double f) {
  if (!content_) return;
  const double w = rect().width;
  if (w >= contentWidth()) {
    content_->setBoundingRect(QeRectF());
    content_->setX(content_->anchors()->leftMargin());
  } else if (w >= 0.00001) {
    scrolling_ = true;
    content_->setX(content_->anchors()->leftMargin() + (w - contentWidth()) * f);
    applyVisiblePart();
    scrolling_ = false;
  }
}

// Only acts when testFlag reports the content's clip flags.
void QeScrollArea::applyVisiblePart() {
  if (!content_ || !content_->testFlag(kClipsSelf | kClipsChildren)) return;
  QeAnchors* a = content_->anchors();
  // The visible right edge, in area coordinates, is whichever is smaller: the area's inner edge or
  // the end of the content.
  const double right = std::min(rect().width - a->rightMargin(), contentWidth() + a->leftMargin());
  const double bottom =
      std::min(rect().height - a->bottomMargin(), contentHeight() + a->topMargin());
  // In content coordinates: the inverse of its translation.
  const QePointF o = content_->pos();
  // Example: area width 200, margins 0, content width 500, content at x -100. The rectangle starts
  // at x 100 in the content's coordinates and is 200 wide.
  content_->setBoundingRect(
      QeRectF(a->leftMargin() - o.x, a->topMargin() - o.y, right - a->leftMargin(),
              bottom - a->topMargin()));
}

void QeScrollArea::Listener::itemChanged(uint32_t bit, QeGraphicsItem*, const QeVariant&,
                                         const QeVariant&) {
  // Reacts only to geometry bits; this covers changes reported by the area and by the content
  // alike.
  if (bit & kGeometry) area_->geometryChanged();
}

void QeScrollArea::Listener::detached(QeGraphicsItem* item) {
  // Only clears the pointer. The detached item is not deleted here, and its listener registration
  // is not touched.
  if (item == area_->content_) area_->content_ = nullptr;
}

void QeScrollArea::geometryChanged() {
  // No layout while no content is set, or while a scroll call is moving the content.
  if (!content_ || scrolling_) return;
  // The bars are updated first, so the valueChanged calls below see the new visibility and sizes.
  updateBars();
  // Re-applies each bar's current value, so a resize keeps the same scroll fraction against the
  // new sizes.
  if (horizontal_) horizontal_->valueChanged();
  if (vertical_) vertical_->valueChanged();
  applyVisiblePart();
}

// A bar is created hidden the first time its direction overflows and is never deleted afterwards;
// later passes only show or hide it.
void QeScrollArea::updateBars() {
  const QeAnchorLine areaRight(this, QeAnchorLine::kRight);
  const QeAnchorLine areaBottom(this, QeAnchorLine::kBottom);
  // The comparison is strict, so content exactly as tall as the area shows no bar.
  if (contentHeight() > rect().height) {
    if (!vertical_) {
      vertical_ = new QeScrollBar(this);
      vertical_->setObjectName(QeString(L"verticalscroll"));
      vertical_->setVisible(false);
      vertical_->setOrientation(QeScrollBar::Vertical);
      QeAnchors* a = vertical_->anchors();
      a->setTopMargin(1);
      a->setBottomMargin(1);
      a->setRightMargin(2);
      a->setTop(QeAnchorLine(this, QeAnchorLine::kTop));
      a->setBottom(areaBottom);
      a->setRight(areaRight);
    }
    if (!vertical_->isVisible()) {
      vertical_->setVisible(true);
      // When the horizontal bar is showing, the vertical bar ends at its top, so the two do not
      // overlap in the corner.
      vertical_->anchors()->setBottom(horizontal_ && horizontal_->isVisible()
                                          ? QeAnchorLine(horizontal_, QeAnchorLine::kTop)
                                          : areaBottom);
    }
  } else if (vertical_ && vertical_->isVisible()) {
    vertical_->setVisible(false);
    // Hiding the bar resets it to 0 and scrolls the content back to its start.
    vertical_->value = 0;
    vertical_->valueChanged();
    // The horizontal bar was ending at the vertical bar's left edge, so it is stretched back to
    // the area's right edge.
    if (horizontal_ && horizontal_->isVisible() &&
        horizontal_->anchors()->right().item == vertical_)
      horizontal_->anchors()->setRight(areaRight);
  }
  if (contentWidth() > rect().width) {
    if (!horizontal_) {
      horizontal_ = new QeScrollBar(this);
      horizontal_->setObjectName(QeString(L"horizontalscroll"));
      horizontal_->setVisible(false);
      horizontal_->setOrientation(QeScrollBar::Horizontal);
      QeAnchors* a = horizontal_->anchors();
      a->setLeftMargin(2);
      a->setBottomMargin(2);
      a->setRightMargin(1);
      a->setLeft(QeAnchorLine(this, QeAnchorLine::kLeft));
      a->setBottom(areaBottom);
      a->setRight(vertical_ ? QeAnchorLine(vertical_, QeAnchorLine::kLeft) : areaRight);
    }
    // Shows the bar; its right end is the vertical bar's left edge if that bar is showing,
    // otherwise the area's right edge.
    if (!horizontal_->isVisible()) {
      horizontal_->setVisible(true);
      horizontal_->anchors()->setRight(vertical_ && vertical_->isVisible()
                                           ? QeAnchorLine(vertical_, QeAnchorLine::kLeft)
                                           : areaRight);
    }
  } else if (horizontal_ && horizontal_->isVisible()) {
    horizontal_->setVisible(false);
    horizontal_->value = 0;
    horizontal_->valueChanged();
    // The horizontal bar was the vertical bar's bottom limit, so the vertical bar now runs to the
    // area's bottom.
    if (vertical_ && vertical_->isVisible() && vertical_->anchors()->bottom().item == horizontal_)
      vertical_->anchors()->setBottom(areaBottom);
  }
  // The horizontal bar takes focus in preference to the vertical one. If neither is visible, the
  // previous focus proxy stays.
  if (horizontal_ && horizontal_->isVisible())
    setFocusProxy(horizontal_);
  else if (vertical_ && vertical_->isVisible())
    setFocusProxy(vertical_);
}
