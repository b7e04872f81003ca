// The installer's core: owns the check and extraction workers, settles the install folder and
// carries out the install actions after a successful extraction.
#pragma once
#include <memory>
#include <string>

#include "setup/setup_decompressor.h"
#include "setup/setup_interfaces.h"

class WQSetupCore {
public:
  explicit WQSetupCore(ISetupListener* listener);
  ~WQSetupCore();
  WQSetupCore(const WQSetupCore&) = delete;
  WQSetupCore& operator=(const WQSetupCore&) = delete;

  // The check worker belongs to the controller's layer; the core owns and stops it.
  void setCheckWorker(ISetupWorker* worker);
  bool startCheck(bool async);
  void stopCheck();
  bool startDecompress(bool async);
  void stopDecompress();
  void forceQuit();

  // Settles the folder (see settleInstallPath), creates it and hands it to the extraction.
  void setInstallPath(const std::wstring& text);
  const std::wstring& installPath() const { return installDir_; }
  std::wstring clientPath() const;

  // Registry, uninstall entry, shortcuts, pinned shortcuts, Winsock category.
  void doAfterDecompress();
  void addFirewallRules();
  // Starts the installed client with the per-user data folder as its current folder.
  bool runApp();
  void setAutoRun(bool on);

private:
  ISetupListener* listener_;
  std::unique_ptr<ISetupWorker> check_;
  std::unique_ptr<WQSetupDecompressor> decompressor_;
  std::wstring installDir_;
};
