// The accessible interface of the application object: its children are the open frame windows
// (popups and message windows of kind 1 or 2 left out), its name the active window's title and
// its one action activates a window. GUI thread only.
#pragma once

#include "qegui/QeAccessibleInterface.h"
#include "qegui/QeVector.h"

class QeApplication;
class QeFrameWindow;

class QeAccessibleApplication : public QeAccessibleInterface {
 public:
  explicit QeAccessibleApplication(QeApplication* app);

  // The listed windows, in the order of the application's window set.
  QeVector<QeFrameWindow*> windows() const;

  int childCount() const override;
  int indexOfChild(const QeAccessibleInterface* other) const override;
  int relationOf(int child, const QeAccessibleInterface* other, int otherChild) const override;
  int childAt(int x, int y) const override;
  int navigate(int relation, int index, QeAccessibleInterface** target) const override;
  QeString text(int kind, int child) const override;
  int role(int child) const override;
  int state(int child) const override;
  void setValue(const QeString&) override {}
  int actionCount(int child) const override;
  QeString actionText(int action, int kind, int child) const override;
  bool doAction(int action, int child, const QeVariant* parameters) override;

 private:
  QeFrameWindow* activeWindow() const;
};
