#include "setup/uninstall_control.h"

#include "setup/own_program.h"
#include "setup/setup_log.h"
#include "setup/uninstall_folder.h"
#include "setup/uninstall_refusal.h"

WQUninstallControl::WQUninstallControl(IUninstallUI* ui)
    : core_(new WQUninstallCore(this)), ui_(ui) {
  if (ui_) ui_->setListener(this);
}

WQUninstallControl::~WQUninstallControl() {
  // The core stops its workers, which may still call into the window side.
  core_.reset();
}

bool WQUninstallControl::uninstall() { return uninstall(GetCommandLineW()); }

bool WQUninstallControl::uninstall(const std::wstring& commandLine) {
  std::wstring path;
  model_ = parseRunModel(commandLine, &path);
  printLog(L"WQUninstallControl::uninstall, run model is %d.", model_);
  if (model_ == RM_WindowedDelete || model_ == RM_SilentDelete) {
    // "-path" may name any existing folder, and a link may have been planted on its way since
    // the first stage looked: only a folder holding the product, reached without a link, is
    // deleted. The windowed stage tells the user why, as the first stage does: closing without a
    // word would look as if the removal had run.
    const int folder = productFolderState(path);
    if (folder != UR_Started) {
      printLog(L"WQUninstallControl::uninstall, %ls does not hold the product, nothing is "
               L"removed.", path.c_str());
      core_->setSilent(model_ == RM_SilentDelete);
      _refuse(folder);
      return !core_->silent() && ui_ != nullptr;
    }
    core_->setPath(path);
  }
  if ((model_ == RM_WindowedFirst || model_ == RM_WindowedDelete) && !ui_) {
    printLog(L"WQUninstallControl::uninstall, no window side; nothing was changed.");
    return false;
  }
  switch (model_) {
    case RM_WindowedFirst: {
      const int path = _initPath();
      if (path != UR_Started) {
        _refuse(path);
        return true;
      }
      ui_->showPrompt();
      return true;
    }
    case RM_SilentFirst: {
      core_->setSilent(true);
      int started = _initPath();
      if (started == UR_Started) started = core_->prepareUninstall();
      if (started != UR_Started) _refuse(started);
      return false;
    }
    case RM_WindowedDelete:
      startDelete(true);
      return true;
    default:
      core_->setSilent(true);
      // A removal without windows deletes the install folder only: the registry entries, links
      // and firewall rules stay for the install that usually follows it.
      core_->startClean(false);
      return false;
  }
}

int WQUninstallControl::_initPath() {
  const std::wstring path = ownProgramFolder();
  printLog(L"WQUninstallControl::_initPath, current path is : %ls", path.c_str());
  // The program may have been copied anywhere (a download folder, a drive root): only a folder
  // that holds the product is handed on for deletion.
  const int folder = productFolderState(path);
  if (folder != UR_Started) {
    printLog(L"WQUninstallControl::_initPath, %ls does not hold the product, nothing is removed.",
             path.c_str());
    return folder;
  }
  core_->setPath(path);
  return UR_Started;
}

void WQUninstallControl::_refuse(int reason) {
  printLog(L"WQUninstallControl::_refuse, the removal was refused (reason %d); nothing was "
           L"changed.", reason);
  if (!core_->silent() && ui_) ui_->showRefusal(reason);
}

void WQUninstallControl::startDelete(bool windowed) {
  if (windowed && ui_) ui_->showMainWindow();
  core_->startClean(windowed);
}

void WQUninstallControl::_removeRegistrations() {
  core_->_deleteRegedit();
  core_->_deleteShortcut();
  core_->_deleteFirewallRule();
}

void WQUninstallControl::onConfirm() { core_->startCheck(true); }

void WQUninstallControl::onClientRunning() {
  if (ui_) ui_->showClientRunning();
}

void WQUninstallControl::onCheckPassed() {
  // The copy is started before the prompt closes: closing it ends the message loop, and the
  // controller and its core are taken down right after, while this worker would still use them.
  const int started = core_->prepareUninstall();
  if (started != UR_Started) {
    _refuse(started);  // the prompt stays until the user has read why
    return;
  }
  if (ui_) ui_->closePrompt();
}

void WQUninstallControl::onProgress(const std::wstring& name, int index, int count) {
  Sleep(1);
  if (ui_) ui_->onProgress(name, index, count);
}

void WQUninstallControl::onCleanFinish() {
  _removeRegistrations();
  if (ui_) ui_->onCleanFinish(core_->cleanComplete());
}
