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

bool passesThroughLink(const std::wstring& base, const std::wstring& relative) {
  for (size_t s = relative.find_first_of(L"\\/"); s != std::wstring::npos;
       s = relative.find_first_of(L"\\/", s + 1)) {
    if (isLinkAttributes(GetFileAttributesW((base + relative.substr(0, s)).c_str()))) return true;
  }
  return false;
}
