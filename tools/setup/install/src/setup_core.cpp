#include "setup/setup_core.h"

#include "setup/client_process.h"
#include "setup/firewall_rules.h"
#include "setup/held_way.h"
#include "setup/install_path.h"
#include "setup/pinned_links.h"
#include "setup/product_registry.h"
#include "setup/run_process.h"
#include "setup/shortcuts.h"
#include "setup/winsock_category.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

WQSetupCore::WQSetupCore(ISetupListener* listener)
    : listener_(listener), decompressor_(new WQSetupDecompressor) {
  decompressor_->setListener(listener);
}

WQSetupCore::~WQSetupCore() {
  if (check_) check_->stop();
  decompressor_->stop();
}

void WQSetupCore::setCheckWorker(ISetupWorker* worker) {
  if (check_) check_->stop();
  check_.reset(worker);
  if (check_) check_->setListener(listener_);
}

bool WQSetupCore::startCheck(bool async) { return check_ && check_->start(async); }

void WQSetupCore::stopCheck() {
  if (check_) check_->stop();
}

bool WQSetupCore::startDecompress(bool async) { return decompressor_->start(async); }

void WQSetupCore::stopDecompress() { decompressor_->stop(); }

void WQSetupCore::forceQuit() { decompressor_->forceQuit(); }

void WQSetupCore::setInstallPath(const std::wstring& text) {
  installDir_ = settleInstallPath(text);
  // Made from the base of the user's own folders, never through a link at the folder or above
  // it; the extraction refuses every item of a folder so reached. Whether this install made it
  // is what the create that made it said, not a look before it.
  HeldWay folder(userOwnedBase(installDir_), installDir_, true);
  const bool created = folder.heldFor(L"making the install folder") && folder.created();
  decompressor_->setInstallDir(installDir_, created);
}

std::wstring WQSetupCore::clientPath() const { return clientExePath(installDir_); }

void WQSetupCore::doAfterDecompress() {
  printLog(L"WQSetupCore::doAfterDecompress, decompress finished.");
  writeProductRegistry(installDir_);
  createShortcuts(installDir_);
  retargetPinnedShortcuts(installDir_);
  setWinsockCategory(clientPath());
}

void WQSetupCore::addFirewallRules() { ::addFirewallRules(clientPath()); }

bool WQSetupCore::runApp() {
  if (runProcess(clientPath(), std::wstring(), productDataPath(), 0, false)) return true;
  printLog(L"WQSetupCore::runApp, the client did not start.");
  return false;
}

void WQSetupCore::setAutoRun(bool on) { setAutoRunValue(installDir_, on); }
