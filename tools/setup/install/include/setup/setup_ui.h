// The installer's window side: the UI bridge that turns the workers' reports into messages posted
// to the check window or the main window, and the messages themselves. The posting operations
// run on worker threads; showCheckWindow, showSetupMainUI and the windows run on the GUI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "setup/setup_control.h"

// Messages of the installer's windows.
enum : UINT {
  MSG_SETUP_EXIST = WM_USER + 102,          // check window; no payload
  MSG_SHOW_MAIN_UI = WM_USER + 104,         // check window; wParam: heap std::wstring, the path
  MSG_WQ_RUNNING = WM_USER + 105,           // main window; no payload
  MSG_RETRY_DECOMPRESS = WM_USER + 106,     // main window; no payload
  MSG_DECOMPRESS_PROGRESS = WM_USER + 107,  // main window; wParam item index, lParam item count
  MSG_DECOMPRESS_FINISH = WM_USER + 108,    // main window; no payload
  MSG_QUIT_SETUP = WM_USER + 109,           // main window; no payload
};

class WQCheckWindow;
namespace jzsetup {
class WQMainWindow;
}

class WQSetupUI : public ISetupUI {
 public:
  // The process-wide bridge, made on the first call; releaseInstance deletes it with its
  // windows.
  static WQSetupUI* instance();
  static void releaseInstance();

  void showCheckWindow() override;
  void showSetupMainUI(const std::wstring& path) override;
  void setControl(ISetupControl* control) override { control_ = control; }
  void onShowRetryUI() override;
  void onShowWQRunning() override;
  void onShowSetupExist() override;
  void onProgress(int itemIndex, int itemCount) override;
  void onPrepareShowMainUI(const std::wstring& path) override;
  void onDecompressFinish() override;
  void onQuitSetup() override;

  ISetupControl* control() const { return control_; }
  WQCheckWindow* checkWindow() const { return checkWindow_; }
  jzsetup::WQMainWindow* mainWindow() const { return mainWindow_; }

 protected:
  WQSetupUI() = default;
  ~WQSetupUI() override;

 private:
  bool postToMain(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  WQCheckWindow* checkWindow_ = nullptr;
  jzsetup::WQMainWindow* mainWindow_ = nullptr;
  ISetupControl* control_ = nullptr;
  // The windows' native handles as the GUI thread last set them: the workers read only these.
  std::atomic<HWND> checkHwnd_{nullptr};
  std::atomic<HWND> mainHwnd_{nullptr};
};
