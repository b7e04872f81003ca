// The uninstaller's controller: reads the command line into a run model and drives the core
// and, in windowed runs, the window side.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "setup/uninstall_command_line.h"
#include "setup/uninstall_core.h"
#include "setup/uninstall_interfaces.h"

class WQUninstallControl : public IUninstallControl, public IUninstallListener {
public:
  // ui (not owned) must outlive the controller; it may be null only for runs without windows
  // (a windowed model then changes nothing).
  explicit WQUninstallControl(IUninstallUI* ui);
  ~WQUninstallControl() override;

  // Runs the model of the process's command line. Returns true when a window now runs the
  // removal, or says why it was refused, and the message loop must run; false when the work is
  // done (silent models) or nothing is to be removed.
  bool uninstall();
  bool uninstall(const std::wstring& commandLine);
  int runModel() const { return model_; }
  WQUninstallCore& core() { return *core_; }

  void onConfirm() override;
  void onClientRunning() override;
  void onCheckPassed() override;
  void onProgress(const std::wstring& name, int index, int count) override;
  void onCleanFinish() override;

private:
  // Hands the running program's folder to the core: UR_Started when it holds the product, else
  // why not (productFolderState).
  int _initPath();
  // Tells the user (windowed) or the log (silent) that the removal was refused and why.
  void _refuse(int reason);
  void startDelete(bool windowed);
  void _removeRegistrations();

  std::unique_ptr<WQUninstallCore> core_;
  IUninstallUI* ui_;
  int model_ = RM_WindowedFirst;
};
