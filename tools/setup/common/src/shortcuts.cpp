#include "setup/shortcuts.h"

#include <objbase.h>
#include <shlobj.h>

#include "setup/client_process.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

namespace {

// Where each link lives and what it starts; the one list both the install and the removal
// read.
struct ProductLink {
  int csidl;
  bool inGroup;      // below the Programs group named after the product
  bool uninstaller;  // starts uninstall.exe instead of the client
};
const ProductLink kProductLinks[] = {
    {CSIDL_DESKTOPDIRECTORY, false, false},
    {CSIDL_PROGRAMS, true, false},
    {CSIDL_STARTMENU, false, false},
    {CSIDL_PROGRAMS, true, true},
};

// The folder of the product's Programs group; empty when Programs cannot be resolved.
std::wstring programsGroup() {
  const std::wstring programs = specialFolder(CSIDL_PROGRAMS);
  return programs.empty() ? programs : withBackslash(programs) + kProductDisplayName;
}

// The link's full path; empty when its special folder cannot be resolved (rather than a link
// in the current folder).
std::wstring linkPath(const ProductLink& link) {
  const std::wstring folder = link.inGroup ? programsGroup() : specialFolder(link.csidl);
  if (folder.empty()) {
    printLog(L"shortcuts, special folder %d cannot be resolved.", link.csidl);
    return folder;
  }
  return withBackslash(folder) + (link.uninstaller ? L"卸载" : L"") + kProductDisplayName +
         L".lnk";
}

}  // namespace

bool createLink(const std::wstring& target, const std::wstring& linkFile,
                const std::wstring& workingFolder) {
  if (FAILED(CoInitialize(nullptr))) return false;
  bool ok = false;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    printLog(L"createLink, CoCreateInstance fail.");
  } else {
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(workingFolder.c_str());
    IPersistFile* file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      printLog(L"createLink, QueryInterface fail.");
    } else {
      ok = SUCCEEDED(file->Save(linkFile.c_str(), TRUE));
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return ok;
}

void createShortcuts(const std::wstring& installDir) {
  const std::wstring data = productDataPath();
  const std::wstring group = programsGroup();
  if (!group.empty()) ensureDirectory(group);
  for (const ProductLink& link : kProductLinks) {
    const std::wstring path = linkPath(link);
    if (path.empty()) continue;
    createLink(link.uninstaller ? installDir + L"uninstall.exe" : clientExePath(installDir), path,
               data);
  }
}

void deleteShortcuts() {
  for (const ProductLink& link : kProductLinks) {
    const std::wstring path = linkPath(link);
    if (!path.empty()) DeleteFileW(path.c_str());
  }
  const std::wstring group = programsGroup();
  if (!group.empty()) RemoveDirectoryW(group.c_str());
  printLog(L"deleteShortcuts, done.");
}
