/*
 * Builds and drives a three-page installer window: a licence-and-folder page, an installing page
 * with a progress bar and picture, and a finish page, all stacked on one background item with only
 * one page shown at a time. onNextClicked is the single step function: it checks the path and free
 * space, hands the path to the control object and starts extraction, and later moves to the finish
 * page and ends the run. Extraction reports back through window messages in onWindowEvent, which
 * feed onProgress. A 100 ms timer calls onTimeout, which creeps the bar forward between reports.
 * Clicks, Enter and Alt+F4 are all routed into these same methods, so the page state in
 * currentPage_ decides what each input does.
 */
#include "setup_main_window.h"

#include <cmath>
#include <cstdio>

#include <shlobj.h>

#include "qegui/QeAnchors.h"
#include "qegui/QeAnimation.h"
#include "qegui/QeCheckBox.h"
#include "qegui/QeCursor.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeImage.h"
#include "qegui/QeLabel.h"
#include "qegui/QeMessageBox.h"
#include "qegui/QePositioner.h"
#include "qegui/QeProgressBar.h"
#include "qegui/QePushButton.h"
#include "qegui/QeResourceLib.h"
#include "qegui/QeScrollArea.h"
#include "qegui/QeSimpleEdit.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTextDocument.h"
#include "qegui/QeTimer.h"
#include "setup/install_path.h"
#include "setup/setup_control.h"
#include "setup/setup_decompressor.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"
#include "setup/setup_ui.h"
#include "setup_pictures.h"

namespace jzsetup {

QE_REGISTER_CLASS(WQMainWindow, QeFrameWindow, 'WCWW')

namespace {

const QeColor kWhite(255, 255, 255);
const QeColor kGrey(153, 153, 153);
const QeColor kDark(51, 51, 51);
const QeColor kLinkBlue(76, 155, 234);
// Period of the progress timer; each expiry adds 0.002 to the bar in onTimeout, so an idle bar
// gains 0.02 per second.
constexpr int kTimerMs = 100;
constexpr int kHandCursor = 13;
// The edit's width limit: a character below U+0100 counts 1, any other 2.
constexpr int kPathWidth = 120;

// The percent text alternates between these two forms; one switch for the process.
bool g_percentWithBlank = false;

using L = QeAnchorLine;

// Animates the item's opacity from 0 to 1 over ms milliseconds; the animation is heap-allocated
// and removes itself once it stops, so callers keep no handle to it.
void fadeIn(QeGraphicsItem* item, int ms) {
  QePropertyAnimation* a = new QePropertyAnimation();
  a->setTargetObject(item);
  a->setPropertyName(QeString(L"opacity"));
  a->setStartValue(QeVariant(0.0));
  a->setEndValue(QeVariant(1.0));
  a->setEasingCurve(QeEasingCurve(0));
  a->setDuration(ms);
  a->start(QeAbstractAnimation::DeleteWhenStopped);
}

QeString decodeUtf8(const QeByteArray& bytes) {
  const char* data = bytes.constData();
  int size = bytes.size();
  // A leading UTF-8 byte-order mark (EF BB BF) is skipped so it does not appear as a character at
  // the start of the text.
  if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
      static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF) {
    data += 3;
    size -= 3;
  }
  // The conversion goes through the UTF-8 code page, so the bytes must be UTF-8 and an empty array
  // gives an empty string.
  const std::wstring text = toWideChar(data, size, CP_UTF8);
  return QeString(text.c_str(), static_cast<int>(text.size()));
}

// Copies by the string's size rather than up to a terminator, so embedded nulls are kept.
std::wstring toStd(const QeString& s) { return std::wstring(s.c_str(), s.size()); }

// Texts of the window (written as escapes: the source stays ASCII).
const wchar_t kTitle[] = L"\x5c9a\x94c3\x52a9\x624b \x5b89\x88c5";                // 岚铃助手 安装
const wchar_t kFolderCaption[] = L"\x5b89\x88c5\x76ee\x5f55";                    // 安装目录
const wchar_t kRequired[] = L"\x6240\x9700\x7a7a\x95f4\xff1a";                   // 所需空间：
const wchar_t kFree[] = L"\x53ef\x7528\x7a7a\x95f4\xff1a";                       // 可用空间：
const wchar_t kAgreementBox[] = L"\x6211\x5df2\x9605\x8bfb\x4e86";               // 我已阅读了
const wchar_t kAgreementLink[] = L"\x4f7f\x7528\x534f\x8bae";                    // 使用协议
const wchar_t kInstallNow[] = L"\x7acb\x5373\x5b89\x88c5";                       // 立即安装
const wchar_t kInstalling[] = L"\x6b63\x5728\x5b89\x88c5...";                    // 正在安装...
const wchar_t kRunNow[] = L"\x7acb\x5373\x8fd0\x884c\x5c9a\x94c3\x52a9\x624b";   // 立即运行岚铃助手
const wchar_t kFinish[] = L"\x5b8c\x6210";                                       // 完成
const wchar_t kDone[] = L"\x5b89\x88c5\x5df2\x5b8c\x6210\xff01";                 // 安装已完成！

}  // namespace

WQMainWindow::WQMainWindow() { _buildWindow(); }

// The timer is stopped before deletion so no expiry can call onTimeout on a window being
// destroyed.
WQMainWindow::~WQMainWindow() {
  if (timer_) timer_->stop();
  delete timer_;
}

QeWidgetItem* WQMainWindow::page(int index) const {
  // Any index outside 0..2 gives null rather than reading past pages_.
  return index >= 0 && index < 3 ? pages_[index] : nullptr;
}

QeMessageBox* WQMainWindow::openPrompt() const {
  // Returns the held prompt only when it is a message box and still visible; a prompt that has
  // been closed counts as none.
  QeMessageBox* box = qeCast<QeMessageBox>(prompt_.get());
  return box && box->isVisible() ? box : nullptr;
}

// --- building ----------------------------------------------------------------------------------

void WQMainWindow::_buildWindow() {
  setWindowIcon(102);
  timer_ = new QeTimer();
  timer_->expired.connect(this, &WQMainWindow::timerExpired);
  setWindowTitle(QeString(kTitle));
  setHitTestType(Caption);
  setBackgroundColor(QeColor(0, 0, 0, 0));
  background_ = new QeGraphicsMarginsPixmapItem(this);
  background_->setObjectName(QeString(L"background"));
  background_->setPixmap(QeUrl(packImage(kSetupPack, L"setup_bk.png")));
  background_->anchors()->setFill(this);
  setGeometry(0, 0, kWidth, kHeight);
  setAttribute(kResizable, false);
  setAccessibleName(QeString(L"SetupMainWindow"));

  // The pages are built after the background because each page is parented and anchored to
  // background_; the installing and finish pages are then hidden so the licence page shows first.
  _buildTitleBar();
  _buildLicencePage();
  _buildInstallingPage();
  pages_[InstallingPage]->setVisible(false);
  _buildFinishPage();
  pages_[FinishPage]->setVisible(false);

  QeEventSignalDispatch* d = signalDispatch();
  d->connect(QeWindowEvent::staticMetaClass(), this, &WQMainWindow::onWindowEvent);
  d->connect(QeWinSysCommandEvent::staticMetaClass(), this, &WQMainWindow::onSysCommand);
  d->connect(QeResizeEvent::staticMetaClass(), this, &WQMainWindow::onResize);
  if (QeViewEventHandler* h = view()->eventHandler())
    h->setCallback(QeKeyDownEvent::staticMetaClass(), &WQMainWindow::onViewKeyDown);

  // The list holds a single picture, so onTimeout only ever shows index 0.
  carouselList_.clear();
  carouselList_.append(QeUrl(packImage(kSetupPack, L"switch_in_decompress_zh-CN.png")));
}

void WQMainWindow::_buildTitleBar() {
  QeGraphicsMarginsPixmapItem* strip = new QeGraphicsMarginsPixmapItem(background_);
  strip->setMargins(QeMargins(2, 0, 2, 0));
  // The strip sits across the top 48 pixels of the background; the pages, 350 high and anchored to
  // the bottom of the 410-high window, leave a 60-pixel band above them.
  strip->setHeight(48);
  anchorLine(strip, L::kTop, background_, L::kTop);
  anchorLine(strip, L::kLeft, background_, L::kLeft);
  anchorLine(strip, L::kRight, background_, L::kRight);

  closeButton_ = addImageButton(strip, L"closeButton", kSetupPack,
                                L"normal_close.png", L"hover_close.png", L"press_close.png");
  anchorLine(closeButton_, L::kTop, strip, L::kTop, 6);
  anchorLine(closeButton_, L::kRight, strip, L::kRight, 6);

  minimumButton_ = addImageButton(strip, L"minimumButton", kSetupPack,
                                  L"min_normal.png", L"min_hover.png", L"min_press.png");
  // The minimise button sits 6 pixels to the left of the close button and shares its top edge.
  anchorLine(minimumButton_, L::kRight, closeButton_, L::kLeft, 6);
  anchorLine(minimumButton_, L::kTop, closeButton_, L::kTop);

  // Both title buttons go to onButtonClicked, which tells them apart by sender.
  for (QePushButton* b : {closeButton_, minimumButton_})
    b->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                 &WQMainWindow::onButtonClicked);
}

QeWidgetItem* WQMainWindow::_addPage() {
  QeWidgetItem* p = new QeWidgetItem(background_);
  // Each page is 350 high and pinned to the bottom and sides of the background, so all three pages
  // occupy the same area and switching is purely a change of visibility.
  p->setHeight(350);
  p->setHitTestType(Caption);
  p->setFlag(kFocusable, false);
  anchorLine(p, L::kLeft, background_, L::kLeft);
  anchorLine(p, L::kRight, background_, L::kRight);
  anchorLine(p, L::kBottom, background_, L::kBottom);
  // A page is only a container: no frame of its own.
  p->background()->setVisible(false);
  return p;
}

void WQMainWindow::_buildLicencePage() {
  QeWidgetItem* p = pages_[LicencePage] = _addPage();
  p->setObjectName(QeString(L"licencePage"));

  QeGraphicsSimpleTextItem* caption = addSetupText(p, kFolderCaption, 14, kGrey);
  anchorLine(caption, L::kLeft, p, L::kLeft, 28);
  anchorLine(caption, L::kBottom, p, L::kBottom, 140);

  QeGraphicsMarginsPixmapItem* editFrame = new QeGraphicsMarginsPixmapItem(p);
  editFrame->setMargins(QeMargins(4, 4, 4, 4));
  editFrame->setPixmap(QeUrl(packImage(kSetupPack, L"edit_bk.png")));
  anchorLine(editFrame, L::kLeft, p, L::kLeft, 30);
  anchorLine(editFrame, L::kRight, p, L::kRight, 30);
  anchorLine(editFrame, L::kTop, caption, L::kBottom, 9);

  browseButton_ = addImageButton(editFrame, L"broswerButton", kSetupPack,
                                 L"broswer_bk.png", L"broswer_hover.png", L"broswer_press.png");
  anchorLine(browseButton_, L::kRight, editFrame, L::kRight, 12);
  anchorLine(browseButton_, L::kVerticalCenter, editFrame, L::kVerticalCenter);

  pathEdit_ = new QeLineEdit(editFrame);
  pathEdit_->setObjectName(QeString(L"setupPathEdit"));
  pathEdit_->setAccessibleName(QeString(L"setupPathEdit"));
  pathEdit_->background()->setVisible(false);
  pathEdit_->setHeight(22);
  // The validator caps what the edit accepts, which is why setText and appendText can take fewer
  // characters than they are given; pathWhole_ records that case.
  pathEdit_->addValidater(new QeNumWidthDocValidater(pathEdit_->document(), kPathWidth));
  anchorLine(pathEdit_, L::kLeft, editFrame, L::kLeft, 8);
  anchorLine(pathEdit_, L::kRight, browseButton_, L::kLeft, 12);
  anchorLine(pathEdit_, L::kVerticalCenter, editFrame, L::kVerticalCenter);

  requireLabel_ = addSetupText(p, kRequired, 0, kGrey, L"requireLabel");
  anchorLine(requireLabel_, L::kLeft, p, L::kLeft, 30);
  anchorLine(requireLabel_, L::kTop, editFrame, L::kBottom, 8);
  freeLabel_ = addSetupText(p, kFree, 0, kGrey, L"freeLabel");
  anchorLine(freeLabel_, L::kLeft, requireLabel_, L::kRight, 24);
  anchorLine(freeLabel_, L::kTop, requireLabel_, L::kTop);

  agreementBox_ = new QeCheckBox(p);
  agreementBox_->setObjectName(QeString(L"agreementCheckbox"));
  agreementBox_->setAccessibleName(QeString(L"agreementCheckbox"));
  // The box starts checked, so the install button starts enabled; onAgreementToggled only reacts
  // to later changes.
  agreementBox_->setChecked(true);
  agreementBox_->setText(QeString(kAgreementBox));
  agreementBox_->textItem()->setFont(setupFont(0, kGrey));
  agreementBox_->textItem()->anchors()->setVerticalCenterOffset(1);
  agreementBox_->adjustSize();
  // Its height is its content's too (the taller of the mark and the caption), so that the link
  // placed at its top + 1 shares the caption's line.
  agreementBox_->setHeight(std::fmax(agreementBox_->iconItem()->rect().height,
                                     agreementBox_->textItem()->rect().height));
  anchorLine(agreementBox_, L::kLeft, p, L::kLeft, 30);
  anchorLine(agreementBox_, L::kBottom, p, L::kBottom, 20);
  agreementBox_->signalDispatch()->connect(QeCheckBoxEvent::staticMetaClass(), this,
                                           &WQMainWindow::onAgreementToggled);

  agreementLabel_ = new QeLabel(p);
  agreementLabel_->setObjectName(QeString(L"agreementLabel"));
  agreementLabel_->setAccessibleName(QeString(L"agreementLabel"));
  agreementLabel_->setFlag(kFocusable | kHover, true);
  agreementLabel_->setAcceptedMouseButtons(1, true);
  agreementLabel_->textItem()->setFont(
      QeFont(setupFont(0, kLinkBlue).family(), QeFont::defaultFont().size(), QeFont::Underline,
             kLinkBlue));
  agreementLabel_->setContentMargins(QeMargins(0, 0, 0, 0));
  agreementLabel_->setText(QeString(kAgreementLink));
  anchorLine(agreementLabel_, L::kLeft, agreementBox_, L::kRight, -8);
  anchorLine(agreementLabel_, L::kTop, agreementBox_, L::kTop, 1);

  nextButton_ = addActionButton(p, L"nextButton", kSetupPack, kInstallNow, 148);
  anchorLine(nextButton_, L::kRight, p, L::kRight, 30);
  anchorLine(nextButton_, L::kBottom, p, L::kBottom, 18);

  // The licence panel, over the page's upper part while it is open.
  licencePanel_ = new QeGraphicsMarginsPixmapItem(p);
  licencePanel_->setObjectName(QeString(L"licencePanel"));
  // A z value of 5 places the panel above the page's other items while it is shown; the agreement
  // link toggles its visibility.
  licencePanel_->setZValue(5);
  licencePanel_->setVisible(false);
  anchorLine(licencePanel_, L::kTop, p, L::kTop);
  // The panel ends 65 pixels above the page bottom, so with a 350-high page it is 285 high,
  // leaving the checkbox and install button row uncovered.
  anchorLine(licencePanel_, L::kBottom, p, L::kBottom, 65);
  anchorLine(licencePanel_, L::kLeft, p, L::kLeft, 1);
  anchorLine(licencePanel_, L::kRight, p, L::kRight, 1);
  QeGraphicsMarginsPixmapItem* licenceFrame = new QeGraphicsMarginsPixmapItem(licencePanel_);
  licenceFrame->setMargins(QeMargins(6, 0, 100, 0));
  licenceFrame->setPixmap(QeUrl(packImage(kSetupPack, L"licence_bk.png")));
  licenceFrame->setHeight(280);
  anchorLine(licenceFrame, L::kTop, licencePanel_, L::kTop);
  anchorLine(licenceFrame, L::kLeft, licencePanel_, L::kLeft);
  anchorLine(licenceFrame, L::kRight, licencePanel_, L::kRight);
  licenceArea_ = new QeScrollArea(licenceFrame);
  licenceArea_->setObjectName(QeString(L"licenceScollArea"));
  licenceArea_->setAccessibleName(QeString(L"licenceScollArea"));
  licenceArea_->background()->setVisible(false);
  anchorLine(licenceArea_, L::kTop, licenceFrame, L::kTop);
  anchorLine(licenceArea_, L::kBottom, licenceFrame, L::kBottom, 8);
  anchorLine(licenceArea_, L::kLeft, licenceFrame, L::kLeft);
  anchorLine(licenceArea_, L::kRight, licenceFrame, L::kRight);
  // The column holds a spacer and the text wrapped to the column's width (the area's, less 12
  // on the left and 20 on the right).
  QeColumnPositioner* column = new QeColumnPositioner();
  QeGraphicsRectItem* spacer = new QeGraphicsRectItem(column);
  spacer->setColor(QeColor(0, 0, 0, 0));
  spacer->setSize(1, 10);
  // The width is read from the area's rect at build time; for example, an area 500 wide gives 500
  // - 12 - 20 = 468 for wrapping.
  const double width = licenceArea_->rect().width - 12 - 20;
  licenceText_ = new QeGraphicsSimpleTextItem(column);
  licenceText_->setObjectName(QeString(L"licenceText"));
  licenceText_->setAccessibleName(QeString(L"licenceText"));
  QeFont font = QeFont::defaultFont();
  font.setColor(kDark);
  licenceText_->setFont(font);
  const QeString text =
      decodeUtf8(loadResourceData(QeUrl(packImage(kSetupPack, L"licence_zh-CN.txt"))));
  // The text's rect is measured with the wrapping width, so the scroll area gets the full wrapped
  // height to scroll through.
  licenceText_->setTextAndRect(text, font.boundingRect(text, width));
  column->setPos(QePointF(12, 0));
  licenceArea_->setWidget(column);

  agreementLabel_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                             &WQMainWindow::onButtonClicked);
  // Only the browse button and the link swap the cursor on hover; the enter and leave handlers
  // push and pop it in pairs.
  for (QeWidgetItem* w : {static_cast<QeWidgetItem*>(browseButton_),
                          static_cast<QeWidgetItem*>(agreementLabel_)}) {
    w->signalDispatch()->connect(QeHoverEnterEvent::staticMetaClass(), this,
                                 &WQMainWindow::onHoverEnter);
    w->signalDispatch()->connect(QeHoverLeaveEvent::staticMetaClass(), this,
                                 &WQMainWindow::onHoverLeave);
  }
  browseButton_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                           &WQMainWindow::onButtonClicked);
  nextButton_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                         &WQMainWindow::onButtonClicked);
  // Enter released on the install button acts as a click, via onKeyUp.
  nextButton_->signalDispatch()->connect(QeKeyUpEvent::staticMetaClass(), this,
                                         &WQMainWindow::onKeyUp);
}

void WQMainWindow::_buildInstallingPage() {
  QeWidgetItem* p = pages_[InstallingPage] = _addPage();
  p->setObjectName(QeString(L"installingPage"));

  carousel_ = new QeGraphicsPixmapItem(p);
  carousel_->setObjectName(QeString(L"carouselImage"));
  anchorLine(carousel_, L::kHorizontalCenter, p, L::kHorizontalCenter);
  // The negative offset lifts the picture 50 pixels above the page's top, into the band under the
  // title strip.
  anchorLine(carousel_, L::kTop, p, L::kTop, -50);

  progressBar_ = new QeProgressBar(p);
  progressBar_->setAccessibleName(QeString(L"progressBar"));
  progressBar_->setBarMargins(0, 0, 0, 0);
  progressBar_->setFlag(kFocusable, false);
  progressBar_->setHitTestType(Caption);
  const QeUrl barBack(packImage(kSetupPack, L"progressbar_bk.png"));
  // Every frame state from Normal to Disabled gets the same background image, so the bar looks the
  // same whether or not it is enabled.
  for (int state = QeGraphicsFrameItem::Normal; state <= QeGraphicsFrameItem::Disabled; ++state)
    progressBar_->background()->setStateImage(state, barBack);
  progressBar_->setBarImage(packImage(kSetupPack, L"progressbar.png"));
  // The bar runs from 0 to 1, so its value is a fraction; onProgress scales it by 100 for the
  // percent text.
  progressBar_->minimum = 0;
  progressBar_->maximum = 1;
  progressBar_->value = 0;
  // The bar's height is taken from its background image, so the image and the bar stay the same
  // size.
  progressBar_->setHeight(loadImage(barBack).size().height);
  anchorLine(progressBar_, L::kLeft, p, L::kLeft, 30);
  anchorLine(progressBar_, L::kRight, p, L::kRight, 30);
  anchorLine(progressBar_, L::kBottom, p, L::kBottom, 36);
  progressBar_->updateBar();

  QeGraphicsSimpleTextItem* installing = addSetupText(p, kInstalling, 12, kGrey);
  anchorLine(installing, L::kLeft, progressBar_, L::kLeft);
  anchorLine(installing, L::kTop, progressBar_, L::kBottom, 5);
  percentText_ = addSetupText(p, L"0%", 12, kDark, L"percentText");
  anchorLine(percentText_, L::kRight, progressBar_, L::kRight);
  anchorLine(percentText_, L::kTop, progressBar_, L::kBottom, 8);
}

void WQMainWindow::_buildFinishPage() {
  QeWidgetItem* p = pages_[FinishPage] = _addPage();
  p->setObjectName(QeString(L"finishPage"));

  runBox_ = new QeCheckBox(p);
  runBox_->setObjectName(QeString(L"runWQCheckbox"));
  runBox_->setAccessibleName(QeString(L"runWQCheckbox"));
  // Checked by default, so _finish starts the client unless the user unticks it.
  runBox_->setChecked(true);
  runBox_->setText(QeString(kRunNow));
  runBox_->textItem()->setFont(setupFont(0, kGrey));
  runBox_->adjustSize();
  anchorLine(runBox_, L::kHorizontalCenter, p, L::kHorizontalCenter);
  anchorLine(runBox_, L::kBottom, p, L::kBottom, 115);

  finishButton_ = addActionButton(p, L"finishButton", kSetupPack, kFinish, 108);
  anchorLine(finishButton_, L::kHorizontalCenter, p, L::kHorizontalCenter);
  anchorLine(finishButton_, L::kBottom, p, L::kBottom, 56);
  finishButton_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                           &WQMainWindow::onButtonClicked);
  finishButton_->signalDispatch()->connect(QeKeyUpEvent::staticMetaClass(), this,
                                           &WQMainWindow::onKeyUp);

  QeGraphicsSimpleTextItem* title = addSetupText(p, kDone, 32, kWhite, L"finishTitle");
  anchorLine(title, L::kHorizontalCenter, p, L::kHorizontalCenter);
  anchorLine(title, L::kTop, p, L::kTop, 55);
}

// --- path and space ---------------------------------------------------------------------------

void WQMainWindow::setSetupPath(const std::wstring& path) {
  // The path is stored before _fillPath so the free-space and required-space labels are computed
  // for this path.
  setupPath_ = path;
  _fillPath();
  // The edit's change handler is connected only after the initial fill.
  pathEdit_->signalDispatch()->connect(QeTextEditEvent::staticMetaClass(), this,
                                       &WQMainWindow::onPathEdited);
}

void WQMainWindow::_fillPath() {
  const QeString text(setupPath_.c_str(), static_cast<int>(setupPath_.size()));
  // pathWhole_ is false when the edit took fewer characters than the path has; onNextClicked then
  // refuses the path with the bad-path prompt.
  pathWhole_ = pathEdit_->setText(text) == text.size();
  _updateFreeSpace();
  _updateRequiredSpace();
}

void WQMainWindow::_updateFreeSpace() {
  wchar_t figure[64];
  // The free space in MB is divided by 1024 and shown with two decimals; for example, 20480 MB
  // gives "20.00".
  _snwprintf(figure, 63, L"%.2f", freeDiskSpaceMB(setupPath_) / 1024.0);
  // _snwprintf leaves no terminator when the text fills the buffer, so the last slot is set to
  // zero by hand.
  figure[63] = 0;
  freeLabel_->setText(QeString(kFree) + figure + L"G");
}

void WQMainWindow::_updateRequiredSpace() {
  const void* data = nullptr;
  size_t size = 0;
  // When the payload resource cannot be loaded, requiredMB_ and its label keep their earlier
  // values, 0 and the bare caption on the first call.
  if (!loadPayloadResource(&data, &size)) return;
  // Required MB is four times the payload size in bytes shifted down by 20 bits; for example, a
  // 52,428,800-byte payload gives 209,715,200 >> 20 = 200.
  requiredMB_ = static_cast<unsigned>((static_cast<unsigned long long>(size) * 4) >> 20);
  wchar_t figure[32];
  _snwprintf(figure, 31, L"%u", requiredMB_);
  figure[31] = 0;
  requireLabel_->setText(QeString(kRequired) + figure + L"M");
}

void WQMainWindow::onPathEdited(QeGraphicsItem*, QeEvent*) {
  setupPath_ = toStd(pathEdit_->text());
  // What the user typed went in through the validator: the edit holds the whole path.
  pathWhole_ = true;
  // Only the free space is refreshed; the required space depends on the payload alone, not on the
  // path.
  _updateFreeSpace();
}

void WQMainWindow::takeBrowsedFolder(const std::wstring& folder) {
  // An empty folder, such as from a cancelled or failed browse, leaves the path unchanged.
  if (folder.empty()) return;
  const std::wstring path = withBackslash(folder) + kProductName;
  // The document is cleared and appended to directly, so the new path replaces the old one under
  // the same width limit as typed text.
  pathEdit_->document()->clear();
  const QeString text(path.c_str(), static_cast<int>(path.size()));
  // As in _fillPath, a path longer than the edit accepts leaves pathWhole_ false.
  pathWhole_ = pathEdit_->document()->appendText(text) == text.size();
  pathEdit_->refresh();
  // The stored path is read back from the edit, so it matches what is shown, including any cut.
  setupPath_ = toStd(pathEdit_->text());
  _updateFreeSpace();
}

void WQMainWindow::onBrowseClicked() {
  BROWSEINFOW info = {};
  info.hwndOwner = winId();
  info.lpszTitle = L"";
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
  // BIF_RETURNONLYFSDIRS limits the choice to file-system folders; a null result means the dialog
  // was cancelled.
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return;
  wchar_t folder[MAX_PATH] = {};
  // A selection with no file-system path, or an empty one, is dropped.
  const bool ok = SHGetPathFromIDListW(chosen, folder) && folder[0];
  // The item list returned by the dialog is owned by the caller and is freed with CoTaskMemFree
  // whether or not a path was obtained.
  CoTaskMemFree(chosen);
  if (ok) takeBrowsedFolder(folder);
}

// --- pages -------------------------------------------------------------------------------------

void WQMainWindow::focusInstallButton() { nextButton_->setFocus(); }

void WQMainWindow::_setBackground(const wchar_t* image) {
  background_->setPixmap(QeUrl(packImage(kSetupPack, image)));
}

void WQMainWindow::_switchPage(int from, int to) {
  // The old page is hidden before the new one is shown, so the two are never visible together.
  pages_[from]->setVisible(false);
  pages_[to]->setVisible(true);
  // The new page fades in over 500 ms.
  fadeIn(pages_[to], 500);
}

void WQMainWindow::onNextClicked() {
  printLog(L"WQMainWindow::onNextClicked, current page is %d", currentPage_);
  // currentPage_ chooses the step: the licence page installs, the installing page moves to the
  // finish page, and any other value ends the run through _finish.
  switch (currentPage_) {
    case LicencePage: {
      // A path the edit did not take whole is not the path on show: refuse it as well.
      if (!pathWhole_ || !isAcceptedInstallFolder(setupPath_)) {
        _showPrompt(BadPath);
        return;
      }
      // Free space is checked again here, not taken from the label, so changes since the path was
      // entered are seen; for example, 150 MB free against 200 required gives the no-space prompt.
      if (freeDiskSpaceMB(setupPath_) < static_cast<double>(requiredMB_)) {
        _showPrompt(NoSpace);
        return;
      }
      // Spaces are trimmed only after both checks, so the path handed to the control object
      // differs from the one that was checked.
      trimSpaces(setupPath_);
      // A null control is allowed; the page still switches without any path being set or
      // extraction started.
      if (control_) control_->setInstallPath(setupPath_);
      _setBackground(L"installing_bk.png");
      _switchPage(LicencePage, InstallingPage);
      // Extraction is started after the installing page is shown, so progress messages find the
      // bar visible.
      if (control_) control_->startDecompress(true);
      currentPage_ = InstallingPage;
      // The close button is disabled while extraction runs; onSysCommand also ignores close
      // outside the licence page.
      closeButton_->setEnabled(false);
      break;
    }
    case InstallingPage:
      // This case is reached from the finish message in onWindowEvent; the finish page's focus
      // lets Enter trigger the finish button through onKeyUp.
      _setBackground(L"finish_bk.png");
      _switchPage(InstallingPage, FinishPage);
      currentPage_ = FinishPage;
      closeButton_->setEnabled(true);
      finishButton_->setFocus();
      break;
    default:
      // Reached from the finish page's button or Enter.
      _finish();
      break;
  }
}

// Posts WM_QUIT, which ends the thread's message loop after the current message returns.
void WQMainWindow::_quitLoop() { PostQuitMessage(0); }

void WQMainWindow::_finish() {
  // Outside the finish page, closing goes through the asking quit prompt instead of ending at
  // once.
  if (currentPage_ != FinishPage) {
    _showQuitPrompt(true);
    return;
  }
  // The window is hidden before the client is started and the loop is ended.
  hide();
  if (control_) {
    if (runBox_->isChecked()) control_->runApp();
    // Auto-run is switched off whether or not the client was started here.
    control_->setAutoRun(false);
  }
  _quitLoop();
}

// --- messages ------------------------------------------------------------------------------------

void WQMainWindow::onWindowEvent(QeGraphicsItem*, QeEvent* e) {
  QeWindowEvent* w = static_cast<QeWindowEvent*>(e);
  // Each handled message sets the event accepted; unknown messages return early and stay
  // unaccepted for other handlers.
  switch (w->message) {
    case MSG_WQ_RUNNING:
      _showPrompt(ClientRunning);
      break;
    case MSG_RETRY_DECOMPRESS:
      // On a failed extraction the creep timer stops so the bar stays where it was while the
      // failure prompt shows.
      timer_->stop();
      _showPrompt(ExtractFailed);
      break;
    case MSG_DECOMPRESS_PROGRESS:
      onProgress(static_cast<int>(w->wParam), static_cast<int>(w->lParam));
      break;
    case MSG_DECOMPRESS_FINISH:
      // The bar is filled to its maximum before advancing, so the installing page ends at 100%
      // before it is hidden.
      timer_->stop();
      progressBar_->value = progressBar_->maximum;
      progressBar_->updateBar();
      // Reuses the same step as the buttons: with currentPage_ on the installing page, this moves
      // to the finish page.
      onNextClicked();
      break;
    case MSG_QUIT_SETUP:
      timer_->stop();
      _showQuitPrompt(false);
      break;
    default:
      return;
  }
  w->setAccepted(true);
}

void WQMainWindow::onProgress(int index, int count) {
  // The creep timer starts with the first progress message and keeps running until a finish,
  // failure or quit message stops it.
  if (!timer_->isActive()) timer_->start(kTimerMs);
  // Extraction progress fills at most 90% of the bar; for example, index 5 of count 10 gives 0.45.
  // A count of 0 or less gives 0.
  double v = count > 0 ? index * 0.9 / count : 0.0;
  // The bar never moves back: when the timer creep has passed the reported value, the current
  // value is kept.
  if (progressBar_->value > v) v = progressBar_->value;
  // The value is clamped to the bar's 0..1 range.
  v = std::fmin(std::fmax(v, progressBar_->minimum), progressBar_->maximum);
  progressBar_->value = v;
  progressBar_->updateBar();
  wchar_t text[100];
  // The percent is the clamped value times 100, truncated; 0.45 shows as "45%", or with a leading
  // blank on alternate calls.
  _snwprintf(text, 99, g_percentWithBlank ? L" %d%%" : L"%d%%", static_cast<int>(v * 100));
  text[99] = 0;
  percentText_->setText(QeString(text));
  // Toggling on each call means two consecutive updates never write the same string, even when the
  // percent has not changed.
  g_percentWithBlank = !g_percentWithBlank;
}

void WQMainWindow::onTimeout() {
  const double v = progressBar_->value;
  // With the value in 0..1, the floor of the square root is 0 for every value below 1 and 1 only
  // at 1.
  const double i = std::floor(std::sqrt(std::fabs(v)));
  // A new picture is loaded only when the index changes and exists in the list; the first tick
  // passes because lastCarouselIndex_ starts at -1, and index 1 never passes with the single-entry
  // list.
  if (i != lastCarouselIndex_ && i < carouselList_.size()) {
    printLog(L"WQMainWindow::onTimeout, curPos=%.2f, currentNum=%.2f, m_lastNum=%.2f", v, i,
             lastCarouselIndex_);
    carousel_->setPixmap(loadImage(carouselList_.at(static_cast<int>(i))));
    lastCarouselIndex_ = i;
    // Each new picture fades in over 2000 ms.
    fadeIn(carousel_, 2000);
  }
  // Each tick adds 0.002, clamped to 1, so the bar keeps moving between progress messages; for
  // example, 50 ticks (5 s) take 0.45 to 0.55.
  progressBar_->value = std::fmin(std::fmax(v + 0.002, progressBar_->minimum),
                                  progressBar_->maximum);
  progressBar_->updateBar();
}

void WQMainWindow::onSysCommand(QeGraphicsItem*, QeEvent* e) {
  QeWinSysCommandEvent* c = static_cast<QeWinSysCommandEvent*>(e);
  // The low four bits of a system command's wParam are used by Windows itself, so they are masked
  // off before comparing with SC_CLOSE.
  if ((c->wParam & 0xFFF0) != SC_CLOSE) return;
  c->result = 0;
  c->setAccepted(true);
  // Close is always swallowed; only on the licence page does it open the quit prompt, so on the
  // other pages it does nothing.
  if (currentPage_ == LicencePage) _showQuitPrompt(true);
}

void WQMainWindow::onResize(QeGraphicsItem*, QeEvent* e) {
  QeResizeEvent* r = static_cast<QeResizeEvent*>(e);
  // Minimising is let through; any other size change is undone.
  if (r->sizeType == SIZE_MINIMIZED) return;
  const QeRect g = geometry();
  // The window is held at 570 by 410.
  if (g.width() != kWidth || g.height() != kHeight) resize(QeSize(kWidth, kHeight));
}

// --- input ---------------------------------------------------------------------------------------

void WQMainWindow::onButtonClicked(QeGraphicsItem* sender, QeEvent* e) {
  // Every click that reaches this handler is accepted, whether or not its sender matches a branch.
  e->setAccepted(true);
  if (sender == closeButton_) {
    _finish();
  } else if (sender == minimumButton_) {
    ShowWindow(winId(), SW_MINIMIZE);
  } else if (sender == browseButton_) {
    onBrowseClicked();
  } else if (sender == agreementLabel_) {
    // The link toggles the licence panel open and closed.
    licencePanel_->setVisible(!licencePanel_->isVisible());
  } else if (sender == nextButton_ || sender == finishButton_) {
    // The install and finish buttons share the step method; currentPage_ decides what the click
    // does.
    onNextClicked();
  }
}

void WQMainWindow::onKeyUp(QeGraphicsItem* sender, QeEvent* e) {
  QeKeyEvent* k = static_cast<QeKeyEvent*>(e);
  // As a click: only on a button that is enabled and shown with its page (a hidden page's
  // button may keep the focus).
  if (k->key != VK_RETURN || !sender->isEnabled() || !sender->isVisibleTo(this)) return;
  // The key is accepted only when it acts, so other keys and blocked buttons pass on.
  k->setAccepted(true);
  onNextClicked();
}

// The framework takes the system keys itself, so Alt+F4 never becomes the system menu's Close:
// the window turns it into that command, which the close rules then handle. On the view, so
// that it works whichever item has the focus.
void WQMainWindow::onViewKeyDown(QeViewLink* view, QeEvent* e) {
  QeKeyEvent* k = static_cast<QeKeyEvent*>(e);
  // Bit 29 of the key data is the context code, set when Alt is held down.
  const bool alt = (k->keyData & (1u << 29)) != 0;
  QeItemScene* scene = view ? view->scene() : nullptr;
  // A static handler has no this; the window is found as the scene's root widget, and anything
  // else there makes the key pass on.
  WQMainWindow* w =
      scene ? qeCast<WQMainWindow>(scene->roleItem(QeGraphicsScene::RootWidgetRole)) : nullptr;
  if (!w || k->key != VK_F4 || !alt) return;
  k->setAccepted(true);
  // Sent synchronously, so onSysCommand has applied the close rules before this handler returns.
  SendMessageW(w->winId(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WQMainWindow::onHoverEnter(QeGraphicsItem*, QeEvent*) {
  // The current cursor is saved before switching to the hand cursor, so onHoverLeave can restore
  // it.
  QeCursor::pushCursor();
  QeCursor::setCursor(kHandCursor);
}

void WQMainWindow::onHoverLeave(QeGraphicsItem*, QeEvent*) { QeCursor::popCursor(); }

void WQMainWindow::onAgreementToggled(QeGraphicsItem*, QeEvent*) {
  const bool on = agreementBox_->isChecked();
  // Unticking the agreement disables the install button and greys its text; ticking it restores
  // both.
  nextButton_->setEnabled(on);
  nextButton_->textItem()->setColor(on ? kWhite : QeColor(128, 128, 128));
}

}  // namespace jzsetup
