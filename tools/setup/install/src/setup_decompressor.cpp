/*
 * Extracts the embedded payload into the install folder, either on a worker thread (execute) or on
 * the calling thread (syncDecompress). Both first wait for running clients to be closed.
 * decompress then opens the archive, lists the items that belong in the install folder, clears
 * them from the earlier install, writes each item through CDiskOutputer, and records what was
 * installed. The result reaches the listener as onDecompressFinish, and a failure in a folder made
 * for this install removes what was written.
 */
#include "setup/setup_decompressor.h"

#include "setup/client_process.h"
#include "setup/install_cleanup.h"
#include "setup/install_manifest.h"
#include "setup/payload_extract.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

// Names as they will lie under the install folder: "InstallDir\bin\a.dll" becomes "bin\a.dll" and
// a top-level "a.txt" stays. Items under AppData or TEMP and the bare root folder entries are
// dropped, folders get a trailing backslash, and unreadable or unsafe names are skipped.
std::vector<std::wstring> installFolderItems(PayloadArchive& archive) {
  std::vector<std::wstring> items;
  for (size_t i = 0; i < archive.count(); ++i) {
    std::wstring name;
    if (archive.name(i, &name) != SZ_OK) continue;
    for (wchar_t& c : name)
      if (c == L'/') c = L'\\';
    size_t slash = name.find(L'\\');
    std::wstring rel = name;
    if (slash != std::wstring::npos) {
      std::wstring first = name.substr(0, slash);
      if (compareNoCase(first, L"AppData") == 0 || compareNoCase(first, L"TEMP") == 0) continue;
      rel = name.substr(slash + 1);
    } else if (compareNoCase(name, L"InstallDir") == 0 || compareNoCase(name, L"AppData") == 0 ||
               compareNoCase(name, L"TEMP") == 0) {
      continue;
    }
    if (!isSafeRelativeName(rel)) continue;
    items.push_back(archive.isDir(i) ? rel + L"\\" : rel);
  }
  return items;
}

WQSetupDecompressor::~WQSetupDecompressor() { SetupWorkerThread::stop(); }

void WQSetupDecompressor::setInstallDir(const std::wstring& folder, bool createdFolder) {
  installDir_ = withBackslash(folder);
  createdFolder_ = createdFolder;
}

bool WQSetupDecompressor::start(bool async) {
  if (async) return SetupWorkerThread::start();
  syncDecompress();
  return true;
}

void WQSetupDecompressor::forceQuit() {
  printLog(L"WQSetupDecompressor::forceQuit, User want to force quit app.");
  forceQuit_.store(true);
}

void WQSetupDecompressor::waitForQuitPermission(bool silent) {
  if (stopRequested()) return;
  // A normal run polls every 10 ms until the user allows the quit through forceQuit or a stop is
  // asked; a silent run goes straight on to closing the clients.
  while (!forceQuit_.load() && !silent) {
    Sleep(10);
    if (stopRequested()) return;
  }
  quitAllClients(installDir_, this);
}

bool WQSetupDecompressor::decompress(const ICancelCheck* cancel) {
  const void* data = nullptr;
  size_t size = 0;
  if (!loadPayloadResource(&data, &size)) {
    printLog(L"WQSetupDecompressor::_decompress, _load7zDataFromResource fail.");
    return false;
  }
  // The archive is opened before anything is removed: a damaged payload leaves the old install
  // as it was.
  PayloadArchive archive;
  SRes res = archive.open(data, size);
  if (res != SZ_OK) {
    printLog(L"WQSetupDecompressor::_decompress, open archive fail, error %d.", res);
    return false;
  }
  std::vector<std::wstring> items = installFolderItems(archive);
  // A folder an earlier install created stays the product's across reinstalls.
  bool earlierCreated = false;
  // earlierCreated starts false and is only ever turned true by the earlier install's record.
  readInstallManifest(installDir_, &earlierCreated);
  cleanUpFile(installDir_, items);
  CDiskOutputer out(installDir_, listener_, cancel);
  res = runExtraction(archive, out, cancel);
  // Without its record the install could never be removed or replaced cleanly: a failed
  // extraction, not a success.
  bool ok = res == SZ_OK;
  if (ok && !writeInstallManifest(installDir_, out.installedItems(),
                                  createdFolder_ || earlierCreated)) {
    printLog(L"WQSetupDecompressor::_decompress, the install record of %ls cannot be written, "
             L"last error is %lu.",
             installDir_.c_str(), GetLastError());
    ok = false;
  }
  // A folder made for this install holds nothing of a failed one, not even the failing item's
  // partial file and ".old" (the folder itself stays for a retry).
  if (!ok && createdFolder_) {
    std::vector<std::wstring> written = out.installedItems();
    if (!out.failedItem().empty()) written.push_back(out.failedItem());
    removeListedItems(installDir_, written);
  }
  return ok;
}

void WQSetupDecompressor::execute() {
  printLog(L"WQSetupDecompressor::execute, aync decompress.");
  // The running client is reported first, so the UI can ask the user; the user's consent arrives
  // as forceQuit.
  if (findClientProcess(installDir_, nullptr)) {
    if (listener_) listener_->onWQRunning();
    waitForQuitPermission(false);
  }
  // A stop asked while waiting, for example through the prompt's cancel, ends the run here with no
  // extraction and no report.
  if (stopRequested()) return;
  bool ok = decompress(this);
  if (!ok) printLog(L"WQSetupDecompressor::execute, _decompress return false.");
  if (listener_) listener_->onDecompressFinish(ok);
}

void WQSetupDecompressor::syncDecompress() {
  printLog(L"WQSetupDecompressor::_syncDecompress begin [silence model].");
  if (findClientProcess(installDir_, nullptr)) {
    printLog(L"WQSetupDecompressor::_syncDecompress, _isWQRunning return true.");
    waitForQuitPermission(true);
  }
  bool ok = decompress(nullptr);
  if (listener_) listener_->onDecompressFinish(ok);
}
