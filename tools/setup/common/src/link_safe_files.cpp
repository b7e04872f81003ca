#include "setup/link_safe_files.h"
#include "setup/setup_log.h"

bool deleteFileLogged(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) {
    printLog(L"delete file %ls success", path.c_str());
    return true;
  }
  printLog(L"delete file %ls fail, last error is %d", path.c_str(),
           static_cast<int>(GetLastError()));
  return false;
}

void emptyDirectory(const std::wstring& folder) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = folder + L"\\" + name;
    bool isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A link may point anywhere (a planted junction to a system folder): remove the link
      // itself and never look inside.
      if (!isDir || !RemoveDirectoryW(path.c_str())) DeleteFileW(path.c_str());
      continue;
    }
    if (isDir) {
      emptyDirectory(path);
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  } while (FindNextFileW(find, &fd));
  FindClose(find);
}

bool passesThroughLink(const std::wstring& base, const std::wstring& relative) {
  for (size_t s = relative.find_first_of(L"\\/"); s != std::wstring::npos;
       s = relative.find_first_of(L"\\/", s + 1)) {
    DWORD attrs = GetFileAttributesW((base + relative.substr(0, s)).c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  }
  return false;
}
