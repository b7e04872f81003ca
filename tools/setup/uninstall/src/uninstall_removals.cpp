// Removal of what the installer put outside the install folder: registry entries, shortcuts
// and the firewall rules.
#include <shlobj.h>

#include "setup/firewall_rules.h"
#include "setup/product_registry.h"
#include "setup/setup_paths.h"
#include "setup/setup_log.h"
#include "setup/uninstall_core.h"

namespace {

bool specialFolder(int csidl, std::wstring* path) {
  LPITEMIDLIST pidl = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &pidl))) {
    printLog(L"WQUninstallCore::_deleteShortcut, SHGetSpecialFolderLocation %d fail.", csidl);
    return false;
  }
  wchar_t buf[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListW(pidl, buf);
  CoTaskMemFree(pidl);
  if (!ok) return false;
  *path = buf;
  return true;
}

}  // namespace

bool firewallDeleteArguments(const std::wstring& installPath, std::wstring* arguments) {
  const std::wstring exe = installPath + kProductName + L".exe";
  // The name goes between quotes: a quote or line break would end it and add arguments.
  if (installPath.empty() || exe.find_first_of(L"\"\r\n%") != std::wstring::npos) return false;
  *arguments = L"advfirewall firewall del rule name=\"" + exe + L"\"";
  return arguments->size() < 1024;
}

void WQUninstallCore::_deleteRegedit() {
  HKEY run = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &run) == ERROR_SUCCESS) {
    RegDeleteValueW(run, kRunValueName);
    RegCloseKey(run);
  }
  // Only a key without sub-keys goes; the parent "Software\ZAVire" stays.
  RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
  printLog(L"WQUninstallCore::_deleteRegedit, done.");
}

void WQUninstallCore::_deleteShortcut() {
  const std::wstring link = std::wstring(kProductDisplayName) + L".lnk";
  std::wstring folder;
  if (!specialFolder(CSIDL_DESKTOPDIRECTORY, &folder)) return;
  DeleteFileW((folder + L"\\" + link).c_str());
  if (!specialFolder(CSIDL_PROGRAMS, &folder)) return;
  const std::wstring group = folder + L"\\" + kProductDisplayName;
  DeleteFileW((group + L"\\" + link).c_str());
  DeleteFileW((group + L"\\卸载" + link).c_str());
  RemoveDirectoryW(group.c_str());
  if (!specialFolder(CSIDL_STARTMENU, &folder)) return;
  DeleteFileW((folder + L"\\" + link).c_str());
  printLog(L"WQUninstallCore::_deleteShortcut, done.");
}

void WQUninstallCore::_deleteFirewallRule() {
  std::wstring arguments;
  if (!firewallDeleteArguments(path_, &arguments)) {
    printLog(L"WQUninstallCore::_deleteFirewallRule, refused install path %ls", path_.c_str());
    return;
  }
  // By full path: the copy's own folder, also the current folder, is user-writable.
  const std::wstring netsh = systemNetshPath();
  if (netsh.empty()) return;
  runExeFile(netsh, arguments, true, true);
}
