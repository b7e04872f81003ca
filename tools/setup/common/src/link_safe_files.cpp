#include "setup/link_safe_files.h"

#include "setup/setup_log.h"
#include "setup/setup_paths.h"

namespace {

// A link is removed as itself (a folder link by RemoveDirectoryW, a file link by DeleteFileW);
// what it points at is never looked at.
void removeLink(const std::wstring& path, bool isFolder) {
  if (!isFolder || !RemoveDirectoryW(path.c_str())) DeleteFileW(path.c_str());
  printLog(L"removed link %ls", path.c_str());
}

// folder ends in a backslash.
void deleteBelow(const std::wstring& folder, const DeletedFileFn& onFile) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"*.*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + name;
    const bool isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isLinkAttributes(fd.dwFileAttributes)) {
      removeLink(path, isFolder);
    } else if (isFolder) {
      deleteBelow(path + L"\\", onFile);
      RemoveDirectoryW(path.c_str());
    } else {
      deleteFileLogged(path);
      if (onFile) onFile(path);
    }
  } while (FindNextFileW(find, &fd));
  FindClose(find);
}

}  // namespace

bool isLinkAttributes(DWORD attrs) {
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool deleteFileLogged(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) {
    printLog(L"delete file %ls success", path.c_str());
    return true;
  }
  printLog(L"delete file %ls fail, last error is %d", path.c_str(),
           static_cast<int>(GetLastError()));
  return false;
}

void emptyDirectory(const std::wstring& folder, const DeletedFileFn& onFile) {
  // "" + "*.*" would list the current folder.
  if (folder.empty()) {
    printLog(L"emptyDirectory, no folder given.");
    return;
  }
  deleteBelow(withBackslash(folder), onFile);
}

bool reachedWithoutLink(const std::wstring& base, const std::wstring& path) {
  const std::wstring root = withBackslash(base);
  if (!root.empty() && compareNoCase(withBackslash(path), root) == 0) return true;
  if (root.empty() || path.size() < root.size() ||
      compareNoCase(path.substr(0, root.size()), root) != 0)
    return false;
  for (size_t s = root.size(); s < path.size();) {
    size_t end = path.find_first_of(L"\\/", s);
    if (end == std::wstring::npos) end = path.size();
    if (end > s && isLinkAttributes(GetFileAttributesW(path.substr(0, end).c_str()))) return false;
    s = end + 1;
  }
  return true;
}

bool mayChangeBelow(const std::wstring& base, const std::wstring& path, const wchar_t* step) {
  if (reachedWithoutLink(base, path)) return true;
  printLog(L"%ls skipped: %ls is not reached from %ls without a junction or symbolic link.", step,
           path.c_str(), base.c_str());
  return false;
}

void emptyDirectoryBelow(const std::wstring& base, const std::wstring& folder,
                         const DeletedFileFn& onFile) {
  if (mayChangeBelow(base, folder, L"emptying a folder")) emptyDirectory(folder, onFile);
}

bool deleteFileBelow(const std::wstring& base, const std::wstring& path) {
  return mayChangeBelow(base, path, L"deleting a file") && deleteFileLogged(path);
}

bool passesThroughLink(const std::wstring& base, const std::wstring& relative) {
  const size_t last = relative.find_last_of(L"\\/");
  if (last == std::wstring::npos) return false;
  return !reachedWithoutLink(base, withBackslash(base) + relative.substr(0, last));
}
