/*
 * Starts one client from the install folder and one from another folder. It checks that
 * findClientProcess matches only the install folder, ignoring case, and finds nothing in an empty
 * folder. It then checks that quitAllClients ends that client with exit code 0 and leaves the
 * other one running.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "setup/client_process.h"
#include "test_util.h"

namespace {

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
  // The upper-cased copy must still match, so the folder comparison ignores case.
  CharUpperW(&upper[0]);
  EXPECT_TRUE(findClientProcess(upper, nullptr));
  std::wstring empty = scratchFolder(L"client_none");
  EXPECT_FALSE(findClientProcess(empty, nullptr));

  // Ended, not only out of sight: its single-instance mutex is gone with it.
  EXPECT_TRUE(quitAllClients(install, nullptr));
  // A wait of 0 means the client must already have exited when quitAllClients returned.
  ASSERT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(mine, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(WaitForSingleObject(foreign, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // Killed here because quitAllClients correctly left it running.
  TerminateProcess(foreign, 1);
  CloseHandle(mine);
  CloseHandle(foreign);
}

}  // namespace
