/*
 * A scroll bar made of a track and a draggable thumb button. value is the thumb's position, and
 * valueChanged both places the thumb and passes value / (maximum - minimum) to the parent scroll
 * area. Changes arrive from dragging the thumb, from clicks on the track beside it, from the
 * wheel, and from stepForward or stepBackward, which clamp value to [minimum, maximum]. The bar's
 * thickness comes from the width of the track image.
 */
#include "qegui/QeScrollBar.h"

#include "qegui/QeAnchors.h"
#include "qegui/QeEvent.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeImage.h"
#include "qegui/QePushButton.h"
#include "qegui/QeScrollArea.h"

QE_REGISTER_CLASS_IMPL(QeScrollBar, QeWidgetItem, 'SLBR', &QeScrollBar::create)
QE_REGISTER_CLASS_IMPL(QeScrollBarEventHandler, QeWidgetEventHandler, 'SBEH',
                       &QeScrollBarEventHandler::create)

QeScrollBar::QeScrollBar(QeGraphicsItem* parent) : QeWidgetItem(parent) {
  // area_ is null when the parent is not a scroll area; the bar then only moves its own thumb.
  area_ = qeCast<QeScrollArea>(parent);
  const QeImage track = loadImage(QeUrl(QeString(L"qegui:scroll_bk.png")));
  background()->setStateImage(QeGraphicsFrameItem::Normal, track);
  background()->setMargins(QeMargins(0, 3, 0, 3));
  // The track image's width sets how thick the bar is in either orientation.
  thickness_ = track.size().width;
  setWidth(thickness_);

  thumb_ = new QePushButton(this);
  thumb_->setObjectName(QeString(L"thumb"));
  thumb_->setFlag(kDraggable, true);
  thumb_->setStateImage(QeGraphicsFrameItem::Normal, QeUrl(QeString(L"qegui:slider_normal.png")));
  thumb_->setStateImage(QeGraphicsFrameItem::Hover, QeUrl(QeString(L"qegui:slider_hover.png")));
  thumb_->setStateImage(QeGraphicsFrameItem::Focus, QeUrl(QeString(L"qegui:edit_focus.png")));
  thumb_->setStateImage(QeGraphicsFrameItem::Pressed,
                        QeUrl(QeString(L"qegui:slider_pressdown.png")));
  thumb_->setStateImage(QeGraphicsFrameItem::Disabled, QeUrl(QeString(L"qegui:edit_disable.png")));
  thumb_->setImageMargins(QeMargins(0, 6, 0, 6));
  thumb_->setImage(QeUrl(QeString(L"qegui:slider_normal.png")));
  // Focusing the thumb hands focus to the bar itself.
  thumb_->setFocusProxy(this);
  if (QeItemEventHandler* h = qeCast<QeItemEventHandler>(thumb_->eventHandler()))
    h->addCallback(QeDragMoveEvent::staticMetaClass(), &QeScrollBar::thumbDragged);
  // This handler receives clicks and wheel turns on the track; drags on the thumb go to
  // thumbDragged.
  setEventHandler(new QeScrollBarEventHandler(this, background()));
  setOrientation(Vertical);
  value = 0;
  valueChanged();
}

// Can be called again later; the thumb's anchors are dropped each time, so no centring anchor from
// the old orientation survives.
void QeScrollBar::setOrientation(int o) {
  orientation_ = o;
  thumb_->dropAnchors();
  if (o == Vertical) {
    // The thumb has a fixed length of 50 along the track and does not grow or shrink with the
    // content.
    thumb_->setHeight(50);
    thumb_->anchors()->setHorizontalCenter(QeAnchorLine(this, QeAnchorLine::kHorizontalCenter));
  } else {
    // Across a horizontal bar the track and the thumb are as thick as a vertical bar is wide
    // (the bar would otherwise keep a height of 0 and never show), and the pictures, drawn
    // upright and as wide as that, keep 3-pixel ends at the left and right where they stretch.
    setHeight(thickness_);
    background()->setMargins(QeMargins(3, 0, 3, 0));
    thumb_->setImageMargins(QeMargins(3, 0, 3, 0));
    thumb_->setHeight(thickness_);
    thumb_->setWidth(50);
    thumb_->anchors()->setVerticalCenter(QeAnchorLine(this, QeAnchorLine::kVerticalCenter));
  }
  // The same value is placed again along the new axis.
  placeThumb();
}

// How far the thumb's leading edge can travel: for example, a 200-high bar with a 50-high thumb
// and no margins gives 150.
double QeScrollBar::trackLength() const {
  QeAnchors* a = thumb_->anchors();
  if (orientation_ == Vertical)
    return rect().height - thumb_->rect().height - a->topMargin() - a->bottomMargin();
  return rect().width - thumb_->rect().width - a->leftMargin() - a->rightMargin();
}

// value is used directly as a fraction of the track: value 0.4 on a 150 track puts the thumb's top
// at 60 plus the top margin.
void QeScrollBar::placeThumb() {
  QeAnchors* a = thumb_->anchors();
  if (orientation_ == Vertical)
    thumb_->setY(a->topMargin() + trackLength() * value);
  else
    thumb_->setX(a->leftMargin() + trackLength() * value);
}

void QeScrollBar::valueChanged() {
  placeThumb();
  // With a range of about zero, or with no scroll area, only the thumb moves.
  if (!area_ || maximum - minimum < 0.00001) return;
  // Example: value 0.5 with minimum 0 and maximum 1 scrolls the area to its halfway point.
  if (orientation_ == Vertical)
    area_->scrollVertically(value / (maximum - minimum));
  else
    area_->scrollHorizontally(value / (maximum - minimum));
}

void QeScrollBar::stepForward(double x) {
  // Does nothing once value has reached maximum. Otherwise it steps and clamps: value 0.95, step
  // 0.1 and maximum 1 give 1.
  if (value >= maximum) return;
  value += x;
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
  valueChanged();
}

void QeScrollBar::stepBackward(double x) {
  // Mirror of stepForward: it stops at minimum and clamps after subtracting.
  if (value <= minimum) return;
  value -= x;
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  valueChanged();
}

void QeScrollBar::scrollBy(double amount) {
  // The sign picks the direction; a zero amount changes nothing.
  if (amount > 0)
    stepForward(amount);
  else if (amount < 0)
    stepBackward(-amount);
}

// Static drag callback; the bar is the thumb's parent.
void QeScrollBar::thumbDragged(QeGraphicsItem* owner, QeEvent* e) {
  QeScrollBar* bar = owner ? qeCast<QeScrollBar>(owner->parentItem()) : nullptr;
  if (!bar) return;
  // The cast relies on this callback being registered only for drag-move events.
  QeDragMoveEvent* drag = static_cast<QeDragMoveEvent*>(e);
  const double d = bar->orientation_ == Vertical ? drag->delta.y : drag->delta.x;
  const double track = bar->trackLength();
  double amount = 0;
  // Turns pixels into a fraction of the track: a 30-pixel drag on a 150 track gives 0.2. A bar or
  // track of near-zero size gives 0, so nothing moves.
  if (d != 0 && bar->rect().width > 0.00001 && bar->rect().height > 0.00001 && track > 0.00001)
    amount = d / track;
  bar->scrollBy(amount);
  // The drag is accepted even when the amount was zero.
  e->setAccepted(true);
}

void QeScrollBarEventHandler::mouseClicked(QeMouseEvent* e) {
  QeScrollBar* bar = qeCast<QeScrollBar>(owner());
  if (!bar) return;
  const QeRectF t = bar->thumb()->geometry();
  const double at = bar->orientation() == QeScrollBar::Vertical ? e->itemPos.y : e->itemPos.x;
  const double begin = bar->orientation() == QeScrollBar::Vertical ? t.y : t.x;
  const double end = bar->orientation() == QeScrollBar::Vertical ? t.y + t.height : t.x + t.width;
  // A click after the thumb's end steps forward, one before its start steps back, and a click on
  // the thumb does nothing.
  if (at > end)
    bar->stepForward(bar->step);
  else if (at < begin)
    bar->stepBackward(bar->step);
}

void QeScrollBarEventHandler::mouseWheel(QeMouseWheelEvent* e) {
  QeScrollBar* bar = qeCast<QeScrollBar>(owner());
  if (!bar) return;
  // Only a positive delta steps back; zero and negative deltas step forward.
  if (e->wheelDelta >= 0.00000001)
    bar->stepBackward(bar->step);
  else
    bar->stepForward(bar->step);
}
