#include "setup/client_process.h"
#include "setup/setup_log.h"
#include "setup/uninstall_workers.h"

WQUninstallCheck::~WQUninstallCheck() { stop(); }

void WQUninstallCheck::runWorker(bool async) {
  // start() stops and joins a pass that still waits, so no earlier pass outlives this object.
  if (async) start(0);
  else check();
}

bool WQUninstallCheck::check() {
  bool passed = _checkClient();
  IUninstallListener* listener = listener_.load();
  if (passed && listener) listener->onCheckPassed();
  return passed;
}

bool WQUninstallCheck::_isClientRunning() { return findClientProcess(path_, nullptr); }

bool WQUninstallCheck::_checkClient() {
  IUninstallListener* listener = listener_.load();
  if (!listener) return true;
  if (!_isClientRunning()) return true;
  printLog(L"WQUninstallCheck::_checkClient, client is running from %ls", path_.c_str());
  listener->onClientRunning();
  // The user is asked to close it; a retry starts a new pass, which stops this one.
  while (!stopRequested()) Sleep(10);
  return false;
}
