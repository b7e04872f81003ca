#include <objbase.h>
#include <shlobj.h>

#include "setup/client_process.h"
#include "setup/shortcuts.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

bool createLink(const std::wstring& target, const std::wstring& linkFile,
                const std::wstring& workingFolder) {
  if (FAILED(CoInitialize(nullptr))) return false;
  bool ok = false;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    printLog(L"WQSetupCore::_createShortcut, CoCreateInstance fail.");
  } else {
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(workingFolder.c_str());
    IPersistFile* file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      printLog(L"WQSetupCore::_createShortcut, QueryInterface fail.");
    } else {
      ok = SUCCEEDED(file->Save(linkFile.c_str(), TRUE));
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return ok;
}

static std::wstring specialFolderPath(int csidl) {
  LPITEMIDLIST pidl = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &pidl))) {
    printLog(L"WQSetupCore::_createShortcut, SHGetSpecialFolderLocation fail.");
    return std::wstring();
  }
  wchar_t path[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListW(pidl, path);
  CoTaskMemFree(pidl);
  if (!ok) {
    printLog(L"WQSetupCore::_createShortcut, SHGetPathFromIDList fail.");
    return std::wstring();
  }
  return path;
}

void createShortcuts(const std::wstring& installDir) {
  const std::wstring client = clientExePath(installDir);
  const std::wstring data = productDataPath();
  const std::wstring linkName = std::wstring(kProductDisplayName) + L".lnk";
  // A folder that cannot be resolved gets no link (rather than one in the current folder).
  std::wstring desktop = specialFolderPath(CSIDL_DESKTOPDIRECTORY);
  std::wstring programs = specialFolderPath(CSIDL_PROGRAMS);
  std::wstring startMenu = specialFolderPath(CSIDL_STARTMENU);
  if (!desktop.empty()) createLink(client, desktop + L"\\" + linkName, data);
  std::wstring group;
  if (!programs.empty()) {
    group = programs + L"\\" + kProductDisplayName;
    ensureDirectory(group);
    createLink(client, group + L"\\" + linkName, data);
  }
  if (!startMenu.empty()) createLink(client, startMenu + L"\\" + linkName, data);
  if (!group.empty())
    createLink(installDir + L"uninstall.exe",
               group + L"\\" + L"卸载" + kProductDisplayName + L".lnk", data);
}
