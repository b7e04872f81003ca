// Helpers of the uninstaller's tests: a listener that records every report.
#pragma once
#include <windows.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "setup/uninstall_interfaces.h"
#include "test_util.h"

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
  // True when the counter (one of the counts below) reached n within ms.
  bool waitCount(const int& counter, int n, DWORD ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return counter >= n; });
  }

  std::vector<Step> steps;
  int clientRunning = 0, checkPassed = 0, cleanFinished = 0;

private:
  void note(int* counter) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++*counter;
    }
    changed_.notify_all();
    SetEvent(reported_);
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  HANDLE reported_;
};

inline bool processRunning(HANDLE process) {
  return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}
