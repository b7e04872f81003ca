/*
 * Puts the client executable in the LSP_SYSTEM Winsock category by calling
 * WSCSetApplicationCategory, looked up at run time in ws2_32.dll loaded from System32. It returns
 * true only when the export is found and returns 0. An empty path returns false at once, and every
 * other outcome is logged.
 */
#include "setup/winsock_category.h"
#include "setup/dll_search.h"
#include "setup/setup_log.h"

#ifndef LSP_SYSTEM
// The fallback holds only where the headers do not define LSP_SYSTEM.
#define LSP_SYSTEM 0x80000000
#endif

typedef int(WINAPI* WscSetApplicationCategoryFn)(LPCWSTR, DWORD, LPCWSTR, DWORD, DWORD, DWORD*,
                                                 LPINT);

bool setWinsockCategory(const std::wstring& clientExe) {
  if (clientExe.empty()) return false;
  bool ok = false;
  // From System32 only: the installer's own folder (often Downloads) is not searched.
  HMODULE ws2 = LoadLibraryExW(L"ws2_32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!ws2) {  // systems without the search flags: name the System32 file itself
    const std::wstring path = systemFilePath(L"ws2_32.dll");
    if (!path.empty()) ws2 = LoadLibraryW(path.c_str());
  }
  if (ws2) {
    auto fn = reinterpret_cast<WscSetApplicationCategoryFn>(
        reinterpret_cast<void*>(GetProcAddress(ws2, "WSCSetApplicationCategory")));
    if (fn) {
      int err = 0;
      // The length passed is a count of characters, not bytes. err is filled, but the result rests
      // only on the return value.
      ok = fn(clientExe.c_str(), static_cast<DWORD>(clientExe.size()), nullptr, 0, LSP_SYSTEM,
              nullptr, &err) == 0;
    }
    // Freed whether or not the call succeeded, so the function pointer is not used past here.
    FreeLibrary(ws2);
  }
  printLog(L"WQSetupCore::CustomLsp, strAppFilePath=%ls, bResult=%d", clientExe.c_str(),
           ok ? 1 : 0);
  return ok;
}
