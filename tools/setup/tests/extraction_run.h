// The setup tests' runs of the extraction worker: a listener that records the finish (signalled
// for threaded runs) and the progress reports, a run on the calling thread, and what a run left
// below a folder.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "setup/held_way.h"
#include "setup/setup_decompressor.h"
#include "setup/setup_interfaces.h"
#include "setup/setup_paths.h"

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

// One run of the worker over install on this thread (as the silent install runs it).
inline void runWorker(FinishListener* listener, const std::wstring& install,
                      bool createdFolder = false) {
  WQSetupDecompressor worker;
  worker.setListener(listener);
  worker.setInstallDir(install, createdFolder);
  ASSERT_TRUE(worker.start(false));
}

// Every name below the folder, relative to it, folders included; never through a link.
inline void collectNames(const HeldWay& way, const std::wstring& prefix,
                         std::vector<std::wstring>* out) {
  for (const HeldWay::Entry& entry : way.list()) {
    out->push_back(prefix + entry.name);
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLinkAttributes(entry.attributes))
      collectNames(HeldWay(way, entry.name, false), prefix + entry.name + L"\\", out);
  }
}

inline std::vector<std::wstring> namesBelow(const std::wstring& folder) {
  std::vector<std::wstring> names;
  const HeldWay way(userOwnedBase(folder), folder, false);
  EXPECT_TRUE(way.held()) << "cannot list " << toMultiByte(folder.c_str(), -1, CP_UTF8);
  collectNames(way, L"", &names);
  return names;
}
