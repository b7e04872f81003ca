#include "setup/run_process.h"

#include <vector>

#include "setup/setup_log.h"

bool runProcess(const std::wstring& program, const std::wstring& arguments,
                const std::wstring& workingFolder, DWORD waitMs, bool hidden) {
  // Quoted: an unquoted path with blanks would be read as a shorter program and arguments.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  printLog(L"runProcess, commandLine: %ls", commandLine.c_str());
  if (commandLine.size() >= kRunProcessCommandMax) {
    printLog(L"runProcess, command line too long, not started.");
    return false;
  }
  // CreateProcessW may write into the command line.
  std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back(L'\0');
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // The program is named as the application: searching for it would try the current folder
  // and the running program's folder first, which may be user-writable.
  if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, FALSE,
                      hidden ? CREATE_NO_WINDOW : 0, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &si, &pi)) {
    printLog(L"runProcess, CreateProcess return false, last error is %d.",
             static_cast<int>(GetLastError()));
    return false;
  }
  if (waitMs && WaitForSingleObject(pi.hProcess, waitMs) == WAIT_TIMEOUT)
    printLog(L"runProcess, WaitForSingleObject timeout.");
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}
