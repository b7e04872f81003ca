/*
 * Shows one centred text item and sizes the label to that text plus its content margins. setText
 * and setContentMargins both refit at once through qeFitAroundCentred, which QeImageWidget also
 * uses.
 */
#include "qegui/QeLabel.h"

#include "qegui/QeAnchors.h"
#include "qegui/QeSimpleItems.h"

QE_REGISTER_CLASS_IMPL(QeLabel, QeWidgetItem, 'LAEL', &QeLabel::create)

void qeFitAroundCentred(QeGraphicsItem* widget, QeGraphicsItem* child, const QeMargins& m) {
  const QeRectF r = child->rect();
  // Example: a 50-wide child with left 10 and right 4 makes the widget 64 wide; centred it would
  // start at 7, and the offset of 3 below moves it to 10.
  widget->setSize(r.width + m.left + m.right, r.height + m.top + m.bottom);
  // Centred, the child is off by half of each difference of opposite margins.
  child->anchors()->setHorizontalCenterOffset((m.left - m.right) / 2.0);
  child->anchors()->setVerticalCenterOffset((m.top - m.bottom) / 2.0);
}

QeLabel::QeLabel(QeGraphicsItem* parent) : QeWidgetItem(parent) {
  // The label takes no focus, hover or mouse buttons.
  setFlag(kFocusable | kHover | kStopsClickFocus | kBlocksMouse, false);
  setFocusPolicy(0);
  setAcceptedMouseButtons(1, false);
  setObjectName(QeString(L"label"));
  text_ = new QeGraphicsSimpleTextItem(this);
  text_->setObjectName(QeString(L"text"));
  text_->anchors()->setCenterIn(this);
}

void QeLabel::setText(const QeString& text) {
  text_->setText(text);
  adjustSize();
}

void QeLabel::setContentMargins(const QeMargins& margins) {
  margins_ = margins;
  adjustSize();
}

void QeLabel::adjustSize() { qeFitAroundCentred(this, text_, margins_); }
