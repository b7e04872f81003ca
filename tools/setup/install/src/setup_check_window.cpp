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
#include "setup_ui_style.h"

QE_REGISTER_CLASS(WQCheckWindow, QeFrameWindow, 'WCWW')

namespace {
const QeColor kCaptionBlue(76, 155, 234);
const QeColor kTextDark(51, 51, 51);

QeAnchorLine line(QeGraphicsItem* item, int which) { return QeAnchorLine(item, which); }
}  // namespace

WQCheckWindow::WQCheckWindow() {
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
  background->setPixmap(QeUrl(QeString(L"setup:prompt_bk.png")));
  background->anchors()->setFill(this);

  topPart_ = new QeGraphicsMarginsPixmapItem(this);
  topPart_->setAccessibleName(QeString(L"topPart"));
  topPart_->setMargins(QeMargins(9, 0, 8, 0));
  topPart_->setHeight(34);
  topPart_->anchors()->setTop(line(this, QeAnchorLine::kTop));
  topPart_->anchors()->setLeft(line(this, QeAnchorLine::kLeft));
  topPart_->anchors()->setRight(line(this, QeAnchorLine::kRight));
  QeGraphicsPixmapItem* logo = new QeGraphicsPixmapItem(topPart_);
  logo->setAccessibleName(QeString(L"logoImage"));
  logo->setPixmap(loadImage(QeUrl(QeString(L"setup:zn_logo.png"))));
  logo->anchors()->setLeftMargin(8);
  logo->anchors()->setLeft(line(topPart_, QeAnchorLine::kLeft));
  logo->anchors()->setTopMargin(8);
  logo->anchors()->setTop(line(topPart_, QeAnchorLine::kTop));
  QeGraphicsSimpleTextItem* caption =
      addSetupText(topPart_, L"\x5c9a\x94c3\x52a9\x624b", 14, kCaptionBlue, L"captionText");
  caption->anchors()->setLeftMargin(1);
  caption->anchors()->setLeft(line(logo, QeAnchorLine::kRight));
  caption->anchors()->setTopMargin(1);
  caption->anchors()->setTop(line(logo, QeAnchorLine::kTop));

  closeButton_ = new QePushButton(this);
  closeButton_->setObjectName(QeString(L"closeButton"));
  closeButton_->setAccessibleName(QeString(L"closeButton"));
  setButtonImages(closeButton_, L"tool_close_normal.png", L"tool_close_hover.png",
                  L"tool_close_press.png");
  closeButton_->anchors()->setTopMargin(6);
  closeButton_->anchors()->setTop(line(this, QeAnchorLine::kTop));
  closeButton_->anchors()->setRightMargin(6);
  closeButton_->anchors()->setRight(line(this, QeAnchorLine::kRight));

  QeGraphicsMarginsPixmapItem* bottomPart = new QeGraphicsMarginsPixmapItem(this);
  bottomPart->setAccessibleName(QeString(L"bottomPart"));
  bottomPart->setMargins(QeMargins(0, 1, 1, 0));
  bottomPart->setSize(360, 166);
  bottomPart->anchors()->setTop(line(topPart_, QeAnchorLine::kBottom));
  QeGraphicsPixmapItem* icon = new QeGraphicsPixmapItem(bottomPart);
  icon->setAccessibleName(QeString(L"checkImage"));
  icon->setPixmap(loadImage(QeUrl(QeString(L"setup:warning_icon.png"))));
  icon->anchors()->setLeftMargin(44);
  icon->anchors()->setLeft(line(bottomPart, QeAnchorLine::kLeft));
  icon->anchors()->setTopMargin(34);
  icon->anchors()->setTop(line(bottomPart, QeAnchorLine::kTop));
  // 正在检测安装环境，请稍等...
  checkLabel_ = addSetupText(bottomPart,
                             L"\x6b63\x5728\x68c0\x6d4b\x5b89\x88c5\x73af\x5883\xff0c\x8bf7"
                             L"\x7a0d\x7b49...",
                             14, kTextDark, L"checkLabel");
  checkLabel_->anchors()->setLeftMargin(5);
  checkLabel_->anchors()->setLeft(line(icon, QeAnchorLine::kRight));
  checkLabel_->anchors()->setVerticalCenter(line(icon, QeAnchorLine::kVerticalCenter));

  cancelButton_ = new QePushButton(bottomPart);
  cancelButton_->setObjectName(QeString(L"cancelButton"));
  cancelButton_->setAccessibleName(QeString(L"cancelButton"));
  setButtonImages(cancelButton_, L"button_normal.png", L"button_hover.png", L"button_click.png",
                  L"button_disable.png");
  cancelButton_->setImageMargins(QeMargins(13, 13, 13, 13));
  setButtonCaption(cancelButton_, L"\x53d6\x6d88", 0, QeColor(255, 255, 255), 0, 0);  // 取消
  cancelButton_->setWidth(75);
  cancelButton_->anchors()->setRightMargin(20);
  cancelButton_->anchors()->setRight(line(bottomPart, QeAnchorLine::kRight));
  cancelButton_->anchors()->setBottomMargin(15);
  cancelButton_->anchors()->setBottom(line(bottomPart, QeAnchorLine::kBottom));

  for (QePushButton* b : {closeButton_, cancelButton_})
    b->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                 &WQCheckWindow::onButtonClicked);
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
      cancelButton_->setText(QeString(L"\x786e\x5b9a"));  // 确定
      // 岚铃助手安装程序已经在运行。
      checkLabel_->setText(QeString(L"\x5c9a\x94c3\x52a9\x624b\x5b89\x88c5\x7a0b\x5e8f\x5df2"
                                    L"\x7ecf\x5728\x8fd0\x884c\x3002"));
      w->setAccepted(true);
      break;
    case MSG_SHOW_MAIN_UI: {
      std::unique_ptr<std::wstring> path = setup::takePosted<std::wstring>(w->wParam);
      w->setAccepted(true);
      // The main window exists before this one closes, so the run goes on.
      if (ui_ && path) ui_->showSetupMainUI(*path);
      close();
      break;
    }
    default:
      break;
  }
}
