#include <vector>

#include "setup/run_process.h"

bool runProcess(const std::wstring& application, const std::wstring& commandLine,
                const std::wstring& workingFolder, DWORD waitMs, bool hidden) {
  // CreateProcessW may write into the command line.
  std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back(L'\0');
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(application.c_str(), cmd.data(), nullptr, nullptr, FALSE,
                      hidden ? CREATE_NO_WINDOW : 0, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &si, &pi))
    return false;
  if (waitMs) WaitForSingleObject(pi.hProcess, waitMs);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}
