// Accessible interfaces of graphics items and frame windows: children are the visible child
// items (frame windows left out), texts, roles and values follow the item's class, the default
// action focuses and clicks the item (a check box toggles, a frame window becomes active), and
// relations and navigation are worked out from the items' screen rectangles. GUI thread only.
#pragma once

#include "qegui/QeAccessibleInterface.h"
#include "qegui/QeStringList.h"
#include "qegui/QeVector.h"

class QeGraphicsItem;

class QeAccessibleItem : public QeAccessibleInterface {
 public:
  QeAccessibleItem(QeGraphicsItem* item, int role, const QeString& name);

  // The item, null once it is gone.
  QeGraphicsItem* item() const;
  // The child items the interface reports, in child order.
  virtual QeVector<QeGraphicsItem*> accessibleChildren() const;

  int childCount() const override;
  int indexOfChild(const QeAccessibleInterface* other) const override;
  int relationOf(int child, const QeAccessibleInterface* other, int otherChild) const override;
  int childAt(int x, int y) const override;
  int navigate(int relation, int index, QeAccessibleInterface** target) const override;
  QeString text(int kind, int child) const override;
  QeRect rect(int child) const override;
  int role(int child) const override;
  int state(int child) const override;
  void setValue(const QeString& text) override;
  int actionCount(int child) const override;
  QeString actionText(int action, int kind, int child) const override;
  bool doAction(int action, int child, const QeVariant* parameters) override;

 protected:
  // The listed children of one item (visible, no frame windows), appended to out.
  static void listChildren(QeGraphicsItem* parent, QeVector<QeGraphicsItem*>& out);
  // The interface of the item's parent (the application for a parentless frame window), or null.
  QeAccessibleInterface* parentInterface() const;

  int role_;
  QeString name_;
  QeString description_;
  QeString value_;
  QeString help_;
  QeString shortcut_;
  QeStringList list_;
  mutable bool inRelation_ = false;
};

class QeAccessibleWindow : public QeAccessibleItem {
 public:
  QeAccessibleWindow(QeGraphicsItem* window, int role, const QeString& name)
      : QeAccessibleItem(window, role, name) {}
  // The children of the window's background item, then of the window, then of its popup layer.
  QeVector<QeGraphicsItem*> accessibleChildren() const override;
};
