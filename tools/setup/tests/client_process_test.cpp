#include <gtest/gtest.h>
#include <windows.h>

#include "setup/client_process.h"
#include "test_util.h"

namespace {

std::wstring standinPath() {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring s = exe;
  return s.substr(0, s.rfind(L'\\')) + L"\\setup_standin_client.exe";
}

// Starts a copy of the stand-in as <folder>Tandrel.exe and waits until it runs.
HANDLE startClient(const std::wstring& folder) {
  std::wstring exe = folder + L"Tandrel.exe";
  if (!CopyFileW(standinPath().c_str(), exe.c_str(), FALSE)) return nullptr;
  wchar_t eventName[64];
  wsprintfW(eventName, L"setup_standin_ready_%lu", GetTickCount());
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName);
  std::wstring cmd = L"\"" + exe + L"\" " + eventName;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    CloseHandle(ready);
    return nullptr;
  }
  CloseHandle(pi.hThread);
  WaitForSingleObject(ready, 10000);
  CloseHandle(ready);
  return pi.hProcess;
}

TEST(ClientProcess, FoundOnlyFromTheInstallFolderAndEndedWithExitCodeZero) {
  std::wstring install = scratchFolder(L"client_install");
  std::wstring other = scratchFolder(L"client_other");
  HANDLE mine = startClient(install);
  HANDLE foreign = startClient(other);
  ASSERT_TRUE(mine && foreign);

  DWORD pid = 0;
  EXPECT_TRUE(findClientProcess(install, &pid));
  EXPECT_EQ(pid, GetProcessId(mine));
  std::wstring upper = install;
  CharUpperW(&upper[0]);
  EXPECT_TRUE(findClientProcess(upper, nullptr));
  std::wstring empty = scratchFolder(L"client_none");
  EXPECT_FALSE(findClientProcess(empty, nullptr));

  EXPECT_TRUE(quitAllClients(install, nullptr));
  ASSERT_EQ(WaitForSingleObject(mine, 5000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(mine, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(WaitForSingleObject(foreign, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  TerminateProcess(foreign, 1);
  CloseHandle(mine);
  CloseHandle(foreign);
}

}  // namespace
