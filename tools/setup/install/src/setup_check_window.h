// The small window shown while the installer checks that no other installer runs: it tells the
// user that another one runs (MSG_SETUP_EXIST), or opens the main window with the setup path and
// closes (MSG_SHOW_MAIN_UI). Its constructor registers the image packs and the "setup" alias.
// GUI thread only.
#pragma once

#include "qegui/QeFrameWindow.h"

class ISetupControl;
class QeGraphicsMarginsPixmapItem;
class QeGraphicsSimpleTextItem;
class QePushButton;
class WQSetupUI;

class WQCheckWindow : public QeFrameWindow {
  QE_OBJECT(WQCheckWindow)

 public:
  WQCheckWindow();
  ~WQCheckWindow() override;

  void setSetupUI(WQSetupUI* ui) { ui_ = ui; }
  void setControl(ISetupControl* control) { control_ = control; }

  QePushButton* cancelButton() const { return cancelButton_; }
  QePushButton* closeButton() const { return closeButton_; }
  QeGraphicsSimpleTextItem* statusLabel() const { return checkLabel_; }

 private:
  void onWindowEvent(QeGraphicsItem* sender, QeEvent* e);
  void onButtonClicked(QeGraphicsItem* sender, QeEvent* e);

  WQSetupUI* ui_ = nullptr;
  ISetupControl* control_ = nullptr;
  QePushButton* cancelButton_ = nullptr;
  QeGraphicsSimpleTextItem* checkLabel_ = nullptr;
  QeGraphicsMarginsPixmapItem* topPart_ = nullptr;
  QePushButton* closeButton_ = nullptr;
};
