/*
 * Applies the install folder rules. Validity asks GetDiskFreeSpaceEx about the drive and checks
 * each part below the root for invalid characters and blank-only names. settleInstallPath shapes
 * accepted text into the folder actually used, and isAcceptedInstallFolder adds the record check
 * on that settled folder.
 */
#include <windows.h>
#include <shlwapi.h>

#include "setup/install_manifest.h"
#include "setup/install_path.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

std::wstring defaultInstallPath(const std::wstring& base) {
  return withBackslash(base) + kMakerName + L"\\" + kProductName;
}

void trimSpaces(std::wstring& text) {
  size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) {
    text.clear();
    return;
  }
  size_t last = text.find_last_not_of(L' ');
  text = text.substr(first, last - first + 1);
}

bool hasInvalidPathChar(const std::wstring& text) {
  return text.find_first_of(L"/:*?\"<>|") != std::wstring::npos;
}

double freeDiskSpaceMB(const std::wstring& path) {
  std::wstring root = path.substr(0, 3);
  ULARGE_INTEGER freeToCaller = {};
  if (!GetDiskFreeSpaceExW(root.c_str(), &freeToCaller, nullptr, nullptr)) return 0;
  // 1048576 is 1024*1024 bytes per MiB; 2147483648 free bytes gives 2048.0.
  return static_cast<double>(freeToCaller.QuadPart) / 1048576.0;
}

bool isValidInstallPath(const std::wstring& path) {
  std::wstring p = normalizePath(path);
  trimSpaces(p);
  ULARGE_INTEGER freeToCaller = {};
  // The first three characters of the normalized, trimmed text are asked as the drive root. A
  // drive that cannot be asked refuses the path.
  if (!GetDiskFreeSpaceExW(p.substr(0, 3).c_str(), &freeToCaller, nullptr, nullptr))
    return false;
  if (p.size() <= 3) return true;
  std::wstring rest = p.substr(3);
  trimSpaces(rest);
  if (hasInvalidPathChar(rest)) return false;
  size_t start = 0;
  for (size_t slash; (slash = rest.find(L'\\', start)) != std::wstring::npos; start = slash + 1) {
    std::wstring part = rest.substr(start, slash - start);
    trimSpaces(part);
    if (part.empty()) return false;
  }
  return true;
}

std::wstring settleInstallPath(const std::wstring& text) {
  std::wstring path = withBackslash(text);
  size_t lastReal = path.find_last_not_of(L'\\');
  size_t firstSlash = path.find(L'\\');
  // "D:\\\" has its last non-backslash at index 1 and its first backslash at index 2, so it is cut
  // to "D:\". "D:\Games\" is not cut, because its first backslash is not right after the last real
  // character.
  if (lastReal != std::wstring::npos && firstSlash == lastReal + 1 && path.size() > 3)
    path.resize(3);  // "D:\\\\" is the drive root
  if (PathIsRootW(path.c_str())) path += std::wstring(kProductName) + L"\\";
  return path;
}

bool isAcceptedInstallFolder(const std::wstring& text) {
  if (!isValidInstallPath(text)) return false;
  const std::wstring folder = settleInstallPath(text);
  // Only a Foreign record refuses the folder; Product or any other state is accepted.
  if (installRecordState(folder) != InstallRecord::Foreign) return true;
  printLog(L"isAcceptedInstallFolder, %ls%ls is not this product's record.", folder.c_str(),
           kInstallManifestName);
  return false;
}
