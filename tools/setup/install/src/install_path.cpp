#include <shlwapi.h>

#include "setup/install_path.h"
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
