/*
 * Writes, reads and deletes the product's per-user registry entries: the product key holding the
 * install folder twice, the uninstall entry, and the Run value for starting at logon.
 * writeProductRegistry fills both keys, readRootDir reads the folder back, setAutoRunValue sets or
 * removes the Run value, and deleteProductRegistry clears that value and deletes both keys.
 * Failures are logged, not retried.
 */
#include "setup/product_registry.h"

#include "setup/client_process.h"
#include "setup/setup_log.h"

// The install folder the next install offers; written here and read only through readRootDir.
static const wchar_t kRootDirValue[] = L"RootDir";

static void setText(HKEY key, const wchar_t* name, const std::wstring& value) {
  // Stored without a terminating zero.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                 static_cast<DWORD>(value.size() * sizeof(wchar_t)));
}

// A failed product key only turns the result false and the uninstall entry is still attempted; a
// failed uninstall key returns false at once.
bool writeProductRegistry(const std::wstring& installDir) {
  bool ok = true;
  HKEY key = nullptr;
  if (RegCreateKeyW(HKEY_CURRENT_USER, kProductKey, &key) != ERROR_SUCCESS) {
    printLog(L"WQSetupCore::_writeRegedit, RegCreateKey STR_WQ_REG_LOCATION fail.");
    ok = false;
  } else {
    setText(key, L"InstallDir", installDir);
    setText(key, kRootDirValue, installDir);
    RegCloseKey(key);
  }
  if (RegCreateKeyW(HKEY_CURRENT_USER, kUninstallKey, &key) != ERROR_SUCCESS) {
    printLog(L"WQSetupCore::_writeRegedit, RegCreateKey strUninstallKey fail.");
    return false;
  }
  // Quoted: Windows runs this string, and an unquoted path with blanks can start another
  // program ("C:\Program.exe").
  setText(key, L"UninstallString", L"\"" + installDir + L"uninstall.exe\"");
  setText(key, L"DisplayName", kProductDisplayName);
  setText(key, L"Publisher", kPublisherName);
  setText(key, L"URLInfoAbout", kMakerWebAddress);
  setText(key, L"DisplayVersion", L"unknown");
  setText(key, L"DisplayIcon", clientExePath(installDir));
  RegCloseKey(key);
  return ok;
}

std::wstring readRootDir() {
  HKEY key = nullptr;
  if (RegOpenKeyW(HKEY_CURRENT_USER, kProductKey, &key) != ERROR_SUCCESS) return std::wstring();
  wchar_t value[1024] = {};
  DWORD bytes = sizeof value - 2;  // the zeroed last character always ends the text
  DWORD type = 0;
  LONG rc = RegQueryValueExW(key, kRootDirValue, nullptr, &type, reinterpret_cast<BYTE*>(value),
                             &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::wstring();
  // The buffer was zeroed and two bytes held back from the read, so value stays terminated even
  // though setText stores text without its zero.
  return value;
}

bool setAutoRunValue(const std::wstring& installDir, bool on) {
  HKEY key = nullptr;
  if (RegOpenKeyW(HKEY_CURRENT_USER, kRunKey, &key) != ERROR_SUCCESS) return false;
  printLog(L"WQSetupCore::setAutoRun=%d, write REGEDIT (auto run app).", on ? 1 : 0);
  if (on) setText(key, kRunValueName, clientExePath(installDir));
  else RegDeleteValueW(key, kRunValueName);
  RegCloseKey(key);
  return true;
}

void deleteProductRegistry() {
  // Deleting ignores the install folder, so an empty one suffices.
  setAutoRunValue(std::wstring(), false);
  RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
  printLog(L"deleteProductRegistry, done.");
}
