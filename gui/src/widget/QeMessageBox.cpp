/*
 * Provides an in-scene message box: an overlay filling its parent, holding a 350 by 208 rounded
 * card with a title row, a button row with OK and Cancel, and an icon-and-text row between them,
 * framed by a shadow border. Each button's click callback walks up to the box, hides it, queues
 * its deletion and sends a QeMessageBoxEvent naming the clicked button. A click on the overlay
 * itself blinks the shadow border by animating the "flash" property, which lives in a registry
 * shared by all boxes and is registered once.
 */
#include "qegui/QeMessageBox.h"

#include <mutex>

#include "qegui/QeAnchors.h"
#include "qegui/QeAnimation.h"
#include "qegui/QeDeleteLater.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeImage.h"
#include "qegui/QePositioner.h"
#include "qegui/QePropertyRegistry.h"
#include "qegui/QePushButton.h"
#include "qegui/QeRegion.h"
#include "qegui/QeSimpleItems.h"

QE_REGISTER_CLASS_IMPL(QeMessageBox, QeWidgetItem, 'MBOX', &QeMessageBox::create)

namespace {

QePropertyRegistry& boxRegistry() {
  // Created on first use and never freed, so it remains valid however late a box is destroyed.
  static QePropertyRegistry* r = new QePropertyRegistry();
  return *r;
}

// Converts the animation's variant value to the int that setFlash takes.
int toFlash(const QeVariant& v) { return v.toInt(); }

}  // namespace

QeMessageBox::QeMessageBox(QeGraphicsItem* parent) : QeWidgetItem(parent) {
  setVisible(false);
  setZValue(10);
  setHitTestType(2);
  // Filling the parent lets clicks around the card reach the box, where boxClicked turns them into
  // a flash.
  if (parent) anchors()->setFill(parent);
  if (QeItemEventHandler* h = qeCast<QeItemEventHandler>(eventHandler()))
    h->addCallback(QeMouseClickedEvent::staticMetaClass(), &QeMessageBox::boxClicked);

  content_ = new QeWidgetItem(this);
  content_->setObjectName(QeString(L"content"));
  content_->setSize(350, 208);
  content_->anchors()->setCenterIn(this);
  // An inclusive rectangle matching the 350 by 208 card, with corners of radius 6.
  const QeRegion clip(QeRect(0, 0, 349, 207), 6, 6);
  content_->setClipRegion(&clip);
  content_->setFlag(kClipsChildren, true);
  backgroundItem_ = new QeGraphicsMarginsPixmapItem(content_);
  backgroundItem_->anchors()->setFill(content_);

  QeGraphicsItem* titleRow = new QeGraphicsItem(content_);
  titleRow->setHeight(38);
  titleRow->anchors()->setLeft(QeAnchorLine(content_, QeAnchorLine::kLeft));
  titleRow->anchors()->setTop(QeAnchorLine(content_, QeAnchorLine::kTop));
  titleRow->anchors()->setRight(QeAnchorLine(content_, QeAnchorLine::kRight));
  titleIcon_ = new QeGraphicsPixmapItem(titleRow);
  titleIcon_->anchors()->setLeftMargin(8);
  titleIcon_->anchors()->setLeft(QeAnchorLine(titleRow, QeAnchorLine::kLeft));
  titleIcon_->anchors()->setVerticalCenter(QeAnchorLine(titleRow, QeAnchorLine::kVerticalCenter));
  title_ = new QeGraphicsSimpleTextItem(titleRow);
  title_->anchors()->setLeft(QeAnchorLine(titleIcon_, QeAnchorLine::kRight));
  title_->anchors()->setVerticalCenter(QeAnchorLine(titleRow, QeAnchorLine::kVerticalCenter));
  // The close button sits in the title row's top-right corner and reports clicks the same way as
  // OK and Cancel.
  close_ = addButton(titleRow, L"closed", L"msgBoxCloseBtn");
  close_->setStateImage(QeGraphicsFrameItem::Normal, QeUrl(QeString(L"qegui:close_normal.png")));
  close_->setStateImage(QeGraphicsFrameItem::Hover, QeUrl(QeString(L"qegui:close_hover.png")));
  close_->setStateImage(QeGraphicsFrameItem::Pressed, QeUrl(QeString(L"qegui:close_down.png")));
  close_->setImage(QeUrl(QeString(L"qegui:close_normal.png")));
  close_->anchors()->setTop(QeAnchorLine(titleRow, QeAnchorLine::kTop));
  close_->anchors()->setRight(QeAnchorLine(titleRow, QeAnchorLine::kRight));

  QeGraphicsItem* buttonRow = new QeGraphicsItem(content_);
  buttonRow->setHeight(43);
  buttonRow->anchors()->setLeft(QeAnchorLine(content_, QeAnchorLine::kLeft));
  buttonRow->anchors()->setBottom(QeAnchorLine(content_, QeAnchorLine::kBottom));
  buttonRow->anchors()->setRight(QeAnchorLine(content_, QeAnchorLine::kRight));
  cancel_ = addButton(buttonRow, L"cancle", L"msgBoxCancelBtn");
  cancel_->setTextOnly();
  cancel_->setText(QeString(L"Cancle"));
  cancel_->anchors()->setRightMargin(20);
  cancel_->anchors()->setRight(QeAnchorLine(buttonRow, QeAnchorLine::kRight));
  cancel_->anchors()->setVerticalCenter(QeAnchorLine(buttonRow, QeAnchorLine::kVerticalCenter));
  ok_ = addButton(buttonRow, L"ok", L"msgBoxOkBtn");
  ok_->setTextOnly();
  ok_->setText(QeString(L"OK"));
  ok_->anchors()->setRightMargin(20);
  // OK hangs off Cancel's left edge, so the two sit 20 pixels apart, with Cancel 20 pixels from
  // the row's right edge.
  ok_->anchors()->setRight(QeAnchorLine(cancel_, QeAnchorLine::kLeft));
  ok_->anchors()->setVerticalCenter(QeAnchorLine(buttonRow, QeAnchorLine::kVerticalCenter));

  QeGraphicsItem* middle = new QeGraphicsItem(content_);
  middle->anchors()->setLeft(QeAnchorLine(content_, QeAnchorLine::kLeft));
  middle->anchors()->setRight(QeAnchorLine(content_, QeAnchorLine::kRight));
  middle->anchors()->setTop(QeAnchorLine(titleRow, QeAnchorLine::kBottom));
  middle->anchors()->setBottom(QeAnchorLine(buttonRow, QeAnchorLine::kTop));
  // The positioner places icon and text side by side, 15 pixels apart, centred in the space
  // between the title and button rows.
  row_ = new QeRowPositioner(middle);
  row_->setSpacing(15);
  row_->anchors()->setCenterIn(middle);
  icon_ = new QeGraphicsPixmapItem(row_);
  icon_->setAccessibleName(QeString(L"msgBoxIcon"));
  icon_->anchors()->setVerticalCenter(QeAnchorLine(row_, QeAnchorLine::kVerticalCenter));
  text_ = new QeGraphicsSimpleTextItem(row_);
  text_->setAccessibleName(QeString(L"msgBoxText"));
  text_->anchors()->setVerticalCenter(QeAnchorLine(row_, QeAnchorLine::kVerticalCenter));

  border_ = new QeGraphicsMarginsPixmapItem(this);
  border_->setZValue(1);
  border_->setObjectName(QeString(L"border"));
  border_->setMargins(QeMargins(12, 12, 12, 12));
  border_->setPixmap(QeUrl(QeString(L"qegui:shadow.png")));
  // A negative margin lets the shadow extend 5 pixels past the card on every side.
  border_->anchors()->setMargins(-5);
  border_->anchors()->setFill(content_);
}

QeMessageBox::~QeMessageBox() {
  // Stops a running flash so the animation no longer drives this box once it is destroyed.
  if (QePropertyAnimation* a = flashAnimation_) a->stop();
}

QePushButton* QeMessageBox::addButton(QeGraphicsItem* row, const wchar_t* name,
                                      const wchar_t* accessible) {
  QePushButton* b = new QePushButton(row);
  b->setObjectName(QeString(name));
  b->setAccessibleName(QeString(accessible));
  // Every button, Close included, reports clicks through buttonClicked.
  if (QeItemEventHandler* h = qeCast<QeItemEventHandler>(b->eventHandler()))
    h->addCallback(QeMouseClickedEvent::staticMetaClass(), &QeMessageBox::buttonClicked);
  return b;
}

void QeMessageBox::show() {
  setVisible(true);
  // Clears the scene's PressedRole item as the box appears.
  if (QeGraphicsScene* s = dynamic_cast<QeGraphicsScene*>(scene()))
    s->setRoleItem(QeGraphicsScene::PressedRole, nullptr);
}

QePushButton* QeMessageBox::button(int type) const {
  switch (type) {
    case Ok: return ok_;
    case Cancel: return cancel_;
    case Close: return close_;
    // Any other type gives null, which setButtonText ignores.
    default: return nullptr;
  }
}

void QeMessageBox::setButtonText(int type, const QeString& text) {
  if (QePushButton* b = button(type)) b->setText(text);
}

void QeMessageBox::setTitle(const QeString& text) { title_->setText(text); }
void QeMessageBox::setTitleIcon(const QeUrl& url) { titleIcon_->setPixmap(loadImage(url)); }
void QeMessageBox::setIcon(const QeUrl& url) { icon_->setPixmap(loadImage(url)); }
void QeMessageBox::setText(const QeString& text) { text_->setText(text); }

void QeMessageBox::buttonClicked(QeGraphicsItem* owner, QeEvent* e) {
  QeGraphicsItem* up = owner->parentItem();
  while (up && !qeCast<QeMessageBox>(up)) up = up->parentItem();
  QeMessageBox* box = qeCast<QeMessageBox>(up);
  if (!box) return;
  e->setAccepted(true);
  box->setVisible(false);
  // Queued before the result goes out: its receiver may delete the box, and the queue's counted
  // reference then reads null. The box is not touched after the send.
  deleteLater(box);
  QeMessageBoxEvent result;
  result.button = owner;
  box->sendEvent(&result);
}

// --- flash -----------------------------------------------------------------------------------

bool QeMessageBox::isFlashing() const {
  const QePropertyAnimation* a = flashAnimation_;
  // boxClicked uses this to ignore clicks while a flash is still running.
  return a && a->state() == QeAbstractAnimation::Running;
}

void QeMessageBox::boxClicked(QeGraphicsItem* owner, QeEvent*) {
  QeMessageBox* box = qeCast<QeMessageBox>(owner);
  // Ignored while flashing, so quick repeated clicks never start overlapping animations.
  if (!box || box->isFlashing()) return;
  QePropertyAnimation* a = new QePropertyAnimation();
  a->setTargetObject(box);
  a->setPropertyName(QeString(L"flash"));
  a->setStartValue(QeVariant(1));
  // Values step from 1 to 30 over kFlashMs; with setFlash's parity test the border is hidden on
  // odd values and shown on even ones, ending visible at 30.
  a->setEndValue(QeVariant(30));
  a->setDuration(kFlashMs);
  box->flashAnimation_ = a;
  a->start(QeAbstractAnimation::DeleteWhenStopped);
}

void QeMessageBox::setFlash(int value) {
  flash_ = value;
  border_->setVisible(value % 2 == 0);
}

void QeMessageBox::ensurePropertiesRegistered() const {
  QeWidgetItem::ensurePropertiesRegistered();
  static std::once_flag once;
  // call_once registers the accessor a single time across all boxes and threads, after the base
  // class has registered its own properties.
  std::call_once(once, [] {
    boxRegistry().registerProperty(
        QeString(L"flash"),
        new QeMemberPropertyAccessor<QeMessageBox, int>(&QeMessageBox::setFlash,
                                                        &QeMessageBox::flash, &toFlash));
  });
}

void QeMessageBox::setProperty(const QeString& name, const QeVariant& value) {
  ensurePropertiesRegistered();
  // A name in the box registry is handled here and any other goes to the base class; property and
  // hasProperty follow the same order.
  if (boxRegistry().contains(name))
    boxRegistry().set(this, name, value);
  else
    QeWidgetItem::setProperty(name, value);
}

QeVariant QeMessageBox::property(const QeString& name) const {
  ensurePropertiesRegistered();
  if (boxRegistry().contains(name)) return boxRegistry().get(this, name);
  return QeWidgetItem::property(name);
}

bool QeMessageBox::hasProperty(const QeString& name) const {
  ensurePropertiesRegistered();
  return boxRegistry().contains(name) || QeWidgetItem::hasProperty(name);
}
