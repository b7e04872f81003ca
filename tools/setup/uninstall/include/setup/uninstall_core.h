// The uninstaller's actions: the temporary copy that does the deletion, and the removal of what
// the installer registered outside the install folder.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "setup/uninstall_interfaces.h"
#include "setup/uninstall_refusal.h"
#include "setup/uninstall_workers.h"

// The arguments that hand the install folder to the temporary copy; false when the folder
// could break out of its quotes.
bool copyArguments(const std::wstring& installPath, bool silent, std::wstring* arguments);

class WQUninstallCore {
public:
  explicit WQUninstallCore(IUninstallListener* listener);
  ~WQUninstallCore();
  WQUninstallCore(const WQUninstallCore&) = delete;
  WQUninstallCore& operator=(const WQUninstallCore&) = delete;

  void setPath(const std::wstring& path);
  const std::wstring& path() const { return path_; }
  void setSilent(bool on);
  bool silent() const { return silent_; }
  void startCheck(bool async);
  void startClean(bool async);
  // False when the last clean refused its folder.
  bool cleanAccepted() const { return cleaner_->accepted(); }
  // False when the last clean left some of the product's files.
  bool cleanComplete() const { return cleaner_->complete(); }

  // The program copied as the temporary uninstaller; the running program unless set (tests).
  void setProgramPath(const std::wstring& program) { program_ = program; }
  // The folder whose "ZAVire\Tandrel\setup\uninstall\" takes the copy; the user's %APPDATA%
  // unless set (tests).
  void setDataBase(const std::wstring& base) { dataBase_ = base; }
  // Starts the copy with its arguments in place of runProcess (tests: what holds while the copy
  // starts); true when it started.
  using CopyStarter = std::function<bool(const std::wstring& copy, const std::wstring& arguments)>;
  void setCopyStarter(CopyStarter starter) { starter_ = std::move(starter); }
  // Copies the program into a new GUID folder below setup\uninstall\ of the per-user data
  // folder and starts the copy with the install folder. UR_Started when the copy was started,
  // else the UninstallRefusal that kept it from starting; *copyPath receives the copy's path
  // when given.
  int prepareUninstall(std::wstring* copyPath = nullptr);

  // The undo of what the installer registered outside the install folder.
  void _deleteRegedit();
  void _deleteShortcut();
  void _deleteFirewallRule();

private:
  bool silent_ = false;
  std::wstring path_;
  std::wstring program_;
  std::wstring dataBase_;
  CopyStarter starter_;
  std::unique_ptr<WQFileCleaner> cleaner_;
  std::unique_ptr<WQUninstallCheck> check_;
};
