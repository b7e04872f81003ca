/*
 * A single-line edit widget built from a framed background and a QeGraphicsEditText child, both
 * anchored to fill it. A QeSimpleEditEventHandler takes its input. Text changes reach the widget
 * as QeTextEditEvent events through a QeEditEventListener, which the document calls after each
 * insertion or removal. refresh is the shared step after a change: it repaints, restarts the caret
 * blink and scrolls the caret into view.
 */
#include "qegui/QeSimpleEdit.h"

#include <cmath>

#include "qegui/QeAnchors.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsEditText.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeInputFocusPainter.h"
#include "qegui/QeSimpleEditEventHandler.h"
#include "qegui/QeTextDocument.h"
#include "qegui/QeTextLayoutEngine.h"

QE_REGISTER_CLASS_IMPL(QeSimpleEdit, QeWidgetItem, 'SEIT', &QeSimpleEdit::create)
QE_REGISTER_CLASS_IMPL(QeLineEdit, QeSimpleEdit, 'LEIT', &QeLineEdit::create)
QE_REGISTER_CLASS(QeEditEventListener, QeDocumentValidater, 'EELR')

QeSimpleEdit::QeSimpleEdit(QeGraphicsItem* parent) : QeWidgetItem(parent) {
  setObjectName(QeString(L"SimpleEdit"));
  setRect(QeRectF(0, 0, 102, 23));
  setFocusPolicy(11);
  QeGraphicsFrameItem* bg = background();
  bg->setStateImage(QeGraphicsFrameItem::Normal, QeUrl(QeString(L"qegui:edit_normal.png")));
  bg->setStateImage(QeGraphicsFrameItem::Hover, QeUrl(QeString(L"qegui:edit_hover.png")));
  bg->setStateImage(QeGraphicsFrameItem::Focus, QeUrl(QeString(L"qegui:edit_focus.png")));
  bg->setStateImage(QeGraphicsFrameItem::Pressed, QeUrl(QeString(L"qegui:edit_pressdown.png")));
  bg->setStateImage(QeGraphicsFrameItem::Disabled, QeUrl(QeString(L"qegui:edit_disable.png")));
  bg->setMargins(QeMargins(6, 6, 6, 6));
  bg->anchors()->setFill(this);

  editText_ = new QeGraphicsEditText(this);
  editText_->setObjectName(QeString(L"text"));
  // The text sits 2 pixels inside the widget on each side.
  editText_->anchors()->setMargins(2);
  editText_->anchors()->setFill(this);
  const QeRectF r = editText_->rect();
  // The layout rectangle is taken from the text item's rect right after anchoring, rounded to
  // whole pixels.
  editText_->layoutEngine()->setLayoutRect(
      QeRectF(std::floor(r.x + 0.5), std::floor(r.y + 0.5), std::floor(r.width + 0.5),
              std::floor(r.height + 0.5)));

  QeTextDocument* doc = editText_->document();
  // The listener targets this widget, so every insertion or removal in the document comes back to
  // it as an event.
  doc->addValidater(new QeEditEventListener(doc, this));
  setEventHandler(new QeSimpleEditEventHandler(this, bg));
}

QeSimpleEdit::~QeSimpleEdit() {
  // The blink timer has nothing left to repaint once its edit goes.
  QeInputFocusPainter* caret = QeInputFocusPainter::instance();
  // The caret is detached only when this edit holds it; another edit's blink keeps running.
  if (caret->focused() == this) caret->detach(this);
}

QeTextDocument* QeSimpleEdit::document() const { return editText_->document(); }

QeString QeSimpleEdit::text() const { return document()->text(); }

int QeSimpleEdit::setText(const QeString& text) {
  QeTextDocument* doc = document();
  doc->clear();
  const int accepted = doc->appendText(text);
  // The cursor and the anchor both end at the text's end, so no selection remains.
  doc->cursor().moveToEnd();
  doc->anchor().setPosition(doc->cursor().position());
  refresh();
  return accepted;
}

void QeSimpleEdit::addValidater(QeDocumentValidater* validator) {
  document()->addValidater(validator);
}

void QeSimpleEdit::refresh() {
  update();
  QeInputFocusPainter::instance()->restartBlink(true);
  if (QeSimpleEditEventHandler* h = qeCast<QeSimpleEditEventHandler>(eventHandler()))
    h->ensureCaretVisible();
}

QeEditEventListener::QeEditEventListener(QeTextDocument* document, QeGraphicsItem* widget)
    : QeDocumentValidater(document), widget_(widget) {
  setEnabled(true);
  setKind(Insertions, true);
  setKind(Removals, true);
  // Notifications come only after a change, never before it.
  setStage(BeforeChange, false);
  setStage(AfterChange, true);
}

void QeEditEventListener::notify(int change, wchar_t unit) {
  if (!widget_) return;
  QeTextEditEvent e;
  e.change = change;
  e.character = static_cast<uint16_t>(unit);
  widget_->sendEvent(&e);
}

// It always lets the change through; it only reports it.
bool QeEditEventListener::checkInsert(wchar_t unit, int) {
  notify(QeTextEditEvent::Inserted, unit);
  return true;
}

bool QeEditEventListener::checkRemove(wchar_t unit, int) {
  notify(QeTextEditEvent::Removed, unit);
  return true;
}
