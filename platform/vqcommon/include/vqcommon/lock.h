// Owned Win32 handles and named mutexes.
#pragma once

#include "vqcommon/export.h"

namespace JZ {
namespace lock {

// Owns one kernel handle; closes it on destruction. Not copyable.
class VQCOMMON_API CWinHandle {
 public:
  CWinHandle();
  explicit CWinHandle(HANDLE h);
  virtual ~CWinHandle();

  CWinHandle(const CWinHandle&) = delete;
  CWinHandle& operator=(const CWinHandle&) = delete;

  HANDLE Get() const { return h_; }
  operator HANDLE() const { return h_; }
  bool IsValid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  void Attach(HANDLE h);  // closes the current handle first
  HANDLE Detach();
  void Close();

 protected:
  HANDLE h_;
};

class VQCOMMON_API CMutex : public CWinHandle {
 public:
  CMutex() = default;

  // Creates or opens the named mutex (name may be null for an unnamed one). Non-zero when the
  // mutex was created or opened; GetLastError() is then ERROR_ALREADY_EXISTS when it existed
  // before. flags are CreateMutexExW's flags (0 for the plain form).
  int Create(BOOL initialOwner, const wchar_t* name, LPSECURITY_ATTRIBUTES sa,
             DWORD flags);

  // Waits for ownership; true when owned (also when the previous owner died holding it).
  bool Lock(DWORD timeoutMs = INFINITE);
  void Unlock();
};

}  // namespace lock
}  // namespace JZ
