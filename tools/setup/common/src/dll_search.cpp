#include "setup/dll_search.h"

#include <windows.h>

void restrictDllSearchToSystem32() {
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Looked up at run time: a system without it would refuse to start a program importing it.
  auto fn = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                         GetProcAddress(kernel, "SetDefaultDllDirectories")))
                   : nullptr;
  if (fn) fn(0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */);
  SetDllDirectoryW(L"");
}

std::wstring systemFilePath(const wchar_t* name) {
  wchar_t sys[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  return std::wstring(sys) + L"\\" + name;
}
