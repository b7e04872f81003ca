/*
 * Builds the fixed 360 by 200 check window. The top strip holds a logo, the product name and a
 * close button, and the lower part holds a warning icon, a status line and one button; either
 * button only closes the window. Posted window messages switch it to the running-installer notice
 * or, for MSG_SHOW_MAIN_UI, take the posted path, have the setup UI show the main window, and
 * close. Items are anchored to one another, so moving the logo or the icon moves the text beside
 * it.
 */
#include "setup_check_window.h"

#include <memory>
#include <string>

#include "qegui/QeAnchors.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeImage.h"
#include "qegui/QePushButton.h"
#include "qegui/QeSimpleItems.h"
#include "setup/posted_payload.h"
#include "setup/setup_ui.h"
#include "setup_pictures.h"

QE_REGISTER_CLASS(WQCheckWindow, QeFrameWindow, 'WCWW')

namespace {
const QeColor kCaptionBlue(76, 155, 234);
const QeColor kTextDark(51, 51, 51);

using L = QeAnchorLine;
}  // namespace

WQCheckWindow::WQCheckWindow() {
  // Registered first, because every packImage call below looks its image up in these packs.
  registerSetupPacks();
  setWindowIcon(102);
  setWindowTitle(QeString(L"\x5c9a\x94c3\x52a9\x624b \x5b89\x88c5"));  // 岚铃助手 安装
  setAccessibleName(QeString(L"SetupCheckWindow"));
  QeFont::setDefaultSize(12.0);
  assignSetupAlias();
  setGeometry(0, 0, 360, 200);
  setHitTestType(Caption);
  setAttribute(kResizable, false);

  QeGraphicsMarginsPixmapItem* background = new QeGraphicsMarginsPixmapItem(this);
  background->setPixmap(QeUrl(packImage(kSetupPack, L"prompt_bk.png")));
  // The background fills the window and so follows its size.
  background->anchors()->setFill(this);

  topPart_ = new QeGraphicsMarginsPixmapItem(this);
  topPart_->setAccessibleName(QeString(L"topPart"));
  topPart_->setMargins(QeMargins(9, 0, 8, 0));
  topPart_->setHeight(34);
  // The strip hangs from the window's top, left and right edges, so only its 34-pixel height is
  // set.
  anchorLine(topPart_, L::kTop, this, L::kTop);
  anchorLine(topPart_, L::kLeft, this, L::kLeft);
  anchorLine(topPart_, L::kRight, this, L::kRight);
  QeGraphicsPixmapItem* logo = new QeGraphicsPixmapItem(topPart_);
  logo->setAccessibleName(QeString(L"logoImage"));
  logo->setPixmap(loadImage(QeUrl(packImage(kSetupPack, L"zn_logo.png"))));
  anchorLine(logo, L::kLeft, topPart_, L::kLeft, 8);
  anchorLine(logo, L::kTop, topPart_, L::kTop, 8);
  QeGraphicsSimpleTextItem* caption =
      addSetupText(topPart_, L"\x5c9a\x94c3\x52a9\x624b", 14, kCaptionBlue, L"captionText");
  anchorLine(caption, L::kLeft, logo, L::kRight, 1);
  anchorLine(caption, L::kTop, logo, L::kTop, 1);

  closeButton_ = addImageButton(this, L"closeButton", kSetupPack,
                                L"tool_close_normal.png", L"tool_close_hover.png",
                                L"tool_close_press.png");
  anchorLine(closeButton_, L::kTop, this, L::kTop, 6);
  anchorLine(closeButton_, L::kRight, this, L::kRight, 6);

  QeGraphicsMarginsPixmapItem* bottomPart = new QeGraphicsMarginsPixmapItem(this);
  bottomPart->setAccessibleName(QeString(L"bottomPart"));
  bottomPart->setMargins(QeMargins(0, 1, 1, 0));
  bottomPart->setSize(360, 166);
  // The lower part hangs from the strip's bottom edge: 34 plus 166 fills the 200-pixel window.
  anchorLine(bottomPart, L::kTop, topPart_, L::kBottom);
  QeGraphicsPixmapItem* icon = new QeGraphicsPixmapItem(bottomPart);
  icon->setAccessibleName(QeString(L"checkImage"));
  icon->setPixmap(loadImage(QeUrl(packImage(kSetupPack, L"warning_icon.png"))));
  anchorLine(icon, L::kLeft, bottomPart, L::kLeft, 44);
  anchorLine(icon, L::kTop, bottomPart, L::kTop, 34);
  // 正在检测安装环境，请稍等...
  checkLabel_ = addSetupText(bottomPart,
                             L"\x6b63\x5728\x68c0\x6d4b\x5b89\x88c5\x73af\x5883\xff0c\x8bf7"
                             L"\x7a0d\x7b49...",
                             14, kTextDark, L"checkLabel");
  anchorLine(checkLabel_, L::kLeft, icon, L::kRight, 5);
  // The status text is centred on the icon's vertical centre, so it stays level with the icon
  // whatever text is set later.
  anchorLine(checkLabel_, L::kVerticalCenter, icon, L::kVerticalCenter);

  cancelButton_ = addImageButton(bottomPart, L"cancelButton", kSetupPack,
                                 L"button_normal.png", L"button_hover.png", L"button_click.png",
                                 L"button_disable.png");
  cancelButton_->setImageMargins(QeMargins(13, 13, 13, 13));
  setButtonCaption(cancelButton_, L"\x53d6\x6d88", 0, QeColor(255, 255, 255), 0, 0);  // 取消
  cancelButton_->setWidth(75);
  anchorLine(cancelButton_, L::kRight, bottomPart, L::kRight, 20);
  anchorLine(cancelButton_, L::kBottom, bottomPart, L::kBottom, 15);

  // Close and cancel share one handler: either click closes the window, whatever the status line
  // shows.
  for (QePushButton* b : {closeButton_, cancelButton_})
    b->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                 &WQCheckWindow::onButtonClicked);
  // Window messages reach onWindowEvent through this connection; messages it does not handle are
  // left unaccepted.
  signalDispatch()->connect(QeWindowEvent::staticMetaClass(), this, &WQCheckWindow::onWindowEvent);
}

WQCheckWindow::~WQCheckWindow() = default;

void WQCheckWindow::onButtonClicked(QeGraphicsItem*, QeEvent* e) {
  e->setAccepted(true);
  close();
}

void WQCheckWindow::onWindowEvent(QeGraphicsItem*, QeEvent* e) {
  QeWindowEvent* w = static_cast<QeWindowEvent*>(e);
  switch (w->message) {
    case MSG_SETUP_EXIST:
      // Only the caption changes; the button still just closes the window.
      cancelButton_->setText(QeString(L"\x786e\x5b9a"));  // 确定
      // 岚铃助手安装程序已经在运行。
      checkLabel_->setText(QeString(L"\x5c9a\x94c3\x52a9\x624b\x5b89\x88c5\x7a0b\x5e8f\x5df2"
                                    L"\x7ecf\x5728\x8fd0\x884c\x3002"));
      w->setAccepted(true);
      break;
    case MSG_SHOW_MAIN_UI: {
      // Taken before the checks below, so the posted string is freed on every path, with or
      // without a setup UI.
      std::unique_ptr<std::wstring> path = setup::takePosted<std::wstring>(w->wParam);
      w->setAccepted(true);
      // The main window exists before this one closes, so the run goes on.
      if (ui_ && path) ui_->showSetupMainUI(*path);
      close();
      break;
    }
    default:
      // Other messages stay unaccepted.
      break;
  }
}
