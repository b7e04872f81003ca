// The main window's in-window prompts: the four notices of the install, the quit prompt and
// their answers.
#include "qegui/QeAnchors.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeMessageBox.h"
#include "qegui/QePushButton.h"
#include "qegui/QeSimpleItems.h"
#include "setup/setup_control.h"
#include "setup/setup_log.h"
#include "setup_main_window.h"
#include "setup_pictures.h"

namespace jzsetup {

namespace {
const QeColor kWhite(255, 255, 255);
const QeColor kDark(51, 51, 51);
const QeColor kCaptionBlue(76, 155, 234);
const wchar_t kProduct[] = L"\x5c9a\x94c3\x52a9\x624b";                           // 岚铃助手
const wchar_t kOk[] = L"\x786e\x5b9a";                                            // 确定
const wchar_t kCancel[] = L"\x53d6\x6d88";                                        // 取消
const wchar_t kContinue[] = L"\x7ee7\x7eed";                                      // 继续
const wchar_t kBadPath[] = L"\x5b89\x88c5\x8def\x5f84\x975e\x6cd5";               // 安装路径非法
// 读写磁盘发生错误，请检查磁盘空间是\n否足够以及安装目录是否具有读写权限！
const wchar_t kDiskError[] =
    L"\x8bfb\x5199\x78c1\x76d8\x53d1\x751f\x9519\x8bef\xff0c\x8bf7\x68c0\x67e5\x78c1\x76d8"
    L"\x7a7a\x95f4\x662f\n\x5426\x8db3\x591f\x4ee5\x53ca\x5b89\x88c5\x76ee\x5f55\x662f\x5426"
    L"\x5177\x6709\x8bfb\x5199\x6743\x9650\xff01";
// 检测到岚铃助手正在运行，[继续]\n将关闭岚铃助手，[取消]退出安装。
const wchar_t kClientRunning[] =
    L"\x68c0\x6d4b\x5230\x5c9a\x94c3\x52a9\x624b\x6b63\x5728\x8fd0\x884c\xff0c[\x7ee7\x7eed]"
    L"\n\x5c06\x5173\x95ed\x5c9a\x94c3\x52a9\x624b\xff0c[\x53d6\x6d88]\x9000\x51fa\x5b89\x88c5"
    L"\x3002";
const wchar_t kExtractFailed[] = L"\x89e3\x538b\x6587\x4ef6\x5931\x8d25";         // 解压文件失败
const wchar_t kAskQuit[] = L"\x786e\x5b9a\x8981\x9000\x51fa\x5b89\x88c5\x5417\xff1f";  // 确定要退出安装吗？

// The anchors' margins and offsets back to 0; their lines stay.
void resetAnchors(QeGraphicsItem* item) {
  // Applied to the stock Ok and Cancel buttons before their right margin is set, so no stock
  // offset shifts them.
  QeAnchors* a = item->anchors();
  a->setLeftMargin(0);
  a->setRightMargin(0);
  a->setTopMargin(0);
  a->setBottomMargin(0);
  a->setHorizontalCenterOffset(0);
  a->setVerticalCenterOffset(0);
}

// The box in the installer's look: its background, title, icons, close button and buttons.
void stylePrompt(QeMessageBox* box, const wchar_t* icon) {
  box->backgroundItem()->setMargins(QeMargins(0, 33, 1, 0));
  box->backgroundItem()->setPixmap(QeUrl(packImage(kSetupPack, L"prompt_bk.png")));
  box->setIcon(QeUrl(packImage(kSetupPack, icon)));
  box->setTitleIcon(QeUrl(packImage(kSetupPack, L"zn_logo.png")));
  box->titleIconItem()->anchors()->setLeftMargin(8);
  box->titleItem()->setFont(setupFont(14, kCaptionBlue));
  box->setTitle(QeString(kProduct));
  box->titleItem()->anchors()->setLeftMargin(1);
  QePushButton* close = box->button(QeMessageBox::Close);
  setButtonImages(close, kSetupPack, L"tool_close_normal.png", L"tool_close_hover.png",
                  L"tool_close_press.png");
  close->anchors()->setTopMargin(6);
  close->anchors()->setRightMargin(6);
  box->textItem()->setFont(setupFont(14, kDark));
  // The text and the icon move by the same -10 offset, so they stay level with each other.
  box->textItem()->anchors()->setVerticalCenterOffset(-10);
  box->iconItem()->anchors()->setVerticalCenterOffset(-10);
  // Both buttons get the same look, and each is given back the caption it already had through
  // setButtonCaption in white.
  for (int type : {QeMessageBox::Ok, QeMessageBox::Cancel}) {
    QePushButton* b = box->button(type);
    resetAnchors(b);
    b->anchors()->setRightMargin(10);
    setButtonImages(b, kSetupPack, L"button_normal.png", L"button_hover.png", L"button_click.png",
                    L"button_disable.png");
    b->setImageMargins(QeMargins(13, 13, 13, 13));
    const QeString text = b->textItem()->text();
    setButtonCaption(b, text.c_str(), 13, kWhite, 2, -1);
  }
}

void setCaption(QeMessageBox* box, int type, const wchar_t* text) {
  box->button(type)->textItem()->setText(QeString(text));
}
}  // namespace

QeMessageBox* WQMainWindow::_newPrompt(const wchar_t* icon) {
  // Each prompt is a new box on the popup layer, and prompt_ is overwritten with the newest one.
  QeMessageBox* box = new QeMessageBox(popupLayer());
  box->setObjectName(QeString(L"prompt"));
  stylePrompt(box, icon);
  prompt_ = box;
  return box;
}

void WQMainWindow::_resetMouseState() {
  // The hit cache is dropped and an empty mouse event is sent, so the view recomputes hover and
  // press state for what now lies under the mouse.
  if (QeGraphicsScene* s = graphicsScene()) s->invalidateHitCache();
  QeMouseEvent empty;
  view()->sendEvent(&empty);
}

void WQMainWindow::_showPrompt(int type) {
  printLog(L"WQMainWindow::_showPrompt, current page is %d, type is %d", currentPage_, type);
  QeMessageBox* box = _newPrompt(L"warning_icon.png");
  // Every notice starts as a one-button box (Close enabled, Ok hidden, Cancel captioned kCancel),
  // and the cases below change only what differs.
  box->button(QeMessageBox::Close)->setEnabled(true);
  box->button(QeMessageBox::Ok)->setVisible(false);
  setCaption(box, QeMessageBox::Cancel, kCancel);
  _resetMouseState();
  switch (type) {
    // BadPath and NoSpace keep the single Cancel button but caption it kOk, so it reads as an
    // acknowledgement.
    case BadPath:
      setCaption(box, QeMessageBox::Cancel, kOk);
      box->setText(QeString(kBadPath));
      break;
    case NoSpace:
      setCaption(box, QeMessageBox::Cancel, kOk);
      box->setText(QeString(kDiskError));
      break;
    // ClientRunning is the only two-button notice: Ok, captioned kContinue, lets the clients be
    // closed, and Cancel ends the install (see onPromptAnswered).
    case ClientRunning:
      box->button(QeMessageBox::Ok)->setVisible(true);
      setCaption(box, QeMessageBox::Ok, kContinue);
      box->setText(QeString(kClientRunning));
      break;
    // Any other type, extraction failure included, shows kExtractFailed.
    default:
      box->setText(QeString(kExtractFailed));
      break;
  }
  box->signalDispatch()->connect(QeMessageBoxEvent::staticMetaClass(), this,
                                 &WQMainWindow::onPromptAnswered);
  box->show();
}

void WQMainWindow::onPromptAnswered(QeGraphicsItem* sender, QeEvent* e) {
  QeMessageBox* box = qeCast<QeMessageBox>(sender);
  QeMessageBoxEvent* answer = static_cast<QeMessageBoxEvent*>(e);
  e->setAccepted(true);
  // Only the Ok button counts as ok; Cancel and Close both count as cancel.
  const bool ok = box && answer->button == box->button(QeMessageBox::Ok);
  printLog(L"WQMainWindow::onPromptAnswered, current page is %d, answer is %ls", currentPage_,
           ok ? L"ok" : L"cancel");
  // Answers act only on the installing page; on any other page the answer is just logged.
  if (currentPage_ != InstallingPage || !box) return;
  if (ok) {
    // Releases the decompressor's wait for quit permission, after which it closes the running
    // clients and extracts.
    if (control_) control_->forceQuit();
    _resetMouseState();
    return;
  }
  // Stops the decompressor, which then ends without extracting, and leaves the window's loop.
  if (control_) control_->stopDecompress();
  _quitLoop();
}

void WQMainWindow::_showQuitPrompt(bool ask) {
  QeMessageBox* box = _newPrompt(L"warning_icon.png");
  setCaption(box, QeMessageBox::Ok, kOk);
  setCaption(box, QeMessageBox::Cancel, kCancel);
  // When asked, the user confirms quitting; otherwise the disk-error notice can only be
  // acknowledged, with Close disabled and Cancel hidden.
  if (ask) {
    box->setText(QeString(kAskQuit));
  } else {
    box->setText(QeString(kDiskError));
    box->button(QeMessageBox::Close)->setEnabled(false);
    QePushButton* cancel = box->button(QeMessageBox::Cancel);
    cancel->setVisible(false);
    // The OK button alone, where the cancel button was.
    box->button(QeMessageBox::Ok)->anchors()->setRight(
        QeAnchorLine(cancel->parentItem(), QeAnchorLine::kRight));
  }
  box->signalDispatch()->connect(QeMessageBoxEvent::staticMetaClass(), this,
                                 &WQMainWindow::onQuitPromptAnswered);
  box->show();
}

void WQMainWindow::onQuitPromptAnswered(QeGraphicsItem* sender, QeEvent* e) {
  QeMessageBox* box = qeCast<QeMessageBox>(sender);
  QeMessageBoxEvent* answer = static_cast<QeMessageBoxEvent*>(e);
  e->setAccepted(true);
  // Only Ok closes the main window; Cancel or Close leave the install running.
  if (box && answer->button == box->button(QeMessageBox::Ok)) close();
}

}  // namespace jzsetup
