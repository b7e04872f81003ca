#include "launcher_load.h"

#include <string>

HMODULE loadBesideProgram(const wchar_t* file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return nullptr;
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t slash = path.find_last_of(L"\\/");
  path = (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + file;
  // LOAD_WITH_ALTERED_SEARCH_PATH: the DLL's dependencies come from its own folder first, as a
  // plain LoadLibraryW from the launcher's folder would find them.
  return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
