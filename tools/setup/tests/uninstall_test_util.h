// Helpers of the uninstaller's tests: a listener that records every report.
#pragma once
#include <windows.h>
#include <mutex>
#include <string>
#include <vector>

#include "setup/uninstall_interfaces.h"

class RecordingListener : public IUninstallListener {
public:
  struct Step {
    std::wstring name;
    int index, count;
  };
  RecordingListener() : reported_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~RecordingListener() override { CloseHandle(reported_); }

  void onClientRunning() override { note(&clientRunning); }
  void onCheckPassed() override { note(&checkPassed); }
  void onProgress(const std::wstring& name, int index, int count) override {
    std::lock_guard<std::mutex> lock(mutex_);
    steps.push_back({name, index, count});
  }
  void onCleanFinish() override { note(&cleanFinished); }
  // True when any of the counted reports arrived within ms.
  bool waitReport(DWORD ms) { return WaitForSingleObject(reported_, ms) == WAIT_OBJECT_0; }

  std::vector<Step> steps;
  int clientRunning = 0, checkPassed = 0, cleanFinished = 0;

private:
  void note(int* counter) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++*counter;
    }
    SetEvent(reported_);
  }
  std::mutex mutex_;
  HANDLE reported_;
};

// Starts a copy of the stand-in client as <folder><name> and waits until it runs.
inline HANDLE startProgramAs(const std::wstring& folder, const std::wstring& name) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring standin = self;
  standin = standin.substr(0, standin.rfind(L'\\')) + L"\\setup_standin_client.exe";
  std::wstring exe = folder + name;
  if (!CopyFileW(standin.c_str(), exe.c_str(), FALSE)) return nullptr;
  wchar_t eventName[64];
  static LONG serial = 0;
  wsprintfW(eventName, L"uninstall_standin_ready_%lu_%ld", GetCurrentProcessId(),
            InterlockedIncrement(&serial));
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName);
  std::wstring cmd = L"\"" + exe + L"\" " + eventName;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    CloseHandle(ready);
    return nullptr;
  }
  CloseHandle(pi.hThread);
  WaitForSingleObject(ready, 10000);
  CloseHandle(ready);
  return pi.hProcess;
}

inline bool processRunning(HANDLE process) {
  return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}
