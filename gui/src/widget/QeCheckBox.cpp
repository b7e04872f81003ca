/*
 * Turns a push button into a check box: its frame background is hidden, and the button's icon
 * shows a mark image picked by interaction state and checked flag. A dedicated event handler lets
 * the base handler update press, hover and focus state first, then re-applies the mark so the icon
 * follows it. A click toggles the flag through setChecked, which redraws and sends a
 * QeCheckBoxEvent only when the value really changes.
 */
#include "qegui/QeCheckBox.h"

#include "qegui/QeAnchors.h"
#include "qegui/QeEvent.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeSimpleItems.h"

QE_REGISTER_CLASS_IMPL(QeCheckBox, QePushButton, 'CBOX', &QeCheckBox::create)
QE_REGISTER_CLASS_IMPL(QeCheckBoxEventHandler, QeWidgetEventHandler, 'CBER',
                       &QeCheckBoxEventHandler::create)

namespace {
// Rows are indexed by imageIndex() (normal, hover, pressed, focused, disabled) and columns by
// checked_, which is 0 or 1.
const wchar_t* const kMarks[5][2] = {
    {L"qegui:checkbox_default_normal.png", L"qegui:checkbox_selected_normal.png"},
    {L"qegui:checkbox_default_hover.png", L"qegui:checkbox_selected_hover.png"},
    {L"qegui:checkbox_default_pressdown.png", L"qegui:checkbox_selected_pressdown.png"},
    {L"qegui:checkbox_default_pressdown.png", L"qegui:checkbox_selected_pressdown.png"},
    {L"qegui:checkbox_default_disable.png", L"qegui:checkbox_selected_disable.png"},
};
}  // namespace

QeCheckBox::QeCheckBox(QeGraphicsItem* parent) : QePushButton(parent) {
  setFlag(kFocusable, false);
  background()->setVisible(false);
  setEventHandler(new QeCheckBoxEventHandler(this, background()));
  // Runs before setText so the icon exists first; setContentMargins below only touches icon and
  // text items that already exist, so it must come after both.
  applyCheckMark();
  setText(QeString(L""));
  setContentMargins(2, 2, 2);
}

int QeCheckBox::imageIndex() const {
  const QeGraphicsFrameItem* bg = background();
  // Checks run in priority order, so a disabled box shows the disabled mark even while hovered or
  // pressed.
  if (!isEnabled()) return 4;
  if (bg->isPressed()) return 2;
  if (bg->isFocused()) return 3;
  if (bg->isHovered()) return 1;
  return 0;
}

void QeCheckBox::applyCheckMark() {
  setIcon(QeUrl(QeString(kMarks[imageIndex()][checked_])));
  adjustSize();
}

void QeCheckBox::setChecked(bool on) {
  const int state = on ? 1 : 0;
  // The value is normalised to 0 or 1 before comparing, so setChecked(true) on an already checked
  // box returns here with no redraw and no event.
  if (state == checked_) return;
  checked_ = state;
  applyCheckMark();
  QeCheckBoxEvent e;
  e.checked = static_cast<uint8_t>(state);
  e.state = state;
  sendEvent(&e);
}

void QeCheckBox::setText(const QeString& text) {
  QePushButton::setText(text);
  textItem()->anchors()->setLeftMargin(2);
  adjustSize();
}

void QeCheckBoxEventHandler::refresh() {
  if (QeCheckBox* box = qeCast<QeCheckBox>(owner())) box->applyCheckMark();
}

void QeCheckBoxEventHandler::mouseDown(QeMouseEvent* e) {
  QeWidgetEventHandler::mouseDown(e);
  refresh();
}
void QeCheckBoxEventHandler::mouseUp(QeMouseEvent* e) {
  QeWidgetEventHandler::mouseUp(e);
  refresh();
}
void QeCheckBoxEventHandler::hoverEnter(QeHoverEvent* e) {
  QeWidgetEventHandler::hoverEnter(e);
  refresh();
}
void QeCheckBoxEventHandler::hoverLeave(QeHoverEvent* e) {
  QeWidgetEventHandler::hoverLeave(e);
  refresh();
}
void QeCheckBoxEventHandler::focusIn(QeFocusEvent* e) {
  QeWidgetEventHandler::focusIn(e);
  refresh();
}
void QeCheckBoxEventHandler::focusOut(QeFocusEvent* e) {
  QeWidgetEventHandler::focusOut(e);
  refresh();
}
void QeCheckBoxEventHandler::mouseClicked(QeMouseEvent*) {
  if (QeCheckBox* box = qeCast<QeCheckBox>(owner())) box->setChecked(!box->isChecked());
}
