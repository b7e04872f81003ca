/*
 * Drives the installer from the command line to the end. WQSetupControl owns a WQSetupCore, starts
 * its check, and receives check and extraction results as the core's listener. It hands those
 * results to the window side or, in silent mode, carries the install on by itself and quits with
 * an exit code. In normal mode the check runs on a worker and the UI is told of each step.
 * setupPath_ holds the folder offered or given, and silent_ holds the mode chosen by
 * _parseInstallModel.
 */
#include "setup/setup_control.h"

#include <shellapi.h>
#include <shlobj.h>

#include "qegui/QeStringList.h"
#include "setup/held_way.h"
#include "setup/install_path.h"
#include "setup/product_registry.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

namespace {
// The second web address, opened by openWebSite (the first is the maker's, kMakerWebAddress).
constexpr const wchar_t kOtherWebAddress[] = L"http://www.zavire.com/tandrel/";
}  // namespace

std::wstring initialSetupPath() {
  const std::wstring programFiles = specialFolder(CSIDL_PROGRAM_FILES);
  // Empty when Program Files cannot be found; _initSetupPath then keeps setupPath_ as it was.
  if (programFiles.empty()) return std::wstring();
  const std::wstring fallback = defaultInstallPath(programFiles);
  // Three characters or fewer is a drive root or less: never the folder to offer.
  const std::wstring rootDir = readRootDir();
  // "C:\" is three characters, so a stored drive root like that falls back to the default folder
  // under Program Files.
  return rootDir.size() <= 3 ? fallback : rootDir;
}

WQSetupControl::WQSetupControl(ISetupUI* ui, WQSetupCheck* checkWorker)
    : ui_(ui), core_(new WQSetupCore(this)) {
  // Without a given worker, a default WQSetupCheck is made; the core owns the worker either way
  // and stops any earlier one before replacing it.
  core_->setCheckWorker(checkWorker ? checkWorker : new WQSetupCheck());
  // Registered with the UI here and cleared again in the destructor.
  if (ui_) ui_->setControl(this);
}

WQSetupControl::~WQSetupControl() {
  // The core stops both workers, which may still report to this object and the window side.
  core_.reset();
  if (ui_) ui_->setControl(nullptr);
}

void WQSetupControl::startSetup() { startSetup(GetCommandLineW()); }

void WQSetupControl::startSetup(const std::wstring& commandLine) {
  // May set setupPath_ and silent_ as a side effect.
  const int model = _parseInstallModel(commandLine);
  printLog(L"WQSetupControl::startSetup, install model is %d.", model);
  if (model == IM_Normal) {
    // The offered folder is set before the check window shows, so onPrepareShowMainUI can pass it
    // on later.
    _initSetupPath();
    printLog(L"Async check environment.");
    if (ui_) ui_->showCheckWindow();
    core_->startCheck(true);
    return;
  }
  // Silent: check, path check, extraction, install actions and the client's start all run here.
  core_->startCheck(false);
}

int WQSetupControl::_parseInstallModel(const std::wstring& commandLine) {
  std::wstring path;
  const int model = parseInstallModel(commandLine, &path);
  // Only a silent run takes its path from the command line; if that path is empty, it falls back
  // to the default folder.
  if (model != IM_Silent) return model;
  setupPath_ = path;
  if (setupPath_.empty()) _initSetupPath();
  silent_ = true;
  return model;
}

void WQSetupControl::_initSetupPath() {
  std::wstring path = initialSetupPath();
  // An empty default leaves setupPath_ unchanged.
  if (!path.empty()) setupPath_ = path;
  printLog(L"Initialized setup path is %ls", setupPath_.c_str());
}

void WQSetupControl::_quitApplication(int code) {
  printLog(L"Quit application, exit code is %d", code);
  // Kept for the entry as well: without a window the message loop returns at once and never
  // sees the quit message.
  exitCode_ = code;
  quitRequested_ = true;
  PostQuitMessage(code);
}

void WQSetupControl::restartCheck() {
  // The running check is stopped before the new one starts.
  core_->stopCheck();
  core_->startCheck(true);
}

void WQSetupControl::stopCheck() { core_->stopCheck(); }

void WQSetupControl::setInstallPath(const std::wstring& path) {
  setupPath_ = path;
  // Kept here as well for the silent folder check, while the core settles the path and makes the
  // folder.
  core_->setInstallPath(path);
}

void WQSetupControl::forceQuit() { core_->forceQuit(); }

void WQSetupControl::startDecompress(bool async) { core_->startDecompress(async); }

void WQSetupControl::stopDecompress() { core_->stopDecompress(); }

void WQSetupControl::runApp() { core_->runApp(); }

void WQSetupControl::setAutoRun(bool on) { core_->setAutoRun(on); }

void WQSetupControl::viewReleaseNote() {
  printLog(L"WQSetupCore::viewReleaseNote, view releaseNote.txt.");
  const std::wstring file = core_->installPath() + L"VersionInfos.txt";
  ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOW);
}

void WQSetupControl::collectPellmark() {
  printLog(L"WQSetupCore::collectPellmark, collect official website.");
  const std::wstring favorites = specialFolder(CSIDL_FAVORITES);
  if (favorites.empty()) return;
  HeldWay way(userOwnedBase(favorites), favorites, false);
  if (!way.heldFor(L"collecting the web address")) return;
  const std::wstring text = std::wstring(L"[InternetShortcut]\nURL=") + kMakerWebAddress;
  // The text goes out as raw wchar_t bytes: two bytes per character, with no byte-order mark
  // written.
  way.writeFile(std::wstring(kPublisherName) + L".url", text.data(),
                text.size() * sizeof(wchar_t));
}

void WQSetupControl::openWebSite() {
  ShellExecuteW(nullptr, L"open", kOtherWebAddress, nullptr, nullptr, SW_SHOW);
}

void WQSetupControl::onCheckResult(int result) {
  if (result == CR_SetupExist) {
    printLog(L"Check result is CR_SetupExist");
    // A silent run has no window to tell, so it ends with its own exit code; a normal run shows
    // the notice instead.
    if (silent_) _quitApplication(kSetupExitAnotherSetup);
    else if (ui_) ui_->onShowSetupExist();
    return;
  }
  printLog(L"Check result is CR_Success, and then prepare to decompress.");
  if (!silent_) {
    // Normal mode stops here and leaves the next step to the UI, which is given the offered
    // folder.
    if (ui_) ui_->onPrepareShowMainUI(setupPath_);
    return;
  }
  // The folder is checked as it was given; isValidInstallPath normalises only its own copy.
  if (!isAcceptedInstallFolder(setupPath_)) {
    printLog(L"WQSetupControl::onCheckResult, install path %ls is not valid.",
             setupPath_.c_str());
    _quitApplication(kSetupExitBadFolder);
    return;
  }
  // The core settles the path and makes the folder, then extraction runs on this same thread.
  core_->setInstallPath(setupPath_);
  core_->startDecompress(false);
}

void WQSetupControl::onWQRunning() {
  if (!silent_ && ui_) ui_->onShowWQRunning();
}

void WQSetupControl::onProgress(int itemIndex, int itemCount) {
  if (!silent_ && ui_) ui_->onProgress(itemIndex, itemCount);
}

void WQSetupControl::onDecompressFail(const std::wstring& file) {
  printLog(L"WQSetupControl::onDecompressFail, decompress fail, file is %ls", file.c_str());
  if (silent_) _quitApplication(kSetupExitExtractFailed);
  else if (ui_) ui_->onShowRetryUI();
}

void WQSetupControl::onDecompressFinish(bool ok) {
  if (!ok) {
    printLog(L"WQSetupControl::onDecompressFinish, fail.");
    if (silent_) _quitApplication(kSetupExitExtractFailed);
    else if (ui_) ui_->onQuitSetup();
    return;
  }
  printLog(L"WQSetupControl::onDecompressFinish, success.");
  // The registry entries, shortcuts, pinned-link changes and firewall rules follow only a
  // successful extraction.
  core_->doAfterDecompress();
  core_->addFirewallRules();
  if (!silent_) {
    if (ui_) ui_->onDecompressFinish();
    return;
  }
  core_->runApp();
  _quitApplication(kSetupExitInstalled);
}
