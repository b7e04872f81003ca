// The installer's controller: reads the command line, settles the default install folder, runs
// the environment check and routes the workers' reports to the window side (normal run) or
// straight to the next step and the exit code (silent run).
#pragma once
#include <memory>
#include <string>

#include "setup/install_command_line.h"
#include "setup/setup_core.h"
#include "setup/setup_interfaces.h"
#include "setup/worker_thread.h"

// What the windows call.
class ISetupControl {
public:
  virtual ~ISetupControl() = default;
  virtual void restartCheck() = 0;
  virtual void stopCheck() = 0;
  virtual void setInstallPath(const std::wstring& path) = 0;
  virtual void forceQuit() = 0;
  virtual void startDecompress(bool async) = 0;
  virtual void stopDecompress() = 0;
  virtual void runApp() = 0;
  virtual void setAutoRun(bool on) = 0;
  virtual void viewReleaseNote() = 0;
  virtual void collectPellmark() = 0;
  virtual void openWebSite() = 0;
  virtual void reserved() = 0;
};

// The window side. Calls may come from worker threads; an implementation only posts to its
// windows.
class ISetupUI {
public:
  virtual ~ISetupUI() = default;
  virtual void showCheckWindow() = 0;
  virtual void showSetupMainUI(const std::wstring& path) = 0;
  virtual void setControl(ISetupControl* control) = 0;
  virtual void onShowRetryUI() = 0;
  virtual void onShowWQRunning() = 0;
  virtual void onShowSetupExist() = 0;
  virtual void onProgress(int itemIndex, int itemCount) = 0;
  virtual void onPrepareShowMainUI(const std::wstring& path) = 0;
  virtual void onDecompressFinish() = 0;
  virtual void onQuitSetup() = 0;
};

// Exit codes of a silent run.
enum {
  kSetupExitInstalled = 0,
  kSetupExitAnotherSetup = -1,
  kSetupExitBadFolder = -3,
  kSetupExitExtractFailed = -5,
};

// The installer's single-instance mutex name.
std::wstring setupMutexName();

// The check worker: takes the installer's mutex (kept open for the life of the process) and
// reports CR_Success, or CR_SetupExist when another installer holds it or the mutex cannot be
// had at all.
class WQSetupCheck : public SetupWorkerThread, public ISetupWorker {
public:
  explicit WQSetupCheck(const std::wstring& mutexName = setupMutexName());
  ~WQSetupCheck() override;

  bool start(bool async) override;
  void stop() override { SetupWorkerThread::stop(); }
  void setListener(ISetupListener* listener) override { listener_ = listener; }
  // The run body: the check result, reported when a listener is set.
  int check();

protected:
  void run() override { check(); }

private:
  bool _isSetupExist();

  std::wstring mutexName_;
  ISetupListener* listener_ = nullptr;
};

// The default folder: HKCU product key "RootDir" when longer than three characters, else the
// Program Files default; empty when the Program Files folder cannot be read.
std::wstring initialSetupPath();

class WQSetupControl : public ISetupControl, public ISetupListener {
public:
  // ui is the window side (null: none, as in a silent run); the controller hands itself to it.
  // checkWorker (owned) replaces the default check when given (tests).
  explicit WQSetupControl(ISetupUI* ui, WQSetupCheck* checkWorker = nullptr);
  ~WQSetupControl() override;

  void startSetup();
  void startSetup(const std::wstring& commandLine);
  bool silent() const { return silent_; }
  const std::wstring& setupPath() const { return setupPath_; }
  // The code handed to _quitApplication (a silent run's exit code); 0 until then.
  int exitCode() const { return exitCode_; }
  bool quitRequested() const { return quitRequested_; }
  WQSetupCore& core() { return *core_; }

  // ISetupControl
  void restartCheck() override;
  void stopCheck() override;
  void setInstallPath(const std::wstring& path) override;
  void forceQuit() override;
  void startDecompress(bool async) override;
  void stopDecompress() override;
  void runApp() override;
  void setAutoRun(bool on) override;
  void viewReleaseNote() override;
  void collectPellmark() override;
  void openWebSite() override;
  void reserved() override {}

  // ISetupListener
  void onCheckResult(int result) override;
  void onWQRunning() override;
  void onProgress(int itemIndex, int itemCount) override;
  void onDecompressFail(const std::wstring& file) override;
  void onDecompressFinish(bool ok) override;

private:
  int _parseInstallModel(const std::wstring& commandLine);
  void _initSetupPath();
  void _quitApplication(int code);

  ISetupUI* ui_;
  std::unique_ptr<WQSetupCore> core_;
  std::wstring setupPath_;
  bool silent_ = false;
  int exitCode_ = 0;
  bool quitRequested_ = false;
};
