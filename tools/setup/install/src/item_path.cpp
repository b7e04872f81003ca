#include <shlwapi.h>

#include "setup/link_safe_files.h"
#include "setup/payload_extract.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

static bool isPayloadRootFolder(const std::wstring& name) {
  return compareNoCase(name, L"InstallDir") == 0 || compareNoCase(name, L"AppData") == 0 ||
         compareNoCase(name, L"TEMP") == 0;
}

ItemPlace mapItemPath(const std::wstring& installDir, const std::wstring& rawName,
                      std::wstring* target) {
  std::wstring name = rawName;
  for (wchar_t& c : name)
    if (c == L'/') c = L'\\';
  if (isPayloadRootFolder(name)) return ItemPlace::Skip;
  // The payload is ours, but a name must still never leave the folder it is written into.
  if (!isSafeRelativeName(name)) return ItemPlace::Refuse;
  size_t slash = name.find(L'\\');
  if (slash == std::wstring::npos) {
    *target = installDir + name;
    return ItemPlace::Write;
  }
  std::wstring first = name.substr(0, slash);
  std::wstring rest = name.substr(slash + 1);
  std::wstring base;
  if (compareNoCase(first, L"AppData") == 0) {
    base = setupCachePath(installDir);
  } else if (compareNoCase(first, L"TEMP") == 0) {
    wchar_t temp[260] = {};
    GetEnvironmentVariableW(L"TEMP", temp, 260);
    base = withBackslash(temp);
    if (base.empty()) return ItemPlace::Refuse;
  } else {
    base = installDir;
  }
  // Written with the installer's rights: never through a link planted below the folder (the
  // cache and TEMP folders are the user's to write as much as the install folder).
  if (passesThroughLink(base, rest)) return ItemPlace::Refuse;
  *target = base + rest;
  wchar_t parent[MAX_PATH] = {};
  target->copy(parent, MAX_PATH - 1);
  PathRemoveFileSpecW(parent);
  if (!PathFileExistsW(parent) && !ensureDirectory(parent))
    printLog(L"SHCreateDirectory fail, path is %ls, last error is %d", parent,
             static_cast<int>(GetLastError()));
  return ItemPlace::Write;
}
