// The installer's main window in a windowed run: the licence and folder page, the installing
// page with its progress bar and picture, and the finish page. It checks the chosen folder and
// the free space, hands the folder to the controller and starts the extraction, follows the
// extraction's messages (setup_ui.h), asks the user when the client runs or the install fails,
// and starts the client at the end when the user wants it. GUI thread only.
//
// Registered as "WQMainWindow" (id 'WCWW'); a class of the installer's own, apart from the
// uninstaller's window of the same registered name.
#pragma once

#include <string>

#include "qegui/QeFrameWindow.h"
#include "qegui/QeCountedRef.h"
#include "qegui/QeUrl.h"
#include "qegui/QeVector.h"

class ISetupControl;
class QeCheckBox;
class QeGraphicsMarginsPixmapItem;
class QeGraphicsPixmapItem;
class QeGraphicsSimpleTextItem;
class QeLabel;
class QeLineEdit;
class QeMessageBox;
class QeProgressBar;
class QePushButton;
class QeScrollArea;
class QeTimer;
class QeViewLink;
class QeWidgetItem;

namespace jzsetup {

class WQMainWindow : public QeFrameWindow {
  QE_OBJECT(WQMainWindow)

 public:
  enum Page { LicencePage = 0, InstallingPage = 1, FinishPage = 2 };
  enum PromptType { BadPath = 0, NoSpace = 1, ClientRunning = 2, ExtractFailed = 3 };
  static constexpr int kWidth = 570;
  static constexpr int kHeight = 410;

  WQMainWindow();
  ~WQMainWindow() override;

  void setSetupPath(const std::wstring& path);
  void setControl(ISetupControl* control) { control_ = control; }
  void focusInstallButton();

  int currentPage() const { return currentPage_; }
  const std::wstring& setupPath() const { return setupPath_; }
  unsigned requiredMB() const { return requiredMB_; }
  // The space the install needs, in MiB: set from the payload's size with the path; tests
  // give their own.
  void setRequiredMB(unsigned mb) { requiredMB_ = mb; }
  // The prompt or quit prompt on show, null when none is.
  QeMessageBox* openPrompt() const;
  QePushButton* installButton() const { return nextButton_; }
  QePushButton* finishButton() const { return finishButton_; }
  QePushButton* closeButton() const { return closeButton_; }
  QePushButton* minimumButton() const { return minimumButton_; }
  QePushButton* browseButton() const { return browseButton_; }
  QeCheckBox* agreementBox() const { return agreementBox_; }
  QeCheckBox* runBox() const { return runBox_; }
  QeLabel* agreementLabel() const { return agreementLabel_; }
  QeLineEdit* pathEdit() const { return pathEdit_; }
  QeProgressBar* progressBar() const { return progressBar_; }
  QeGraphicsSimpleTextItem* percentText() const { return percentText_; }
  QeGraphicsSimpleTextItem* requireLabel() const { return requireLabel_; }
  QeGraphicsSimpleTextItem* freeLabel() const { return freeLabel_; }
  QeGraphicsMarginsPixmapItem* licencePanel() const { return licencePanel_; }
  QeGraphicsSimpleTextItem* licenceText() const { return licenceText_; }
  QeGraphicsPixmapItem* carouselImage() const { return carousel_; }
  QeWidgetItem* page(int index) const;
  QeTimer* progressTimer() const { return timer_; }

  // The install button, the finish button, Enter and the finish message.
  void onNextClicked();
  // One tick of the progress creep (the timer's expiry).
  void onTimeout();
  // The folder picked in the browse dialog: "\Tandrel" is appended and the edit takes it.
  void takeBrowsedFolder(const std::wstring& folder);

 private:
  void _buildWindow();
  void _buildTitleBar();
  void _buildLicencePage();
  void _buildInstallingPage();
  void _buildFinishPage();
  QeWidgetItem* _addPage();
  void _fillPath();
  void _updateFreeSpace();
  void _updateRequiredSpace();
  void _setBackground(const wchar_t* image);
  void _switchPage(int from, int to);
  void _finish();
  void _showPrompt(int type);
  void _showQuitPrompt(bool ask);
  void _resetMouseState();
  QeMessageBox* _newPrompt(const wchar_t* icon);
  void _quitLoop();

  void onWindowEvent(QeGraphicsItem* sender, QeEvent* e);
  void onSysCommand(QeGraphicsItem* sender, QeEvent* e);
  void onResize(QeGraphicsItem* sender, QeEvent* e);
  void onButtonClicked(QeGraphicsItem* sender, QeEvent* e);
  void onKeyUp(QeGraphicsItem* sender, QeEvent* e);
  static void onViewKeyDown(QeViewLink* view, QeEvent* e);
  void onHoverEnter(QeGraphicsItem* sender, QeEvent* e);
  void onHoverLeave(QeGraphicsItem* sender, QeEvent* e);
  void onAgreementToggled(QeGraphicsItem* sender, QeEvent* e);
  void onPathEdited(QeGraphicsItem* sender, QeEvent* e);
  void onPromptAnswered(QeGraphicsItem* sender, QeEvent* e);
  void onQuitPromptAnswered(QeGraphicsItem* sender, QeEvent* e);
  void onBrowseClicked();
  void onProgress(int index, int count);
  void timerExpired() { onTimeout(); }

  int currentPage_ = LicencePage;
  ISetupControl* control_ = nullptr;
  std::wstring setupPath_;
  // False when the edit refused part of the last path put into it (its width limit).
  bool pathWhole_ = true;
  QeGraphicsMarginsPixmapItem* background_ = nullptr;
  QePushButton* closeButton_ = nullptr;
  QePushButton* minimumButton_ = nullptr;
  QeWidgetItem* pages_[3] = {};
  QePushButton* nextButton_ = nullptr;
  QePushButton* browseButton_ = nullptr;
  QeLineEdit* pathEdit_ = nullptr;
  QeGraphicsSimpleTextItem* requireLabel_ = nullptr;
  QeGraphicsSimpleTextItem* freeLabel_ = nullptr;
  QeCheckBox* agreementBox_ = nullptr;
  QeLabel* agreementLabel_ = nullptr;
  QeGraphicsMarginsPixmapItem* licencePanel_ = nullptr;
  QeScrollArea* licenceArea_ = nullptr;
  QeGraphicsSimpleTextItem* licenceText_ = nullptr;
  QeProgressBar* progressBar_ = nullptr;
  QeGraphicsSimpleTextItem* percentText_ = nullptr;
  QeGraphicsPixmapItem* carousel_ = nullptr;
  QeCheckBox* runBox_ = nullptr;
  QePushButton* finishButton_ = nullptr;
  QeTimer* timer_ = nullptr;
  unsigned requiredMB_ = 0;
  QeVector<QeUrl> carouselList_;
  double lastCarouselIndex_ = -1.0;
  QeCountedRef prompt_;
};

}  // namespace jzsetup
