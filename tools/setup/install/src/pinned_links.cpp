#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "setup/client_process.h"
#include "setup/pinned_links.h"
#include "setup/setup_paths.h"

namespace {
bool isSameFolder(const std::wstring& a, const std::wstring& b) {
  wchar_t fa[MAX_PATH] = {}, fb[MAX_PATH] = {};
  a.copy(fa, MAX_PATH - 1);
  b.copy(fb, MAX_PATH - 1);
  PathRemoveFileSpecW(fa);
  PathRemoveFileSpecW(fb);
  return compareNoCase(fa, fb) == 0;
}

bool retargetLink(const std::wstring& linkFile, const std::wstring& clientExe) {
  if (FAILED(CoInitialize(nullptr))) return false;
  bool changed = false;
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(linkFile.c_str(), STGM_READ))) {
    wchar_t target[MAX_PATH] = {};
    if (SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY)) &&
        compareNoCase(PathFindFileNameW(target), std::wstring(kProductName) + L".exe") == 0 &&
        isSameFolder(target, clientExe)) {
      link->SetPath(clientExe.c_str());
      link->SetWorkingDirectory(productDataPath().c_str());
      changed = SUCCEEDED(file->Save(linkFile.c_str(), TRUE));
    }
  }
  if (file) file->Release();
  if (link) link->Release();
  CoUninitialize();
  return changed;
}
}  // namespace

int retargetLinksIn(const std::wstring& folder, const std::wstring& clientExe) {
  int changed = 0;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"\\*.lnk").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (retargetLink(folder + L"\\" + fd.cFileName, clientExe)) ++changed;
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  return changed;
}

void retargetPinnedShortcuts(const std::wstring& installDir) {
  const std::wstring appData = specialFolder(CSIDL_APPDATA);
  if (appData.empty()) return;
  const std::wstring base = appData + L"\\Microsoft\\Internet Explorer\\Quick Launch";
  const std::wstring clientExe = clientExePath(installDir);
  for (const std::wstring& folder :
       {base, base + L"\\User Pinned\\StartMenu", base + L"\\User Pinned\\TaskBar"}) {
    if (PathFileExistsW(folder.c_str())) retargetLinksIn(folder, clientExe);
  }
}
