// The uninstaller's window side: creates and owns the prompt and the progress window and turns
// the controller's calls, which come from worker threads, into messages posted to them.
#pragma once
#include <windows.h>

#include <string>

#include "setup/uninstall_interfaces.h"

// Messages the bridge posts; the windows handle them on the GUI thread.
constexpr UINT MSG_UNINSTALL_RUNNING = WM_USER + 200;       // to the prompt
constexpr UINT MSG_UNINSTALL_PROGRESS = WM_USER + 201;      // to the progress window: heap
                                                            // std::wstring path, heap double ratio
constexpr UINT MSG_UNINSTALL_CLOSE_PROMPT = WM_USER + 202;  // to the prompt
constexpr UINT MSG_UNINSTALL_FINISH = WM_USER + 203;        // to the progress window
constexpr UINT MSG_UNINSTALL_REFUSED = WM_USER + 204;       // to the prompt: wParam the
                                                            // UninstallRefusal

class WQPromptWindow;
namespace uninstaller {
class WQMainWindow;
}

class WQUninstallUI : public IUninstallUI {
public:
  WQUninstallUI() = default;
  // Deletes the progress window, then the prompt.
  ~WQUninstallUI() override;
  WQUninstallUI(const WQUninstallUI&) = delete;
  WQUninstallUI& operator=(const WQUninstallUI&) = delete;

  // GUI thread.
  void setListener(IUninstallControl* control) override { control_ = control; }
  void showPrompt() override;
  void showMainWindow() override;
  // Any thread: these only post.
  void showClientRunning() override;
  void closePrompt() override;
  // Creates the prompt when there is none yet (GUI thread only then), else only posts.
  void showRefusal(int reason) override;
  void onProgress(const std::wstring& name, int index, int count) override;
  void onCleanFinish(bool complete) override;

  WQPromptWindow* prompt() const { return prompt_; }
  uninstaller::WQMainWindow* mainWindow() const { return main_; }

private:
  WQPromptWindow* prompt_ = nullptr;
  uninstaller::WQMainWindow* main_ = nullptr;
  IUninstallControl* control_ = nullptr;
};
