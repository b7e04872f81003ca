// A check box: a push button without focus or background whose icon is the check mark of its
// state (normal, hover, pressed, focus, disabled; checked or not). A click toggles it, and every
// change of state is sent to the box as a QeCheckBoxEvent. GUI thread only.
#pragma once

#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QePushButton.h"

class QeCheckBox : public QePushButton {
  QE_OBJECT(QeCheckBox)

 public:
  explicit QeCheckBox(QeGraphicsItem* parent = nullptr);
  static QeRttiObject* create() { return new QeCheckBox(); }
  bool isChecked() const { return checked_ == 1; }
  void setChecked(bool on);
  void setText(const QeString& text);
  // 0 normal, 1 hover, 2 pressed, 3 focus, 4 disabled.
  int imageIndex() const;
  void applyCheckMark();

 private:
  int checked_ = 0;
};

class QeCheckBoxEventHandler : public QeWidgetEventHandler {
  QE_OBJECT(QeCheckBoxEventHandler)

 public:
  explicit QeCheckBoxEventHandler(QeGraphicsItem* box = nullptr,
                                  QeWidgetBackground* background = nullptr)
      : QeWidgetEventHandler(box, background) {}
  static QeRttiObject* create() { return new QeCheckBoxEventHandler(); }
  void mouseDown(QeMouseEvent* e) override;
  void mouseUp(QeMouseEvent* e) override;
  void mouseClicked(QeMouseEvent* e) override;
  void hoverEnter(QeHoverEvent* e) override;
  void hoverLeave(QeHoverEvent* e) override;
  void focusIn(QeFocusEvent* e) override;
  void focusOut(QeFocusEvent* e) override;

 private:
  void refresh();
};
