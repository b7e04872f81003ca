// Texts, roles, states, values and actions of item interfaces.
#include "qegui/QeAccessibleItem.h"

#include <windows.h>

#include <cmath>

#include "qegui/QeAccessible.h"
#include "qegui/QeCheckBox.h"
#include "qegui/QeEvent.h"
#include "qegui/QeFrameWindow.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeImageWidget.h"
#include "qegui/QeLabel.h"
#include "qegui/QeProgressBar.h"
#include "qegui/QePushButton.h"
#include "qegui/QeScrollBar.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTitleBar.h"
#include "QeAccessibleEdit.h"

namespace {

QeString textOf(QeGraphicsSimpleTextItem* t) { return t ? t->text() : QeString(); }

// A progress value as the whole percentage of the range 0 to 1: the value rounded to two
// decimals, written without the decimal point.
QeString progressDigits(double value) {
  // Example: 0.456 becomes 45.6, lround gives 46, and the text is "46".
  return QeString::number(static_cast<int>(std::lround(value * 100)));
}

}  // namespace

QeAccessibleItem::QeAccessibleItem(QeGraphicsItem* item, int role, const QeString& name)
    : QeAccessibleInterface(item), role_(role), name_(name) {}

QeGraphicsItem* QeAccessibleItem::item() const {
  return static_cast<QeGraphicsItem*>(object_.get());
}

// Name: the item's accessible name first, then the name given at construction, then a frame
// window's title (child 0 only), else a fixed placeholder. Description prefers the stored text,
// then the item's description, then its tooltip. Value prefers the stored text over the kinds the
// widget types supply.
QeString QeAccessibleItem::text(int kind, int child) const {
  QeGraphicsItem* i = item();
  if (!i) return QeString();
  switch (kind) {
    case Name: {
      QeString s = i->accessibleName();
      if (!s.isEmpty()) return s;
      if (!name_.isEmpty()) return name_;
      if (child == 0) {
        if (QeFrameWindow* w = qeCast<QeFrameWindow>(i)) return w->windowTitle();
      }
      return QeString(L"NoNameWidget");
    }
    case Description: {
      if (!description_.isEmpty()) return description_;
      QeString s = i->accessibleDescription();
      return s.isEmpty() ? i->toolTip() : s;
    }
    case Value: {
      if (!value_.isEmpty()) return value_;
      if (QeGraphicsSimpleTextItem* t = qeCast<QeGraphicsSimpleTextItem>(i)) return t->text();
      if (QeCheckBox* c = qeCast<QeCheckBox>(i)) {
        QeString s(c->isChecked() ? L"$Checked" : L"Unchecked");
        return s.append(textOf(c->textItem()));
      }
      if (QePushButton* b = qeCast<QePushButton>(i)) return textOf(b->textItem());
      QeString edit;
      if (qeAccessibleEditText(i, &edit)) return edit;
      if (QeProgressBar* p = qeCast<QeProgressBar>(i)) return progressDigits(p->value);
      return QeString();
    }
    case Help:
      return help_.isEmpty() ? i->whatsThis() : help_;
    case Accelerator:
      return shortcut_;
    default:
      return QeString();
  }
}

// For child k > 0 the role comes from a temporary interface of the k-th accessible child, which is
// deleted right after. For the item itself the widget-type checks run in this order and role_ is
// the fallback.
int QeAccessibleItem::role(int child) const {
  QeGraphicsItem* i = item();
  if (!i) return 0;
  if (child > 0) {
    QeVector<QeGraphicsItem*> list = accessibleChildren();
    if (child > list.size()) return 0;
    QeAccessibleInterface* c = QeAccessible::interfaceFor(list[child - 1]);
    const int r = c ? c->role(0) : 0;
    delete c;
    return r;
  }
  if (qeCast<QePushButton>(i)) return RolePushButton;
  if (qeCast<QeLabel>(i)) return RoleStaticText;
  if (qeAccessibleIsEdit(i)) return RoleText;
  if (qeCast<QeProgressBar>(i)) return RoleProgressBar;
  if (qeCast<QeScrollBar>(i)) return RoleScrollBar;
  if (qeCast<QeTitleBar>(i)) return RoleTitleBar;
  if (qeCast<QeImageWidget>(i)) return RoleImage;
  return role_;
}

int QeAccessibleItem::state(int child) const {
  QeGraphicsItem* i = item();
  // Children have no state here, and only the item itself does.
  if (!i || child != 0) return 0;
  int s = 0;
  // Each condition adds its own flag, so several can combine, e.g. a hidden disabled item gives
  // StateInvisible + StateUnavailable.
  if (!i->isVisible()) s += StateInvisible;
  if (i->focusPolicy() != 0) s += StateFocusable;
  if (i->hasFocus()) s += StateFocused;
  if (!i->isEnabled()) s += StateUnavailable;
  if (QeFrameWindow* w = qeCast<QeFrameWindow>(i)) {
    if (w->testFlag(QeGraphicsItem::kDraggable)) s += StateMovable;
    if (w->testAttribute(QeFrameWindow::kResizable)) s += StateSizeable;
  }
  return s;
}

// Kept as the Value text and also passed on to the edit widget; for an item that is not an edit
// only the stored text changes.
void QeAccessibleItem::setValue(const QeString& text) {
  value_ = text;
  if (QeGraphicsItem* i = item()) qeAccessibleSetEditText(i, text);
}

int QeAccessibleItem::actionCount(int) const { return 0; }

// The default action shares SetFocus's texts.
QeString QeAccessibleItem::actionText(int action, int kind, int child) const {
  return QeAccessibleInterface::actionText(action == DefaultAction ? SetFocus : action, kind,
                                           child);
}

// Only the default action and SetFocus on the object itself, and only for an enabled item. A frame
// window is activated, a checkbox toggled, and any other focusable item gets focus and then a
// click event; items that take no focus give false.
bool QeAccessibleItem::doAction(int action, int child, const QeVariant*) {
  QeGraphicsItem* i = item();
  if ((action != DefaultAction && action != SetFocus) || child != 0 || !i || !i->isEnabled())
    return false;
  if (QeFrameWindow* w = qeCast<QeFrameWindow>(i)) {
    SetActiveWindow(w->winId());
    return true;
  }
  if (QeCheckBox* c = qeCast<QeCheckBox>(i)) {
    c->setChecked(!c->isChecked());
    return true;
  }
  if (i->focusPolicy() == 0) return false;
  i->setFocus();
  // The item may be gone once its focus handlers ran.
  if (!(i = item())) return true;
  QeGraphicsScene* scene = dynamic_cast<QeGraphicsScene*>(i->scene());
  QeMouseClickedEvent click;
  click.clickedItem = i;
  // Sent through the scene's first view when there is one, otherwise straight to the item.
  if (scene && !scene->views().isEmpty())
    scene->views()[0]->sendEvent(i, &click);
  else
    i->sendEvent(&click);
  return true;
}
