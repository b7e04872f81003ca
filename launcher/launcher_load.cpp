#include "launcher_load.h"

#include <cwchar>

HMODULE loadBesideProgram(const wchar_t* file) {
  // Long paths too: the program's path may exceed MAX_PATH.
  static wchar_t path[32768];
  DWORD n = ::GetModuleFileNameW(nullptr, path, 32768);
  if (n == 0 || n >= 32768) return nullptr;
  wchar_t* slash = nullptr;
  for (wchar_t* p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/') slash = p;
  wchar_t* name = slash ? slash + 1 : path;
  size_t room = 32768 - static_cast<size_t>(name - path);
  if (wcslen(file) + 1 > room) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  wcscpy(name, file);
  // LOAD_WITH_ALTERED_SEARCH_PATH: the DLL's dependencies come from its own folder first, as a
  // plain LoadLibraryW from the launcher's folder would find them.
  return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
