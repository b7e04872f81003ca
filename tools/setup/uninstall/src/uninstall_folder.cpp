// Folder-level steps of the removal: which folder may be removed, ending the processes started
// from it, and removing it once emptied.
#include <windows.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <algorithm>

#include "setup/client_process.h"
#include "setup/held_way.h"
#include "setup/install_manifest.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"
#include "setup/uninstall_folder.h"
#include "setup/uninstall_refusal.h"

namespace {

bool isPlainFile(DWORD attrs) {
  return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY) &&
         !isLinkAttributes(attrs);
}

bool isListedProgram(const std::wstring& dir, const std::wstring& program,
                     const std::vector<std::wstring>& programs) {
  for (std::wstring item : programs) {
    for (wchar_t& c : item)
      if (c == L'/') c = L'\\';
    if (compareNoCase(dir + item, program) == 0) return true;
  }
  return false;
}

}  // namespace

int productFolderState(const std::wstring& folder) {
  std::wstring dir = withBackslash(folder);
  // A full path in its plain form only: a relative one depends on the current folder, and the
  // "\\?\" and "\\.\" forms would pass the root test below.
  if (dir.size() < 3 || PathIsRelativeW(dir.c_str()) || dir.compare(0, 4, L"\\\\?\\") == 0 ||
      dir.compare(0, 4, L"\\\\.\\") == 0)
    return UR_NotProductFolder;
  // A drive root ("C:\", "C:\\\") or a share root ("\\server\share\") is never the product's.
  std::wstring norm = normalizePath(dir);
  if (norm.size() <= 2) return UR_NotProductFolder;
  if (dir.compare(0, 2, L"\\\\") == 0 && std::count(norm.begin(), norm.end(), L'\\') <= 1)
    return UR_NotProductFolder;
  // Judged while held, and only when reached without a link: a folder through a link is not
  // the one the product was installed in.
  HeldWay way(userOwnedBase(dir), dir, false);
  if (way.error() == kHeldWayLink) return UR_LinkToInstallFolder;
  if (!way.held()) return UR_NotProductFolder;
  const bool product = isPlainFile(way.attributes(clientExeName())) ||
                       installRecordState(way) == InstallRecord::Product;
  return product ? UR_Started : UR_NotProductFolder;
}

bool isProductFolder(const std::wstring& folder) {
  return productFolderState(folder) == UR_Started;
}

bool removeInstallFolder(const std::wstring& folder) {
  std::wstring dir = folder;
  while (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  std::wstring parent, name;
  if (!splitPath(dir, &parent, &name)) return false;
  HeldWay way(userOwnedBase(parent), parent, false);
  if (!way.heldFor(L"removing the install folder")) return false;
  if (way.removeFolder(name)) return true;
  printLog(L"RemoveDirectory %ls fail, last error is %d", dir.c_str(),
           static_cast<int>(GetLastError()));
  return false;
}

int terminatePathProcesses(const std::wstring& folder, const std::vector<std::wstring>* programs) {
  const std::wstring dir = withBackslash(folder);
  if (dir.empty()) return 0;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = GetCurrentProcessId();
  int found = 0;
  PROCESSENTRY32W pe = {};
  pe.dwSize = sizeof pe;
  for (BOOL more = Process32FirstW(snap, &pe); more; more = Process32NextW(snap, &pe)) {
    if (pe.th32ProcessID == self || pe.th32ProcessID == 0) continue;
    std::wstring program;
    if (!processProgramPath(pe.th32ProcessID, &program) ||
        program.rfind(L'\\') == std::wstring::npos)
      continue;
    if (programs) {
      if (!isListedProgram(dir, program, *programs)) continue;
    } else if (compareNoCase(program.substr(0, program.rfind(L'\\') + 1), dir) != 0) {
      continue;
    }
    ++found;
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pe.th32ProcessID);
    if (!h) {
      printLog(L"WQFileCleaner::_terminatePathProcesses, OpenProcess %lu fail, last error is %d",
               pe.th32ProcessID, static_cast<int>(GetLastError()));
      continue;
    }
    if (WaitForSingleObject(h, 500) == WAIT_TIMEOUT) {
      printLog(L"WQFileCleaner::_terminatePathProcesses, terminate process %lu (%ls).",
               pe.th32ProcessID, pe.szExeFile);
      TerminateProcess(h, 0);
      // Its files can be deleted only once it is really gone.
      WaitForSingleObject(h, 2000);
    }
    CloseHandle(h);
  }
  CloseHandle(snap);
  return found;
}
