/*
 * Draws a progress bar as an edit frame with a fill pixmap whose width comes from value and
 * maximum, fitted inside the bar margins. The fill is recomputed whenever the margins or the
 * item's geometry change.
 */
#include "qegui/QeProgressBar.h"

#include <cmath>

#include "qegui/QeImageWidget.h"
#include "qegui/QeSimpleItems.h"

QE_REGISTER_CLASS_IMPL(QeProgressBar, QeWidgetItem, 'PSBR', &QeProgressBar::create)

QeProgressBar::QeProgressBar(QeGraphicsItem* parent) : QeWidgetItem(parent) {
  setObjectName(QeString(L"progressBar"));
  setRect(QeRectF(0, 0, 120, 22));
  qeApplyEditFrame(this, 3);
  fill_ = new QeGraphicsMarginsPixmapItem(this);
  fill_->setObjectName(QeString(L"rect"));
  updateBar();
}

void QeProgressBar::setBarImage(const QeString& url) {
  fill_->setPixmap(QeUrl(url));
  fill_->setMargins(QeMargins(1, 0, 10, 0));
}

void QeProgressBar::setBarMargins(int left, int top, int right, int bottom) {
  margins_ = QeMargins(left, top, right, bottom);
  updateBar();
}

QeVariant QeProgressBar::itemChange(int code, const QeVariant& v) {
  if (code == kGeometryChange) updateBar();
  return QeWidgetItem::itemChange(code, v);
}

void QeProgressBar::updateBar() {
  // Returns while fill_ does not exist yet or maximum is not above 1e-6, which also keeps the
  // division below from dividing by zero.
  if (!fill_ || !(maximum > 0.000001)) return;
  const QeRectF f = rect();
  const int rl = static_cast<int>(std::lround(f.x)), rt = static_cast<int>(std::lround(f.y));
  const int rr = static_cast<int>(std::lround(f.x + f.width)) - 1;
  const int rb = static_cast<int>(std::lround(f.y + f.height)) - 1;
  const int left = rl + margins_.left;
  int right = rr - margins_.right;
  if (right < left || (rb - margins_.bottom) - (rt + margins_.top) < 0) return;
  if (proportional_)
    right = left + static_cast<int>((right - left + 1) * value / maximum) - 1;
  fill_->setWidth(right - left + 1);
}
