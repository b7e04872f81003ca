// Folder-level steps of the removal: which folder may be removed, ending the processes started
// from it, and deleting its tree.
#include <windows.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <algorithm>

#include "setup/client_process.h"
#include "setup/link_safe_files.h"
#include "setup/install_manifest.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"
#include "setup/uninstall_folder.h"

namespace {

std::wstring withBackslash(const std::wstring& folder) {
  if (folder.empty() || folder.back() == L'\\') return folder;
  return folder + L'\\';
}

bool isPlainFile(const std::wstring& path) {
  DWORD attrs = GetFileAttributesW(path.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES &&
         !(attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool firstModulePath(DWORD pid, std::wstring* program) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snap == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32W me = {};
  me.dwSize = sizeof me;
  bool ok = Module32FirstW(snap, &me) != FALSE;
  CloseHandle(snap);
  if (!ok) return false;
  *program = me.szExePath;
  return program->rfind(L'\\') != std::wstring::npos;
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

bool isProductFolder(const std::wstring& folder) {
  std::wstring dir = withBackslash(folder);
  // A full path in its plain form only: a relative one depends on the current folder, and the
  // "\\?\" and "\\.\" forms would pass the root test below.
  if (dir.size() < 3 || PathIsRelativeW(dir.c_str()) || dir.compare(0, 4, L"\\\\?\\") == 0 ||
      dir.compare(0, 4, L"\\\\.\\") == 0)
    return false;
  DWORD attrs = GetFileAttributesW(dir.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY) ||
      (attrs & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  // A drive root ("C:\", "C:\\\") or a share root ("\\server\share\") is never the product's.
  std::wstring norm = normalizePath(dir);
  if (norm.size() <= 2) return false;
  if (dir.compare(0, 2, L"\\\\") == 0 && std::count(norm.begin(), norm.end(), L'\\') <= 1)
    return false;
  return isPlainFile(clientExePath(dir)) || isPlainFile(dir + kInstallManifestName);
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
    if (!firstModulePath(pe.th32ProcessID, &program)) continue;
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

void deleteDirectoryTree(const std::wstring& folder,
                         const std::function<void(const std::wstring&)>& onFile) {
  if (folder.empty()) {
    printLog(L"WQFileCleaner::_deleteDirectory, directory is empty.");
    return;
  }
  const std::wstring dir = withBackslash(folder);
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((dir + L"*.*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = dir + name;
    bool isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A junction or symbolic link may point at any folder of the system: remove the link
      // itself and never look inside.
      if (!isDir || !RemoveDirectoryW(path.c_str())) DeleteFileW(path.c_str());
      printLog(L"WQFileCleaner::_deleteDirectory, removed link %ls", path.c_str());
      continue;
    }
    if (isDir) {
      deleteDirectoryTree(path, onFile);
      RemoveDirectoryW(path.c_str());
      continue;
    }
    deleteFileLogged(path);
    if (onFile) onFile(path);
  } while (FindNextFileW(find, &fd));
  FindClose(find);
}
