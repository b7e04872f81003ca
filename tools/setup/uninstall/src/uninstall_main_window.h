// The second stage's progress window: a bar that creeps forward on a timer and jumps with each
// reported file, a percentage, the list of deleted paths, and a finish page at the end. Its class
// is the uninstaller's own; the installer's main window is another class.
#pragma once

#include "qegui/QeFrameWindow.h"
#include <string>

#include "qegui/QeString.h"

class QeGraphicsPixmapItem;
class QeGraphicsSimpleTextItem;
class QeColumnPositioner;
class QeProgressBar;
class QePushButton;
class QeScrollArea;
class QeTimer;
class QeWidgetItem;

namespace uninstaller {

class WQMainWindow : public QeFrameWindow {
  QE_OBJECT(WQMainWindow)

 public:
  static constexpr int kWidth = 570;
  static constexpr int kHeight = 410;
  static constexpr int kTickMs = 300;
  static constexpr double kTickStep = 0.01;
  // The list keeps at most this many text items; the last one is overwritten once it is full.
  static constexpr int kMaxListItems = 200;

  WQMainWindow();
  ~WQMainWindow() override;
  static QeRttiObject* create() { return new WQMainWindow(); }

  // Adds a path to the pending ones; every second path flushes them into the list.
  void appendFileName(const QeString& path);
  void flushFileNames();
  void onSureClicked();
  void onProgressTimer();

  QeTimer* timer() const { return timer_; }
  QeProgressBar* progressBar() const { return bar_; }
  QeGraphicsSimpleTextItem* percentText() const { return percent_; }
  QeColumnPositioner* fileColumn() const;
  QeScrollArea* fileList() const { return fileList_; }
  QeWidgetItem* progressPage() const { return progressPage_; }
  QeWidgetItem* finishPage() const { return finishPage_; }
  QePushButton* closeButton() const { return close_; }
  QePushButton* minimiseButton() const { return minimise_; }
  QePushButton* finishButton() const { return finish_; }
  QeGraphicsSimpleTextItem* finishTitle() const { return finishTitle_; }
  QeGraphicsPixmapItem* backgroundItem() const { return background_; }
  const QeString& pendingNames() const { return pending_; }

 private:
  void buildTitleBar();
  void buildProgressPage();
  void buildFinishPage();
  void onWindowEvent(QeGraphicsItem* sender, QeEvent* e);
  void onResizeEvent(QeGraphicsItem* sender, QeEvent* e);
  void onCloseClicked(QeGraphicsItem* sender, QeEvent* e);
  void onMinimiseClicked(QeGraphicsItem* sender, QeEvent* e);
  void onFinishClicked(QeGraphicsItem* sender, QeEvent* e);
  void onFinishKeyUp(QeGraphicsItem* sender, QeEvent* e);
  void onProgress(const std::wstring& path, double ratio);
  // complete: the finish message's wParam; false when files of the product stayed.
  void onFinish(bool complete);
  void setBarValue(double value);

  QeTimer* timer_ = nullptr;
  QeGraphicsPixmapItem* background_ = nullptr;
  QePushButton* close_ = nullptr;
  QePushButton* minimise_ = nullptr;
  QeWidgetItem* progressPage_ = nullptr;
  QeScrollArea* fileList_ = nullptr;
  QeProgressBar* bar_ = nullptr;
  QeGraphicsSimpleTextItem* percent_ = nullptr;
  QeWidgetItem* finishPage_ = nullptr;
  QePushButton* finish_ = nullptr;
  QeGraphicsSimpleTextItem* finishTitle_ = nullptr;
  QeGraphicsItem* titleBar_ = nullptr;
  QeString pending_;
  int pendingCount_ = 0;
  bool blankPercent_ = false;
};

}  // namespace uninstaller
