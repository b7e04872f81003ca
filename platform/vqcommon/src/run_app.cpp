// Starting another program safely: the full path is the application name and the command line
// begins with the quoted path, so Windows can never split the path at a blank and start
// something else ("C:\Program.exe" for "C:\Program Files\...").
#include "internal.h"
#include "vqcommon/util.h"

#include <shellapi.h>

#include <vector>

#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L
#endif

namespace JZ {
namespace util {

int RunApp(const wchar_t* path, const wchar_t* args, const wchar_t* workDir,
           unsigned int flags) {
  if (!vqcommon::IsAbsolutePath(path) || wcschr(path, L'"') != nullptr) {
    SetLastError(ERROR_BAD_PATHNAME);
    return 0;
  }
  std::wstring folder = vqcommon::FolderOf(path);
  const wchar_t* dir = (workDir != nullptr && *workDir) ? workDir : folder.c_str();

  std::wstring cmd = L"\"";
  cmd += path;
  cmd += L"\"";
  if (args != nullptr && *args) {
    cmd += L" ";
    cmd += args;
  }
  std::vector<wchar_t> cmdBuf(cmd.begin(), cmd.end());
  cmdBuf.push_back(0);

  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  HANDLE process = nullptr;
  if (CreateProcessW(path, cmdBuf.data(), nullptr, nullptr, FALSE, 0, nullptr, dir, &si, &pi)) {
    CloseHandle(pi.hThread);
    process = pi.hProcess;
  } else if (GetLastError() == ERROR_ELEVATION_REQUIRED) {
    // A program that asks for administrator rights (an installer) goes through the shell,
    // still named by its full path.
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    sei.lpVerb = L"runas";
    sei.lpFile = path;
    sei.lpParameters = (args != nullptr && *args) ? args : nullptr;
    sei.lpDirectory = dir;
    sei.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&sei)) return 0;
    process = sei.hProcess;
  } else {
    return 0;
  }
  if (process != nullptr) {
    if (flags & RunAppWait) WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
  return 1;
}

}  // namespace util
}  // namespace JZ
