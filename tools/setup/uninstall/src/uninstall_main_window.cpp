/*
 * Builds the uninstaller's fixed-size progress window and drives it from posted window messages
 * until it switches to the finish page. The constructor loads the picture pack and lays out a
 * title bar, a progress page and a hidden finish page over one background pixmap. It then connects
 * the window and resize events and starts a timer whose expiry nudges the bar forward. A progress
 * message carries a path and a ratio as heap payloads: onWindowEvent takes both and passes them to
 * onProgress, which batches paths into the scrolling list, advances the bar and rewrites the
 * percentage. The finish message stops the timer, flushes waiting paths, fills the bar and shows
 * the finish page, and only then enables the close button.
 */
#include "uninstall_main_window.h"

#include <memory>

#include "qegui/QeEvent.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QePositioner.h"
#include "qegui/QeProgressBar.h"
#include "qegui/QePushButton.h"
#include "qegui/QeScrollArea.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTimer.h"
#include "setup/posted_payload.h"
#include "setup/setup_log.h"
#include "uninstall_pictures.h"
#include "setup/uninstall_ui.h"

namespace uninstaller {

// Registered under "WQMainWindow", the name the installer's main window has too; the class id
// is shared by all setup windows, and nothing creates them by name or id.
QE_REGISTER_CLASS_IMPL(WQMainWindow, QeFrameWindow, 'WCWW', &WQMainWindow::create)

namespace {

using L = QeAnchorLine;
const QeColor kWhite(255, 255, 255);

// Makes a 350-pixel-high page pinned to the parent's left, right and bottom edges, so the progress
// and finish pages cover the same area and only their visibility decides which one shows.
QeWidgetItem* page(QeGraphicsItem* parent) {
  QeWidgetItem* p = new QeWidgetItem(parent);
  p->setHitTestType(QeWidgetItem::Caption);
  p->setHeight(350);
  anchorLine(p, L::kLeft, parent, L::kLeft);
  anchorLine(p, L::kRight, parent, L::kRight);
  anchorLine(p, L::kBottom, parent, L::kBottom);
  return p;
}

}  // namespace

WQMainWindow::WQMainWindow() : timer_(new QeTimer()) {
  // Must come before any packImage lookup below, because it registers the pack and its alias.
  prepareUninstallArt();
  setWindowTitle(QeString(L"岚铃助手卸载"));
  setAccessibleName(QeString(L"UninstMainWindow"));
  setGeometry(0, 0, kWidth, kHeight);
  // Alpha 0 makes the window colour fully transparent, so what shows is the pixmap item that fills
  // the window.
  setBackgroundColor(QeColor(0, 0, 0, 0));
  setHitTestType(Caption);
  setAttribute(kResizable, false);

  // The parent of the title bar and both pages; onFinish swaps its pixmap for the finish picture.
  background_ = new QeGraphicsPixmapItem(this);
  background_->setPixmap(loadImage(QeUrl(packImage(kUninstallPack, L"uninstall_bk.png"))));
  background_->anchors()->setFill(this);
  buildTitleBar();
  buildProgressPage();
  buildFinishPage();

  signalDispatch()->connect(QeWindowEvent::staticMetaClass(), this, &WQMainWindow::onWindowEvent);
  signalDispatch()->connect(QeResizeEvent::staticMetaClass(), this, &WQMainWindow::onResizeEvent);
  timer_->expired.connect(this, &WQMainWindow::onProgressTimer);
  // Each expiry adds kTickStep to the bar: 0.01 every 300 ms takes an untouched bar from 0 to its
  // maximum of 1 in 100 ticks, about 30 seconds.
  timer_->start(kTickMs);
}

WQMainWindow::~WQMainWindow() {
  // The timer is the one member the window allocates and frees itself; it is stopped before being
  // freed.
  timer_->stop();
  delete timer_;
}

void WQMainWindow::buildTitleBar() {
  titleBar_ = new QeGraphicsMarginsPixmapItem(background_);
  titleBar_->setHeight(50);
  anchorLine(titleBar_, L::kTop, background_, L::kTop, 0);
  anchorLine(titleBar_, L::kLeft, background_, L::kLeft, 2);
  anchorLine(titleBar_, L::kRight, background_, L::kRight, 2);

  close_ = addImageButton(titleBar_, L"closeButton", kUninstallPack, L"normal_close.png",
                          L"hover_close.png", L"press_close.png");
  anchorLine(close_, L::kTop, titleBar_, L::kTop, 6);
  anchorLine(close_, L::kRight, titleBar_, L::kRight, 6);
  // Stays disabled until onFinish, so the button cannot close the window while files are still
  // being removed.
  close_->setEnabled(false);
  close_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                    &WQMainWindow::onCloseClicked);

  minimise_ = addImageButton(titleBar_, L"minimumButton", kUninstallPack, L"min_normal.png",
                             L"min_hover.png", L"min_press.png");
  anchorLine(minimise_, L::kRight, close_, L::kLeft, 6);
  anchorLine(minimise_, L::kTop, close_, L::kTop, 0);
  minimise_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                       &WQMainWindow::onMinimiseClicked);
}

void WQMainWindow::buildProgressPage() {
  progressPage_ = page(background_);

  bar_ = new QeProgressBar(progressPage_);
  bar_->setBarMargins(0, 0, 0, 0);
  const QeString track = packImage(kUninstallPack, L"progressbar_bk.png");
  bar_->background()->setStateImage(QeGraphicsFrameItem::Normal, QeUrl(track));
  // The bar takes the track picture's own height.
  bar_->setHeight(loadImage(QeUrl(track)).size().height);
  bar_->setBarImage(packImage(kUninstallPack, L"progressbar.png"));
  anchorLine(bar_, L::kLeft, progressPage_, L::kLeft, 30);
  anchorLine(bar_, L::kRight, progressPage_, L::kRight, 30);
  anchorLine(bar_, L::kBottom, progressPage_, L::kBottom, 36);
  bar_->setFlag(kFocusable, false);
  bar_->setAcceptedMouseButtons(1, false);
  bar_->setHitTestType(Caption);
  bar_->setAccessibleName(QeString(L"progressBar"));
  // The range 0..1 lets a ratio (index / count) go straight into value, and the percentage is
  // value * 100.
  bar_->minimum = 0;
  bar_->maximum = 1;
  bar_->value = 0;
  bar_->updateBar();

  QeGraphicsSimpleTextItem* status =
      addSetupText(progressPage_, L"正在卸载...", 12, QeColor(153, 153, 153, 255));
  anchorLine(status, L::kLeft, bar_, L::kLeft);
  anchorLine(status, L::kTop, bar_, L::kBottom, 5);

  percent_ = addSetupText(progressPage_, L"0%", 12, QeColor(51, 51, 51, 255));
  anchorLine(percent_, L::kRight, bar_, L::kRight);
  anchorLine(percent_, L::kTop, bar_, L::kBottom, 8);

  // Leaves 65 pixels at the bottom for the bar and its two texts; the scroll area's widget is the
  // column that flushFileNames fills.
  fileList_ = new QeScrollArea(progressPage_);
  fileList_->background()->setVisible(false);
  fileList_->setWidget(new QeColumnPositioner());
  anchorLine(fileList_, L::kLeft, progressPage_, L::kLeft, 34);
  anchorLine(fileList_, L::kRight, progressPage_, L::kRight, 34);
  anchorLine(fileList_, L::kTop, progressPage_, L::kTop, 0);
  anchorLine(fileList_, L::kBottom, progressPage_, L::kBottom, 65);
  fileList_->setAccessibleName(QeString(L"contentArea"));
}

void WQMainWindow::buildFinishPage() {
  finishPage_ = page(background_);
  // Hidden until onFinish swaps the pages.
  finishPage_->setVisible(false);

  finish_ = addActionButton(finishPage_, L"finishButton", kUninstallPack, L"完成", 128);
  anchorLine(finish_, L::kHorizontalCenter, finishPage_, L::kHorizontalCenter);
  anchorLine(finish_, L::kBottom, finishPage_, L::kBottom, 65);
  finish_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                     &WQMainWindow::onFinishClicked);
  // Releasing Enter on the finish button does the same as clicking it.
  finish_->signalDispatch()->connect(QeKeyUpEvent::staticMetaClass(), this,
                                     &WQMainWindow::onFinishKeyUp);

  finishTitle_ = addSetupText(finishPage_, L"卸载已完成！", 32, kWhite);
  anchorLine(finishTitle_, L::kHorizontalCenter, finishPage_, L::kHorizontalCenter);
  anchorLine(finishTitle_, L::kTop, finishPage_, L::kTop, 45);
}

// Relies on buildProgressPage having set a QeColumnPositioner as the scroll area's widget.
QeColumnPositioner* WQMainWindow::fileColumn() const {
  return static_cast<QeColumnPositioner*>(fileList_->widget());
}

// For example, "a" leaves pendingCount_ at 1 and nothing flushed; "b" makes it 2, so "a\nb"
// becomes one list item and the count restarts at 0. An odd last path waits for onFinish's flush.
void WQMainWindow::appendFileName(const QeString& path) {
  ++pendingCount_;
  if (!pending_.isEmpty()) pending_.append(L'\n');
  pending_.append(path);
  if (pendingCount_ > 1) {
    pendingCount_ = 0;
    flushFileNames();
  }
}

void WQMainWindow::flushFileNames() {
  // onFinish calls this unconditionally; the early return keeps an empty item out of the list.
  if (pending_.isEmpty()) return;
  QeColumnPositioner* column = fileColumn();
  QeGraphicsSimpleTextItem* item;
  // With 200 items, index 199 is reused and its text replaced, so the list never grows past
  // kMaxListItems.
  if (column->children().size() >= kMaxListItems) {
    item = static_cast<QeGraphicsSimpleTextItem*>(column->children()[kMaxListItems - 1]);
  } else {
    item = addSetupText(column, L"", 12, QeColor(206, 206, 206, 255));
  }
  // Measures the joined text at 10 pixels under the list's width, and the item takes that
  // rectangle.
  const QeRectF r = item->font().boundingRect(pending_, fileList_->rect().width - 10);
  item->setTextAndRect(pending_, r);
  pending_.clear();
}

void WQMainWindow::setBarValue(double value) {
  // Clamps to the bar's range: a timer tick at 0.995 gives 1.005, which is stored as 1.
  if (value > bar_->maximum) value = bar_->maximum;
  if (value < bar_->minimum) value = bar_->minimum;
  bar_->value = value;
  bar_->updateBar();
}

void WQMainWindow::onProgressTimer() { setBarValue(bar_->value + kTickStep); }

void WQMainWindow::onProgress(const std::wstring& path, double ratio) {
  appendFileName(QeString(path.c_str(), static_cast<int>(path.size())));
  // The bar never moves back: if the timer has pushed it to 0.30 and the report says 0.25, it
  // stays at 0.30.
  setBarValue(ratio > bar_->value ? ratio : bar_->value);
  // Every second text has a leading blank, so the text item is measured anew each time.
  const int percent = static_cast<int>(bar_->value * 100);
  wchar_t text[16];
  _snwprintf(text, 16, blankPercent_ ? L" %d%%" : L"%d%%", percent);
  // _snwprintf leaves no terminator when it truncates, so the last slot is set to 0 by hand.
  text[15] = 0;
  // Flips on every report, so a leading blank comes on every second text.
  blankPercent_ = !blankPercent_;
  percent_->setText(QeString(text));
}

void WQMainWindow::onFinish(bool complete) {
  printLog(L"Clean finish, stop timer.");
  // Never "done" while files of the product stay behind.
  if (!complete) finishTitle_->setText(QeString(L"部分文件未能删除！"));
  // Stopped first so that no later tick moves the bar after it has been filled.
  timer_->stop();
  flushFileNames();
  // Takes the larger end of the range, which is 1 with the range set in buildProgressPage.
  setBarValue(bar_->maximum > bar_->minimum ? bar_->maximum : bar_->minimum);
  progressPage_->setVisible(false);
  background_->setPixmap(loadImage(QeUrl(packImage(kUninstallPack, L"finish_bk.png"))));
  finishPage_->setVisible(true);
  close_->setEnabled(true);
}

void WQMainWindow::onWindowEvent(QeGraphicsItem*, QeEvent* e) {
  const QeWindowEvent* w = static_cast<QeWindowEvent*>(e);
  if (w->message == MSG_UNINSTALL_PROGRESS) {
    // Both payloads are the bridge's heap objects, handed over with the message.
    std::unique_ptr<std::wstring> path = setup::takePosted<std::wstring>(w->wParam);
    // Both payloads are taken before the null check, so if one is missing the other is still freed
    // when its unique_ptr goes out of scope.
    std::unique_ptr<double> ratio = setup::takePosted<double>(static_cast<UINT_PTR>(w->lParam));
    if (path && ratio) onProgress(*path, *ratio);
  } else if (w->message == MSG_UNINSTALL_FINISH) {
    // The UI side posts 1 for complete and 0 otherwise; any nonzero value counts as complete.
    onFinish(w->wParam != 0);
  }
}

void WQMainWindow::onResizeEvent(QeGraphicsItem*, QeEvent*) {
  const QeRect g = geometry();
  // Puts back the fixed 570 by 410 size whenever a resize changes it.
  if (g.width() != kWidth || g.height() != kHeight) resize(QeSize(kWidth, kHeight));
}

void WQMainWindow::onCloseClicked(QeGraphicsItem*, QeEvent*) { close(); }

void WQMainWindow::onMinimiseClicked(QeGraphicsItem*, QeEvent*) { show(SW_SHOWMINIMIZED); }

void WQMainWindow::onFinishClicked(QeGraphicsItem*, QeEvent*) { onSureClicked(); }

void WQMainWindow::onFinishKeyUp(QeGraphicsItem*, QeEvent* e) {
  if (static_cast<QeKeyUpEvent*>(e)->key == VK_RETURN) onSureClicked();
}

// Both the finish click and Enter end here: the window is hidden, then closed.
void WQMainWindow::onSureClicked() {
  hide();
  close();
}

}  // namespace uninstaller
