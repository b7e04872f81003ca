/*
 * WQSetupUI is one process-wide object, made on first use under a lock and deleted by
 * releaseInstance. It owns the check window and the main window, and each show call replaces any
 * window shown before. The on* callbacks never touch those windows. Instead, they post messages to
 * the handles recorded in mainHwnd_ and checkHwnd_, which are read with load(). A message is
 * dropped when its handle is null, before a window is shown or after destruction.
 */
#include "setup/setup_ui.h"

#include <memory>
#include <mutex>

#include "setup/posted_payload.h"
#include "setup_check_window.h"
#include "setup/setup_log.h"
#include "setup_main_window.h"

namespace {
std::mutex g_instanceLock;
WQSetupUI* g_instance = nullptr;
}  // namespace

WQSetupUI* WQSetupUI::instance() {
  std::lock_guard<std::mutex> hold(g_instanceLock);
  if (!g_instance) g_instance = new WQSetupUI();
  return g_instance;
}

void WQSetupUI::releaseInstance() {
  // The pointer is cleared under the lock and deleted outside it, so a destructor that still posts
  // or logs never runs while the lock is held.
  WQSetupUI* ui = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_instanceLock);
    ui = g_instance;
    g_instance = nullptr;
  }
  delete ui;
}

WQSetupUI::~WQSetupUI() {
  // The handles are cleared before the windows go, so a callback racing the teardown finds null
  // and does not post to a dying window.
  mainHwnd_ = nullptr;
  checkHwnd_ = nullptr;
  delete mainWindow_;
  delete checkWindow_;
}

void WQSetupUI::showCheckWindow() {
  // The new window is made before the old one is deleted, and its handle is published only after
  // show, so posts wait for a shown window.
  WQCheckWindow* w = static_cast<WQCheckWindow*>(WQCheckWindow::staticMetaClass()->create());
  delete checkWindow_;
  checkWindow_ = w;
  w->setSetupUI(this);
  w->setControl(control_);
  w->show(SW_SHOWNORMAL);
  checkHwnd_ = w->winId();
}

void WQSetupUI::showSetupMainUI(const std::wstring& path) {
  printLog(L"WQSetupUI::showSetupMainUI, setup path is %ls", path.c_str());
  jzsetup::WQMainWindow* w = new jzsetup::WQMainWindow();
  delete mainWindow_;
  mainWindow_ = w;
  w->setSetupPath(path);
  w->setControl(control_);
  w->show(SW_SHOWNORMAL);
  w->focusInstallButton();
  // Set last: until here postToMain has no target and drops progress or finish messages.
  mainHwnd_ = w->winId();
}

// A null handle would post to the worker's own queue, where nothing reads it.
bool WQSetupUI::postToMain(UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND target = mainHwnd_.load();
  return target && PostMessageW(target, msg, wParam, lParam) != FALSE;
}

void WQSetupUI::onShowSetupExist() {
  printLog(L"WQSetupUI::onShowSetupExist, post message MSG_SETUP_EXIST to check window.");
  // Dropped silently when no check window was shown; unlike postToMain, no result is returned.
  if (const HWND target = checkHwnd_.load()) PostMessageW(target, MSG_SETUP_EXIST, 0, 0);
}

void WQSetupUI::onPrepareShowMainUI(const std::wstring& path) {
  printLog(L"WQSetupUI::onPrepareShowMainUI, post message MSG_SHOW_MAIN_UI to main window.");
  // A lost message (the check window was closed meanwhile) frees its copy of the path.
  std::unique_ptr<std::wstring> copy = std::make_unique<std::wstring>(path);
  if (const HWND target = checkHwnd_.load())
    setup::postOwned(target, MSG_SHOW_MAIN_UI, std::move(copy));
}

void WQSetupUI::onShowWQRunning() {
  printLog(L"WQSetupUI::onShowWQRunning, post message MSG_WQ_RUNNING to main window.");
  postToMain(MSG_WQ_RUNNING);
}

void WQSetupUI::onShowRetryUI() {
  printLog(L"WQSetupUI::onShowRetryUI, post message MSG_RETRY_DECOMPRESS to main window.");
  postToMain(MSG_RETRY_DECOMPRESS);
}

void WQSetupUI::onProgress(int itemIndex, int itemCount) {
  // The item index travels in wParam and the item count in lParam, so item 3 of 10 posts wParam 3
  // and lParam 10.
  postToMain(MSG_DECOMPRESS_PROGRESS, static_cast<WPARAM>(itemIndex),
             static_cast<LPARAM>(itemCount));
}

void WQSetupUI::onDecompressFinish() {
  printLog(L"WQSetupUI::onDecompressFinish, post message MSG_DECOMPRESS_FINISH to main window.");
  postToMain(MSG_DECOMPRESS_FINISH);
}

void WQSetupUI::onQuitSetup() {
  printLog(L"WQSetupUI::onQuitSetup, post message MSG_QUIT_SETUP to main window.");
  postToMain(MSG_QUIT_SETUP);
}
