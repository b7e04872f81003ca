/*
 * A base widget: a focusable, hover-aware graphics item with a background frame that fills it and
 * a QeWidgetEventHandler connected to that frame. resolveHitTestType walks up from any item to
 * find whether the point counts as client area or caption.
 */
#include "qegui/QeWidgetItem.h"

#include "qegui/QeAnchors.h"
#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QeGraphicsFrameItem.h"

QE_REGISTER_CLASS_IMPL(QeWidgetItem, QeGraphicsItem, 'WTIM', &QeWidgetItem::create)

QeWidgetItem::QeWidgetItem(QeGraphicsItem* parent) : QeGraphicsItem(parent, nullptr) {
  setFlag(kFocusable | kHover, true);
  setFocusPolicy(2);
  setFlag(kStopsClickFocus | kBlocksMouse | kChildrenInside | kNoContents, true);
  setAcceptedMouseButtons(1, true);
  background_ = new QeGraphicsFrameItem(this);
  background_->setObjectName(QeString(L"background"));
  background_->anchors()->setFill(this);
  setEventHandler(new QeWidgetEventHandler(this, background_));
  setFlag(kWidget, true);
}

QeWidgetItem::~QeWidgetItem() = default;

QeEventSignalDispatch* QeWidgetItem::signalDispatch() {
  QeWidgetEventHandler* h = qeCast<QeWidgetEventHandler>(eventHandler());
  // Null when the handler has been replaced by one that is not a QeWidgetEventHandler.
  return h ? h->signalDispatch() : nullptr;
}

// The first widget at or above item whose type is ClientArea or Caption decides. A label inside a
// QeTitleBar therefore gives Caption; no match anywhere gives ClientArea.
int QeWidgetItem::resolveHitTestType(QeGraphicsItem* item) {
  while (item) {
    if (QeWidgetItem* w = qeCast<QeWidgetItem>(item)) {
      const int type = w->hitTestType();
      if (type == ClientArea || type == Caption) return type;
    }
    item = item->parentItem();
  }
  return ClientArea;
}
