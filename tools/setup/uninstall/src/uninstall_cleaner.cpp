#include "setup/install_manifest.h"
#include "setup/link_safe_files.h"
#include "setup/own_program.h"
#include "setup/payload_names.h"
#include "setup/setup_log.h"
#include "setup/uninstall_folder.h"
#include "setup/uninstall_workers.h"

namespace {
std::atomic<int> g_progressCounter{0};
}  // namespace

WQFileCleaner::~WQFileCleaner() { stop(); }

int WQFileCleaner::progressCounter() { return g_progressCounter.load(); }

void WQFileCleaner::setPath(const std::wstring& path) {
  if (path.empty()) {
    printLog(L"WQFileCleaner::setPath, path is empty.");
    return;
  }
  printLog(L"WQFileCleaner::setPath, path is %ls.", path.c_str());
  path_ = path;
}

void WQFileCleaner::runWorker(bool async) {
  if (async) start(0);
  else execute();
}

void WQFileCleaner::_changeCurrentFolder() {
  // Out of the folder being deleted, which could not be removed while it is current.
  const std::wstring folder = ownProgramFolder();
  if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
}

void WQFileCleaner::_notifyProgress(const std::wstring& name) {
  IUninstallListener* listener = listener_.load();
  if (!listener) return;
  int index = ++g_progressCounter;
  listener->onProgress(name, index, kCleanProgressCount);
}

void WQFileCleaner::execute() {
  printLog(L"WQFileCleaner::execute begin.");
  accepted_.store(false);
  complete_.store(false);
  _changeCurrentFolder();
  if (path_.empty()) {
    printLog(L"Exception case.");
    return;
  }
  // Everything below is deleted and every program started from it is ended: only a folder
  // that holds the product qualifies.
  if (!isProductFolder(path_)) {
    printLog(L"WQFileCleaner::execute, %ls does not hold the product, nothing is deleted.",
             path_.c_str());
    return;
  }
  accepted_.store(true);
  // The whole folder is the product's only when the installer created it. A folder the user
  // already had keeps everything the product did not put there.
  bool createdFolder = false;
  std::vector<std::wstring> items = readInstallManifest(path_, &createdFolder);
  // The product's own files by name as well: the record may be missing, damaged or not the
  // product's, and the product's files go all the same.
  const std::vector<std::wstring>& payload = payloadFileNames();
  items.insert(items.end(), payload.begin(), payload.end());
  _notifyProgress(path_ + L"UnInstall.exe");
  auto onFile = [this](const std::wstring& file) { _notifyProgress(file); };
  if (createdFolder) {
    terminatePathProcesses(path_);
    printLog(L"Begin delete files, directory is %ls", path_.c_str());
    emptyDirectory(path_, onFile);
  } else {
    terminatePathProcesses(path_, &items);
    printLog(L"Begin delete files, directory is %ls (the product's files only)", path_.c_str());
    // A file of that name that is not the product's record is the user's. The record's spare,
    // left by an installer ended while it replaced the record, goes with the record.
    if (installRecordState(path_) == InstallRecord::Product) {
      items.push_back(kInstallManifestName);
      items.push_back(kInstallManifestSpareName);
    }
    removeListedItems(path_, items, onFile);
  }
  printLog(L"End delete files.");
  bool complete = true;
  for (const std::wstring& listed : items) {
    // Only what the removal took on: a line naming nothing below the folder is no file of it.
    bool folder = false;
    std::wstring item;
    if (!listedItem(listed, &item, &folder) || folder) continue;
    if (GetFileAttributesW((path_ + item).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    printLog(L"WQFileCleaner::execute, %ls%ls stays.", path_.c_str(), item.c_str());
    complete = false;
  }
  complete_.store(complete);
  removeInstallFolder(path_);
  if (IUninstallListener* listener = listener_.load()) listener->onCleanFinish();
}
