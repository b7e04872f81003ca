/*
 * Builds the uninstaller's fixed-size prompt window and switches its texts and buttons between
 * three modes. The constructor lays out a caption bar with a logo, a title and a close button.
 * Below it go a warning icon, a message, two retry hints, a reason label and confirm and cancel
 * buttons, and the window starts in ConfirmMode. Posted window messages switch it to
 * ClientRunningMode, close it, or show a refusal with its reason. Confirming closes the window in
 * RefusedMode; in the other modes it hides the window and calls the control set through
 * setControl, and without a control it only hides it.
 */
#include "uninstall_prompt_window.h"

#include "qegui/QeEvent.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QePushButton.h"
#include "qegui/QeSimpleItems.h"
#include "setup/uninstall_ui.h"
#include "uninstall_pictures.h"
#include "uninstall_refusal_text.h"

// Uses the same class id as the main window's registration.
QE_REGISTER_CLASS_IMPL(WQPromptWindow, QeFrameWindow, 'WCWW', &WQPromptWindow::create)

namespace {

using L = QeAnchorLine;
const QeColor kWhite(255, 255, 255);

// Every text button gets the same three state pictures, 13-pixel image margins, a fixed 70 by 26
// size and a white 12-point caption.
QePushButton* textButton(QeGraphicsItem* parent, const wchar_t* text, const wchar_t* name) {
  QePushButton* b = addImageButton(parent, name, kUninstallPack, L"button_normal.png",
                                   L"button_hover.png", L"button_click.png");
  b->setImageMargins(QeMargins(13, 13, 13, 13));
  b->setSize(70, 26);
  setButtonCaption(b, text, 12, kWhite, 1, 0);
  return b;
}

}  // namespace

WQPromptWindow::WQPromptWindow() {
  prepareUninstallArt();
  setWindowIcon(101);
  setWindowTitle(QeString(L"岚铃助手卸载"));
  setAccessibleName(QeString(L"UninstPromptWindow"));
  setGeometry(0, 0, kWidth, kHeight);
  setHitTestType(Caption);
  setAttribute(kResizable, false);

  QeGraphicsMarginsPixmapItem* background = new QeGraphicsMarginsPixmapItem(this);
  background->setPixmap(QeUrl(packImage(kUninstallPack, L"prompt_bk.png")));
  background->anchors()->setFill(this);
  background->setAccessibleName(QeString(L"background"));

  buildCaption();
  buildContent();
  // Must follow buildContent, because setMode writes to the message, hints, reason label and
  // confirm button created there.
  setMode(ConfirmMode);

  signalDispatch()->connect(QeWindowEvent::staticMetaClass(), this,
                            &WQPromptWindow::onWindowEvent);
  signalDispatch()->connect(QeResizeEvent::staticMetaClass(), this,
                            &WQPromptWindow::onResizeEvent);
}

WQPromptWindow::~WQPromptWindow() = default;

void WQPromptWindow::buildCaption() {
  captionBar_ = new QeGraphicsMarginsPixmapItem(this);
  captionBar_->setHeight(34);
  anchorLine(captionBar_, L::kTop, this, L::kTop);
  anchorLine(captionBar_, L::kLeft, this, L::kLeft);
  anchorLine(captionBar_, L::kRight, this, L::kRight);

  QeGraphicsPixmapItem* logo = new QeGraphicsPixmapItem(captionBar_);
  logo->setPixmap(loadImage(QeUrl(packImage(kUninstallPack, L"zn_logo.png"))));
  anchorLine(logo, L::kLeft, captionBar_, L::kLeft, 8);
  anchorLine(logo, L::kTop, captionBar_, L::kTop, 8);
  logo->setAccessibleName(QeString(L"logoImage"));

  QeGraphicsSimpleTextItem* caption =
      addSetupText(captionBar_, L"岚铃助手", 14, QeColor(76, 155, 234, 255));
  anchorLine(caption, L::kLeft, logo, L::kRight, 1);
  anchorLine(caption, L::kTop, logo, L::kTop, 1);
  caption->setAccessibleName(QeString(L"captionText"));

  // Parented and anchored to the window itself rather than the caption bar, 6 pixels in from the
  // top-right corner.
  close_ = addImageButton(this, L"closeButton", kUninstallPack, L"tool_close_normal.png",
                          L"tool_close_hover.png", L"tool_close_press.png");
  anchorLine(close_, L::kTop, this, L::kTop, 6);
  anchorLine(close_, L::kRight, this, L::kRight, 6);
  close_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                    &WQPromptWindow::onCloseClicked);
}

void WQPromptWindow::buildContent() {
  content_ = new QeGraphicsItem(this);
  // Fills everything under the caption bar.
  anchorLine(content_, L::kTop, captionBar_, L::kBottom);
  anchorLine(content_, L::kLeft, this, L::kLeft);
  anchorLine(content_, L::kRight, this, L::kRight);
  anchorLine(content_, L::kBottom, this, L::kBottom);

  QeGraphicsMarginsPixmapItem* inner = new QeGraphicsMarginsPixmapItem(content_);
  inner->setMargins(QeMargins(0, 1, 1, 0));
  inner->anchors()->setFill(content_);

  QeGraphicsPixmapItem* icon = new QeGraphicsPixmapItem(inner);
  icon->setPixmap(loadImage(QeUrl(packImage(kUninstallPack, L"warning_icon.png"))));
  anchorLine(icon, L::kLeft, inner, L::kLeft, 64);
  anchorLine(icon, L::kTop, inner, L::kTop, 32);

  message_ = addSetupText(inner, L"", 14, QeColor(51, 51, 51, 255));
  anchorLine(message_, L::kLeft, icon, L::kRight, 6);
  anchorLine(message_, L::kVerticalCenter, icon, L::kVerticalCenter);
  message_->setAccessibleName(QeString(L"uninstallLabel"));

  const QeColor hint(153, 153, 153, 255);
  // The two hint lines are stacked one under the other; setMode shows them only in
  // ClientRunningMode.
  retry_ = addSetupText(inner, L"请关闭岚铃助手，并单击[重试]", 12, hint);
  anchorLine(retry_, L::kTop, message_, L::kBottom, 7);
  anchorLine(retry_, L::kLeft, message_, L::kLeft, 0);
  retry_->setAccessibleName(QeString(L"retryLabel"));
  retry1_ = addSetupText(inner, L"或者单击[取消]退出卸载", 12, hint);
  anchorLine(retry1_, L::kTop, retry_, L::kBottom, 0);
  anchorLine(retry1_, L::kLeft, retry_, L::kLeft, 0);
  retry1_->setAccessibleName(QeString(L"retryLabel1"));
  // Where the hints are: a refusal shows its reason instead of them.
  reason_ = addSetupText(inner, L"", 12, hint);
  // Anchored exactly where the first hint is, and setMode never shows the reason together with the
  // hints.
  anchorLine(reason_, L::kTop, message_, L::kBottom, 7);
  anchorLine(reason_, L::kLeft, message_, L::kLeft, 0);
  reason_->setAccessibleName(QeString(L"reasonLabel"));

  cancel_ = textButton(this, L"取消", L"cancelButton");
  anchorLine(cancel_, L::kRight, this, L::kRight, 10);
  anchorLine(cancel_, L::kBottom, this, L::kBottom, 8);
  cancel_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                     &WQPromptWindow::onCloseClicked);

  confirm_ = textButton(this, L"卸载", L"okButton");
  // Sits 10 pixels to the left of cancel, top-aligned with it; RefusedMode anchors it to the
  // window's right edge instead.
  anchorLine(confirm_, L::kRight, cancel_, L::kLeft, 10);
  anchorLine(confirm_, L::kTop, cancel_, L::kTop, 0);
  confirm_->signalDispatch()->connect(QeMouseClickedEvent::staticMetaClass(), this,
                                      &WQPromptWindow::onConfirmClicked);
  confirm_->signalDispatch()->connect(QeKeyUpEvent::staticMetaClass(), this,
                                      &WQPromptWindow::onConfirmKeyUp);
}

// A mode value other than the three is still stored and hides the reason, but leaves every other
// text and button as it was.
void WQPromptWindow::setMode(int mode) {
  mode_ = mode;
  reason_->setVisible(mode == RefusedMode);
  if (mode == ConfirmMode) {
    message_->setText(QeString(L"确定卸载岚铃助手吗？"));
    retry_->setVisible(false);
    retry1_->setVisible(false);
  } else if (mode == ClientRunningMode) {
    message_->setText(QeString(L"检测到岚铃助手正在运行"));
    retry_->setVisible(true);
    retry1_->setVisible(true);
    confirm_->setText(QeString(L"重试"));
  } else if (mode == RefusedMode) {
    message_->setText(QeString(kRefusedMessage));
    retry_->setVisible(false);
    retry1_->setVisible(false);
    // Nothing is left to cancel: one button, where the cancel button was, that ends the program.
    cancel_->setVisible(false);
    anchorLine(confirm_, L::kRight, this, L::kRight, 10);
    confirm_->setText(QeString(L"确定"));
  }
}

void WQPromptWindow::showRefusal(int reason) {
  // The label gets its text before setMode makes it visible.
  reason_->setText(QeString(refusalText(reason).c_str()));
  setMode(RefusedMode);
  present();
}

// Shows first, then gives the focus to the confirm button.
void WQPromptWindow::present() {
  show(SW_SHOWNORMAL);
  confirm_->setFocus();
}

void WQPromptWindow::onWindowEvent(QeGraphicsItem*, QeEvent* e) {
  const QeWindowEvent* w = static_cast<QeWindowEvent*>(e);
  // confirm() hides the prompt before calling the control, so this message shows the prompt again,
  // now asking for a retry.
  if (w->message == MSG_UNINSTALL_RUNNING) {
    setMode(ClientRunningMode);
    show(SW_SHOWNORMAL);
  } else if (w->message == MSG_UNINSTALL_CLOSE_PROMPT) {
    close();
  } else if (w->message == MSG_UNINSTALL_REFUSED) {
    // Cast back through INT_PTR to int, so a negative code sign-extended into wParam by the sender
    // comes out negative again.
    showRefusal(static_cast<int>(static_cast<INT_PTR>(w->wParam)));
  }
  // Every window event hands the focus back to the confirm button, so Enter confirms.
  confirm_->setFocus();
}

void WQPromptWindow::onResizeEvent(QeGraphicsItem*, QeEvent*) {
  const QeRect g = geometry();
  // Puts back the fixed 360 by 219 size whenever a resize changes it.
  if (g.width() != kWidth || g.height() != kHeight) resize(QeSize(kWidth, kHeight));
}

void WQPromptWindow::onConfirmClicked(QeGraphicsItem*, QeEvent*) { confirm(); }

void WQPromptWindow::onConfirmKeyUp(QeGraphicsItem*, QeEvent* e) {
  if (static_cast<QeKeyUpEvent*>(e)->key == VK_RETURN) confirm();
}

// Shared by the close and cancel buttons.
void WQPromptWindow::onCloseClicked(QeGraphicsItem*, QeEvent*) { close(); }

void WQPromptWindow::confirm() {
  // In RefusedMode the single button ends the prompt without calling the control.
  if (mode_ == RefusedMode) {
    close();
    return;
  }
  // Hidden before the control is called, so a following running or refusal message decides what
  // shows next.
  hide();
  if (control_) control_->onConfirm();
}
