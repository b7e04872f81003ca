#include "setup/install_cleanup.h"

#include <windows.h>

#include "setup/install_manifest.h"
#include "setup/link_safe_files.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

void cleanUpFile(const std::wstring& installDir, const std::vector<std::wstring>& payloadItems) {
  // The cache folders are the user's, and so is every folder above them from the profile down
  // (%APPDATA% included): a link planted anywhere on their way is never followed.
  const std::wstring cache = setupCachePath(installDir);
  emptyDirectory(cache + L"temp");
  printLog(L"WQSetupCore::cleanUpFile, delete temp directory %ls", (cache + L"temp").c_str());
  emptyDirectory(cache + L"updatefiles");
  printLog(L"WQSetupCore::cleanUpFile, Delete temp directory %ls",
           (cache + L"updatefiles").c_str());
  const std::wstring update = updateCachePath(installDir);
  emptyDirectory(update);
  printLog(L"WQSetupCore::cleanUpFile, strUpdateCachePath=%ls", update.c_str());
  // A file of an earlier install only: a folder without a manifest may be the user's own.
  if (installRecordState(installDir) == InstallRecord::Product)
    deleteUserFile(installDir + L"oem.txt");
  printLog(L"WQSetupCore::cleanUpFile, Delete temp directory %ls",
           (installDir + L"oem.txt").c_str());
  deleteUserFile(cache + L"ProductInfo.txt");
  printLog(L"WQSetupCore::cleanUpFile, Delete temp directory %ls",
           (cache + L"ProductInfo.txt").c_str());
  printLog(L"WQSetupCore::cleanUpFile, clean single directory old files.");

  // Only what the product put there: the folder may be one the user typed and hold other data.
  std::vector<std::wstring> items = readInstallManifest(installDir);
  items.insert(items.end(), payloadItems.begin(), payloadItems.end());
  removeListedItems(installDir, items);
  printLog(L"WQSetupCore::cleanUpFile, clean old directories before install.");
}
