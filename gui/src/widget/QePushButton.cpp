/*
 * Implements a button whose background frame swaps images by state, with a content item filling it
 * that holds an optional icon and text. Icon and text are created on first use and anchored by
 * layOut, either in a row with the text right of the icon or in a column with the text below it.
 * Press and release callbacks shift the content by shiftX_ and shiftY_ and back again. adjustSize
 * sets the button's extent along the layout axis from both items and their margins.
 */
#include "qegui/QePushButton.h"

#include "qegui/QeAnchors.h"
#include "qegui/QeEvent.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeImage.h"
#include "qegui/QeSimpleItems.h"

QE_REGISTER_CLASS_IMPL(QePushButton, QeWidgetItem, 'PBTN', &QePushButton::create)

namespace {
const wchar_t kNormal[] = L"qegui:btn_4word_normal.png";
}

QePushButton::QePushButton(QeGraphicsItem* parent) : QeWidgetItem(parent) {
  setObjectName(QeString(L"pushButton"));
  setImageMargins(QeMargins(3, 3, 3, 3));
  setStateImage(QeGraphicsFrameItem::Normal, QeUrl(QeString(kNormal)));
  setStateImage(QeGraphicsFrameItem::Hover, QeUrl(QeString(L"qegui:btn_4word_hover.png")));
  setStateImage(QeGraphicsFrameItem::Pressed, QeUrl(QeString(L"qegui:btn_4word_pushed.png")));
  // setImage sizes the button to this image, so the initial size comes from the normal picture.
  setImage(QeUrl(QeString(kNormal)));
  content_ = new QeGraphicsItem(this);
  content_->setObjectName(QeString(L"content"));
  content_->anchors()->setFill(this);
  if (QeItemEventHandler* h = qeCast<QeItemEventHandler>(eventHandler())) {
    h->addCallback(QeMouseDownEvent::staticMetaClass(), &QePushButton::pressed);
    h->addCallback(QeMouseUpEvent::staticMetaClass(), &QePushButton::released);
  }
}

QePushButton::~QePushButton() = default;

void QePushButton::pressed(QeGraphicsItem* owner, QeEvent*) {
  QePushButton* b = qeCast<QePushButton>(owner);
  if (b) b->shiftContent(b->shiftX_, b->shiftY_);
}

void QePushButton::released(QeGraphicsItem* owner, QeEvent*) {
  if (QePushButton* b = qeCast<QePushButton>(owner)) b->shiftContent(0, 0);
}

void QePushButton::shiftContent(double dx, double dy) {
  QeAnchors* a = content_->anchors();
  // Opposite margins change by the same amount, so the content moves without resizing: dx 1 gives
  // left 1 and right -1, one pixel to the right.
  a->setLeftMargin(dx);
  a->setRightMargin(-dx);
  a->setTopMargin(dy);
  a->setBottomMargin(-dy);
}

void QePushButton::setImage(const QeUrl& url) {
  const QeImage image = loadImage(url);
  const QeSize s = image.size();
  // The button takes the image's size, and the image replaces any earlier Normal state picture.
  setRect(QeRectF(0, 0, s.width, s.height));
  background()->setStateImage(QeGraphicsFrameItem::Normal, image);
}

void QePushButton::setStateImage(int state, const QeUrl& url) {
  background()->setStateImage(state, url);
}

void QePushButton::setImageMargins(const QeMargins& margins) { background()->setMargins(margins); }

void QePushButton::layOut() {
  // Old anchors are dropped first, so switching between row and column leaves no anchors from the
  // other layout.
  if (icon_) icon_->dropAnchors();
  if (text_) text_->dropAnchors();
  if (horizontal_) {
    if (icon_) {
      icon_->anchors()->setLeft(QeAnchorLine(content_, QeAnchorLine::kLeft));
      icon_->anchors()->setVerticalCenter(QeAnchorLine(content_, QeAnchorLine::kVerticalCenter));
    }
    if (text_) {
      text_->anchors()->setLeft(icon_ ? QeAnchorLine(icon_, QeAnchorLine::kRight)
                                      : QeAnchorLine(content_, QeAnchorLine::kLeft));
      text_->anchors()->setVerticalCenter(QeAnchorLine(content_, QeAnchorLine::kVerticalCenter));
    }
  } else {
    if (icon_) {
      icon_->anchors()->setTop(QeAnchorLine(content_, QeAnchorLine::kTop));
      icon_->anchors()->setHorizontalCenter(
          QeAnchorLine(content_, QeAnchorLine::kHorizontalCenter));
    }
    if (text_) {
      text_->anchors()->setTop(icon_ ? QeAnchorLine(icon_, QeAnchorLine::kBottom)
                                     : QeAnchorLine(content_, QeAnchorLine::kTop));
      text_->anchors()->setHorizontalCenter(
          QeAnchorLine(content_, QeAnchorLine::kHorizontalCenter));
    }
  }
}

void QePushButton::setHorizontalLayout(bool on) {
  horizontal_ = on;
  layOut();
}

void QePushButton::setIcon(const QeUrl& url) {
  // The icon is created hidden and laid out before its pixmap is set, then shown.
  if (!icon_) {
    icon_ = new QeGraphicsPixmapItem(content_);
    icon_->setObjectName(QeString(L"icon"));
    icon_->setVisible(false);
    layOut();
  }
  icon_->setPixmap(loadImage(url));
  icon_->setVisible(true);
}

void QePushButton::ensureText() {
  // The text item is created hidden and without anchors; callers lay it out afterwards.
  if (text_) return;
  text_ = new QeGraphicsSimpleTextItem(content_);
  text_->setObjectName(QeString(L"text"));
  text_->setVisible(false);
}

void QePushButton::setText(const QeString& text) {
  if (!text_) {
    ensureText();
    layOut();
  }
  text_->setText(text);
  text_->setVisible(true);
}

void QePushButton::setTextOnly() {
  // Deleting the icon and centring the text gives a text-only button; the offset moves the text 2
  // pixels off the vertical centre.
  delete icon_;
  icon_ = nullptr;
  ensureText();
  text_->dropAnchors();
  text_->anchors()->setCenterIn(content_);
  text_->anchors()->setVerticalCenterOffset(2);
}

// icon and text set the leading margin along the layout axis; trailing is always the text's right
// margin, in either layout.
void QePushButton::setContentMargins(double icon, double text, double trailing) {
  if (horizontal_) {
    if (icon_) icon_->anchors()->setLeftMargin(icon);
    if (text_) text_->anchors()->setLeftMargin(text);
  } else {
    if (icon_) icon_->anchors()->setTopMargin(icon);
    if (text_) text_->anchors()->setTopMargin(text);
  }
  if (text_) text_->anchors()->setRightMargin(trailing);
}

void QePushButton::adjustSize() {
  // Needs both items; a button with only one of them keeps its current size.
  if (!icon_ || !text_) return;
  QeAnchors* ia = icon_->anchors();
  QeAnchors* ta = text_->anchors();
  if (horizontal_)
    setWidth(icon_->rect().width + text_->rect().width + ia->leftMargin() + ta->leftMargin() +
             ta->rightMargin());
  else
    setHeight(icon_->rect().height + text_->rect().height + ia->topMargin() + ta->topMargin() +
              ta->bottomMargin());
}
