// The uninstaller's workers: the client check of the first stage and the folder cleaner of the
// second stage.
#pragma once
#include <windows.h>
#include <atomic>
#include <string>

#include "setup/uninstall_interfaces.h"
#include "setup/worker_thread.h"

// The fixed count handed with every progress step.
constexpr int kCleanProgressCount = 200;

class WQFileCleaner : public SetupWorkerThread {
public:
  WQFileCleaner() = default;
  ~WQFileCleaner() override;

  void setListener(IUninstallListener* listener) { listener_.store(listener); }
  void setPath(const std::wstring& path);
  const std::wstring& path() const { return path_; }
  // async: on a thread of its own; otherwise on the caller's thread, returning when done.
  void runWorker(bool async);
  void execute();
  // False when the last run refused its folder (not the product's) and deleted nothing.
  bool accepted() const { return accepted_.load(); }
  // True when the last run left none of the product's files (by the record and by the
  // payload's names) in the folder.
  bool complete() const { return complete_.load(); }

  // The process-wide step counter (steps are counted only while a listener is set).
  static int progressCounter();

protected:
  void run() override { execute(); }

private:
  void _changeCurrentFolder();
  void _notifyProgress(const std::wstring& name);

  std::wstring path_;
  std::atomic<IUninstallListener*> listener_{nullptr};
  std::atomic<bool> accepted_{false};
  std::atomic<bool> complete_{false};
};

class WQUninstallCheck : public SetupWorkerThread {
public:
  WQUninstallCheck() = default;
  ~WQUninstallCheck() override;

  void setListener(IUninstallListener* listener) { listener_.store(listener); }
  void setPath(const std::wstring& path) { path_ = path; }
  void runWorker(bool async);
  // The run body: true when the check passed. Exposed for the caller's thread.
  bool check();

protected:
  void run() override { check(); }

private:
  bool _checkClient();
  bool _isClientRunning();

  std::wstring path_;
  std::atomic<IUninstallListener*> listener_{nullptr};
};
