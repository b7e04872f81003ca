#include "setup/uninstall_ui.h"

#include <memory>
#include <utility>

#include "qegui/QeRttiObject.h"
#include "setup/posted_payload.h"
#include "setup/setup_log.h"
#include "uninstall_main_window.h"
#include "uninstall_prompt_window.h"

namespace {

// A window of the class, made through its class record (and so from the framework's pool).
template <class W>
W* createWindow() {
  return qeCast<W>(W::staticMetaClass()->create());
}

HWND nativeWindow(QeFrameWindow* window) { return window ? window->winId() : nullptr; }

// Posts to the window's native window; false when there is none (a null handle would post to
// the calling thread's queue instead) or the post failed.
bool postTo(QeFrameWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = nativeWindow(window);
  return hwnd && PostMessageW(hwnd, message, wParam, lParam);
}

}  // namespace

WQUninstallUI::~WQUninstallUI() {
  delete main_;
  delete prompt_;
}

void WQUninstallUI::showPrompt() {
  if (!prompt_) prompt_ = createWindow<WQPromptWindow>();
  prompt_->setControl(control_);
  prompt_->present();
}

void WQUninstallUI::showMainWindow() {
  if (!main_) main_ = createWindow<uninstaller::WQMainWindow>();
  main_->show(SW_SHOWNORMAL);
}

void WQUninstallUI::showClientRunning() { postTo(prompt_, MSG_UNINSTALL_RUNNING, 0, 0); }

void WQUninstallUI::closePrompt() { postTo(prompt_, MSG_UNINSTALL_CLOSE_PROMPT, 0, 0); }

void WQUninstallUI::showRefusal(int reason) {
  // Refused before the prompt was asked for (GUI thread): the prompt opens with the reason.
  if (!prompt_) {
    prompt_ = createWindow<WQPromptWindow>();
    prompt_->setControl(control_);
    prompt_->showRefusal(reason);
    return;
  }
  // Sign-extended through the pointer-sized parameter, so the window reads the negative code.
  if (!postTo(prompt_, MSG_UNINSTALL_REFUSED, static_cast<WPARAM>(static_cast<INT_PTR>(reason)),
              0))
    printLog(L"WQUninstallUI::showRefusal, not posted, reason %d.", reason);
}

void WQUninstallUI::onProgress(const std::wstring& name, int index, int count) {
  std::unique_ptr<std::wstring> path(new std::wstring(name));
  std::unique_ptr<double> ratio(new double(count > 0 ? static_cast<double>(index) / count : 0));
  // The window frees both once it has the message; when there is no window to post to, or the
  // post fails, they are freed here.
  HWND hwnd = nativeWindow(main_);
  if (!hwnd || !setup::postOwned(hwnd, MSG_UNINSTALL_PROGRESS, std::move(path), std::move(ratio)))
    printLog(L"WQUninstallUI::onProgress, not posted, %ls dropped.", name.c_str());
}

void WQUninstallUI::onCleanFinish(bool complete) {
  postTo(main_, MSG_UNINSTALL_FINISH, complete ? 1 : 0, 0);
}
