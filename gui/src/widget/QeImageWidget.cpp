/*
 * Gives widgets the edit-box frame and shows one image centred in a widget that sizes itself
 * around it. qeApplyEditFrame sets five state images and even margins on a widget's background.
 * setImage creates the pixmap item on first use, loads the picture and refits the widget to the
 * image plus its anchor margins.
 */
#include "qegui/QeImageWidget.h"

#include "qegui/QeAnchors.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeImage.h"
#include "qegui/QeLabel.h"
#include "qegui/QeSimpleItems.h"

QE_REGISTER_CLASS_IMPL(QeImageWidget, QeWidgetItem, 'IEWT', &QeImageWidget::create)

void qeApplyEditFrame(QeWidgetItem* widget, int margin) {
  static const wchar_t* const kImages[] = {
      L"qegui:edit_normal.png", L"qegui:edit_hover.png", L"qegui:edit_pressdown.png",
      L"qegui:edit_focus.png", L"qegui:edit_disable.png"};
  QeGraphicsFrameItem* bg = widget->background();
  // Each array position is passed as the frame state index, so the image order must follow the
  // frame's state numbering.
  for (int i = 0; i < 5; ++i) bg->setStateImage(i, QeUrl(QeString(kImages[i])));
  bg->setMargins(QeMargins(margin, margin, margin, margin));
}

QeImageWidget::QeImageWidget(QeGraphicsItem* parent) : QeWidgetItem(parent) {
  setObjectName(QeString(L"imagewidget"));
  qeApplyEditFrame(this, 6);
}

void QeImageWidget::setImage(const QeUrl& url) {
  if (!image_) {
    image_ = new QeGraphicsPixmapItem(this);
    image_->setObjectName(QeString(L"image"));
    image_->anchors()->setMargins(2);
    image_->anchors()->setCenterIn(this);
  }
  image_->setPixmap(loadImage(url));
  adjustSize();
}

void QeImageWidget::adjustSize() {
  // Before the first setImage there is nothing to fit, so the size is left as it is.
  if (!image_) return;
  QeAnchors* a = image_->anchors();
  qeFitAroundCentred(this, image_,
                     QeMargins(static_cast<int>(a->leftMargin()), static_cast<int>(a->topMargin()),
                               static_cast<int>(a->rightMargin()),
                               static_cast<int>(a->bottomMargin())));
}
