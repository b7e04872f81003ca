// Process DPI awareness, through shcore when the system has it.
#include "internal.h"
#include "vqcommon/util.h"

namespace JZ {
namespace util {

namespace {
HMODULE LoadSystemDll(const wchar_t* name) {
  wchar_t dir[MAX_PATH] = {0};
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::wstring path = std::wstring(dir) + L"\\" + name;
  return LoadLibraryExW(path.c_str(), nullptr, 0);
}
}  // namespace

bool SetProcessDpiAwareness(int value) {
  if (value < 0 || value > 2) return false;
  // shcore (Windows 8.1 and later). Loaded by full path from the system folder.
  if (HMODULE shcore = LoadSystemDll(L"shcore.dll")) {
    typedef HRESULT(WINAPI * Fn)(int);
    Fn fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
    if (fn != nullptr) {
      HRESULT hr = fn(value);
      FreeLibrary(shcore);
      // E_ACCESSDENIED: the awareness was already set (manifest or an earlier call).
      return SUCCEEDED(hr) || hr == E_ACCESSDENIED;
    }
    FreeLibrary(shcore);
  }
  if (value == 0) return true;
  // Windows 7: only system awareness exists.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return false;
  typedef BOOL(WINAPI * AwareFn)();
  AwareFn aware = reinterpret_cast<AwareFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
  return aware != nullptr && aware() != FALSE;
}

}  // namespace util
}  // namespace JZ
