// The setup tests' listener of an extraction run: its finish (signalled for threaded runs) and
// its progress reports.
#pragma once
#include <windows.h>

#include "setup/setup_interfaces.h"

class FinishListener : public ISetupListener {
public:
  FinishListener() { done = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~FinishListener() override { CloseHandle(done); }
  void onCheckResult(int) override {}
  void onWQRunning() override {}
  void onProgress(int index, int count) override { last = index + 1 == count; ++reports; }
  void onDecompressFail(const std::wstring&) override {}
  void onDecompressFinish(bool ok) override {
    result = ok;
    ++finishes;
    SetEvent(done);
  }
  HANDLE done;
  bool result = false;
  bool last = false;
  int reports = 0;
  int finishes = 0;
};
