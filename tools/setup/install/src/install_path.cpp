#include <shlwapi.h>

#include "setup/install_manifest.h"
#include "setup/install_path.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

std::wstring settleInstallPath(const std::wstring& text) {
  std::wstring path = withBackslash(text);
  size_t lastReal = path.find_last_not_of(L'\\');
  size_t firstSlash = path.find(L'\\');
  if (lastReal != std::wstring::npos && firstSlash == lastReal + 1 && path.size() > 3)
    path.resize(3);  // "D:\\\\" is the drive root
  if (PathIsRootW(path.c_str())) path += std::wstring(kProductName) + L"\\";
  return path;
}

bool isAcceptedInstallFolder(const std::wstring& text) {
  if (!isValidInstallPath(text)) return false;
  const std::wstring folder = settleInstallPath(text);
  if (installRecordState(folder) != InstallRecord::Foreign) return true;
  printLog(L"isAcceptedInstallFolder, %ls%ls is not this product's record.", folder.c_str(),
           kInstallManifestName);
  return false;
}
