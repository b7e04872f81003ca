#include <vector>

#include "setup/setup_log.h"
#include "setup/uninstall_core.h"

bool runExeFile(const std::wstring& program, const std::wstring& arguments, bool wait,
                bool hidden) {
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  printLog(L"runExeFile, commandLine: %ls", commandLine.c_str());
  // A cut command line could lose a closing quote and change what the program is told.
  if (commandLine.size() >= static_cast<size_t>(kRunExeCommandMax)) {
    printLog(L"runExeFile, command line too long, not started.");
    return false;
  }
  std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back(L'\0');
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // The program is named as the application: searching for it would try the current folder
  // and the running program's folder first, which may be user-writable.
  if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, FALSE,
                      hidden ? CREATE_NO_WINDOW : 0, nullptr, nullptr, &si, &pi)) {
    printLog(L"runExeFile, CreateProcess return false, last error is %d.",
             static_cast<int>(GetLastError()));
    return false;
  }
  if (wait && WaitForSingleObject(pi.hProcess, kUninstallNetshWaitMs) == WAIT_TIMEOUT)
    printLog(L"runExeFile, WaitForSingleObject timeout.");
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}
