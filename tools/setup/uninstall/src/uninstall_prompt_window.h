// The first stage's prompt: asks to confirm the removal, while the client still runs from the
// install folder asks to close it and retry, and, when the removal was refused before anything
// changed, says why; its button then only closes it. A small frameless window of fixed size.
#pragma once

#include "qegui/QeFrameWindow.h"
#include "setup/uninstall_interfaces.h"

class QeGraphicsSimpleTextItem;
class QePushButton;

class WQPromptWindow : public QeFrameWindow {
  QE_OBJECT(WQPromptWindow)

 public:
  enum Mode { ConfirmMode = 0, ClientRunningMode = 1, RefusedMode = 2 };
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 219;

  WQPromptWindow();
  ~WQPromptWindow() override;
  static QeRttiObject* create() { return new WQPromptWindow(); }

  void setControl(IUninstallControl* control) { control_ = control; }
  void setMode(int mode);
  // RefusedMode with the reason (an UninstallRefusal) shown and the focus on its button.
  void showRefusal(int reason);
  // Shows the prompt with the focus on the confirm button, so Enter confirms.
  void present();
  int mode() const { return mode_; }

  QePushButton* confirmButton() const { return confirm_; }
  QePushButton* cancelButton() const { return cancel_; }
  QePushButton* closeButton() const { return close_; }
  QeGraphicsSimpleTextItem* messageText() const { return message_; }
  QeGraphicsSimpleTextItem* retryLabel() const { return retry_; }
  QeGraphicsSimpleTextItem* retryLabel1() const { return retry1_; }
  QeGraphicsSimpleTextItem* reasonLabel() const { return reason_; }

 private:
  void buildCaption();
  void buildContent();
  void onWindowEvent(QeGraphicsItem* sender, QeEvent* e);
  void onResizeEvent(QeGraphicsItem* sender, QeEvent* e);
  void onConfirmClicked(QeGraphicsItem* sender, QeEvent* e);
  void onConfirmKeyUp(QeGraphicsItem* sender, QeEvent* e);
  void onCloseClicked(QeGraphicsItem* sender, QeEvent* e);
  void confirm();

  IUninstallControl* control_ = nullptr;
  QePushButton* confirm_ = nullptr;
  QeGraphicsItem* content_ = nullptr;
  int mode_ = ConfirmMode;
  QeGraphicsSimpleTextItem* message_ = nullptr;
  QeGraphicsSimpleTextItem* retry_ = nullptr;
  QeGraphicsSimpleTextItem* retry1_ = nullptr;
  QeGraphicsSimpleTextItem* reason_ = nullptr;
  QeGraphicsItem* captionBar_ = nullptr;
  QePushButton* cancel_ = nullptr;
  QePushButton* close_ = nullptr;
};
