/*
 * A caption bar for a frame window: an icon, a caption label and a row of window buttons at the
 * right edge. It attaches to its window either at construction or when it is later reparented to
 * one. Attaching rebuilds the button row and stretches the bar across the top of the window. Each
 * button's click goes to buttonClicked, which picks the window action by the button's object name.
 */
#include "qegui/QeTitleBar.h"

#include "qegui/QeAnchors.h"
#include "qegui/QeEvent.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeFrameWindow.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeImageWidget.h"
#include "qegui/QeLabel.h"
#include "qegui/QePositioner.h"
#include "qegui/QePushButton.h"
#include "qegui/QeSimpleItems.h"

QE_REGISTER_CLASS_IMPL(QeTitleBar, QeWidgetItem, 'TEAR', &QeTitleBar::create)

QeTitleBar::QeTitleBar(QeGraphicsItem* parent) : QeWidgetItem(parent) {
  setHeight(50);
  // The Caption hit-test type here, and on the icon and caption, makes the bar's area count as the
  // window's caption; resolveHitTestType walks up to it.
  setFlag(kDraggable | kFocusable | kHover | kBlocksMouse, false);
  setAcceptedMouseButtons(1, false);
  setHitTestType(Caption);
  setObjectName(QeString(L"titlebar"));

  icon_ = new QeImageWidget(this);
  icon_->setObjectName(QeString(L"icon"));
  icon_->anchors()->setLeftMargin(3);
  icon_->anchors()->setLeft(QeAnchorLine(this, QeAnchorLine::kLeft));
  icon_->anchors()->setVerticalCenter(QeAnchorLine(this, QeAnchorLine::kVerticalCenter));
  icon_->setHitTestType(Caption);
  icon_->setImage(QeUrl(QeString(L"qegui:head.png")));

  caption_ = new QeLabel(this);
  caption_->setObjectName(QeString(L"caption"));
  caption_->textItem()->setFontSize(18);
  caption_->anchors()->setLeftMargin(2);
  caption_->anchors()->setLeft(QeAnchorLine(icon_, QeAnchorLine::kRight));
  caption_->anchors()->setVerticalCenter(QeAnchorLine(this, QeAnchorLine::kVerticalCenter));
  caption_->setHitTestType(Caption);

  // Any other kind of parent leaves the bar unattached until itemChanged sees a reparent to a
  // frame window.
  if (QeFrameWindow* w = qeCast<QeFrameWindow>(parent)) setWindow(w);
}

// Needs row_ to exist, so it is only called from setWindow. The image argument is a file stem:
// "min" becomes qegui:min_normal.png, _hover.png and _down.png.
QePushButton* QeTitleBar::addButton(const wchar_t* name, const wchar_t* image) {
  QePushButton* b = new QePushButton(row_);
  b->setObjectName(QeString(name));
  const QeString base = QeString(L"qegui:") + QeString(image);
  b->setStateImage(QeGraphicsFrameItem::Normal, QeUrl(base + QeString(L"_normal.png")));
  b->setStateImage(QeGraphicsFrameItem::Hover, QeUrl(base + QeString(L"_hover.png")));
  b->setStateImage(QeGraphicsFrameItem::Pressed, QeUrl(base + QeString(L"_down.png")));
  b->setImage(QeUrl(base + QeString(L"_normal.png")));
  if (QeItemEventHandler* h = qeCast<QeItemEventHandler>(b->eventHandler()))
    h->addCallback(QeMouseClickedEvent::staticMetaClass(), &QeTitleBar::buttonClicked);
  return b;
}

void QeTitleBar::setWindow(QeFrameWindow* window) {
  // A null window only clears window_; the existing row and its buttons stay.
  if (window == window_) return;
  window_ = window;
  if (!window) return;
  // The old row is deleted with its buttons, so attaching again does not duplicate them.
  delete row_;
  row_ = new QeRowPositioner(this);
  row_->setObjectName(QeString(L"buttonList"));
  row_->anchors()->setTopMargin(1);
  row_->anchors()->setRight(QeAnchorLine(this, QeAnchorLine::kRight));
  row_->anchors()->setTop(QeAnchorLine(this, QeAnchorLine::kTop));
  // Resizable windows also get minimum, a hidden restore button and maximum; every window gets the
  // close button.
  if (window->testAttribute(QeFrameWindow::kResizable)) {
    addButton(L"minimum", L"min");
    addButton(L"restore", L"restore")->setVisible(false);
    addButton(L"maximum", L"max");
  }
  addButton(L"closed", L"close");
  caption_->setText(window->windowTitle());
  anchors()->setLeft(QeAnchorLine(window, QeAnchorLine::kLeft));
  anchors()->setRight(QeAnchorLine(window, QeAnchorLine::kRight));
  anchors()->setTop(QeAnchorLine(window, QeAnchorLine::kTop));
}

// The clicked button's parent is the row, and the row's parent is the title bar. A button whose
// name matches none of these is still accepted but does nothing.
void QeTitleBar::buttonClicked(QeGraphicsItem* owner, QeEvent* e) {
  QeGraphicsItem* up = owner->parentItem();
  QeTitleBar* bar = up ? qeCast<QeTitleBar>(up->parentItem()) : nullptr;
  QeFrameWindow* w = bar ? bar->window_ : nullptr;
  if (!w) return;
  const QeString& name = owner->objectName();
  e->setAccepted(true);
  if (name == QeString(L"closed"))
    w->close();
  else if (name == QeString(L"maximum"))
    w->show(SW_MAXIMIZE);
  else if (name == QeString(L"minimum"))
    w->show(SW_SHOWMINIMIZED);
  else if (name == QeString(L"restore"))
    w->show(SW_RESTORE);
}

void QeTitleBar::itemChanged(int code, const QeVariant& newValue, const QeVariant& oldValue) {
  // Attaches to a new frame-window parent before the base class handles the change.
  if (code == kParentChange)
    if (QeFrameWindow* w = qeCast<QeFrameWindow>(parentItem())) setWindow(w);
  QeWidgetItem::itemChanged(code, newValue, oldValue);
}
