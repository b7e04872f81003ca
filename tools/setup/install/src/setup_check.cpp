#include "setup/setup_control.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

std::wstring setupMutexName() {
  return std::wstring(L"{4CC16C80-0133-05B2-4B9C-4600012F0E6E}") + kProductName;
}

WQSetupCheck::WQSetupCheck(const std::wstring& mutexName) : mutexName_(mutexName) {}

WQSetupCheck::~WQSetupCheck() { SetupWorkerThread::stop(); }

bool WQSetupCheck::start(bool async) {
  if (async) return SetupWorkerThread::start();
  check();
  return true;
}

bool WQSetupCheck::_isSetupExist() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName_.c_str());
  DWORD error = GetLastError();
  // No mutex at all (the name taken by another kind of object, or no rights to it) cannot tell
  // that no other installer runs: it counts as one.
  if (!mutex) {
    printLog(L"WQSetupCheck::_isSetupExist, CreateMutex fail, last error is %d.",
             static_cast<int>(error));
    return true;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return true;
  }
  // Kept open for the life of the process: the name stays taken while this installer runs.
  return false;
}

int WQSetupCheck::check() {
  if (_isSetupExist()) {
    printLog(L"Check step, _isSetupExist return false [CR_SetupExist].");
    if (listener_) listener_->onCheckResult(CR_SetupExist);
    return CR_SetupExist;
  }
  if (listener_) {
    printLog(L"Check step finish, return [CR_Success].");
    listener_->onCheckResult(CR_Success);
  }
  return CR_Success;
}
