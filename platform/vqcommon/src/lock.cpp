// Owned handles and named mutexes.
#include "vqcommon/lock.h"

namespace JZ {
namespace lock {

CWinHandle::CWinHandle() : h_(nullptr) {}
CWinHandle::CWinHandle(HANDLE h) : h_(h) {}
CWinHandle::~CWinHandle() { Close(); }

void CWinHandle::Attach(HANDLE h) {
  if (h == h_) return;
  Close();
  h_ = h;
}

HANDLE CWinHandle::Detach() {
  HANDLE h = h_;
  h_ = nullptr;
  return h;
}

void CWinHandle::Close() {
  if (IsValid()) CloseHandle(h_);
  h_ = nullptr;
}

int CMutex::Create(BOOL initialOwner, const wchar_t* name, LPSECURITY_ATTRIBUTES sa,
                   DWORD flags) {
  Close();
  HANDLE h;
  if (flags == 0) {
    h = CreateMutexW(sa, initialOwner, name);
  } else {
    h = CreateMutexExW(sa, name, flags | (initialOwner ? CREATE_MUTEX_INITIAL_OWNER : 0),
                       SYNCHRONIZE | MUTEX_MODIFY_STATE);
  }
  // The caller reads ERROR_ALREADY_EXISTS from the last error: keep it as the system set it.
  DWORD err = GetLastError();
  h_ = h;
  SetLastError(err);
  return h != nullptr ? 1 : 0;
}

bool CMutex::Lock(DWORD timeoutMs) {
  if (!IsValid()) return false;
  DWORD rc = WaitForSingleObject(h_, timeoutMs);
  return rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED;
}

void CMutex::Unlock() {
  if (IsValid()) ReleaseMutex(h_);
}

}  // namespace lock
}  // namespace JZ
