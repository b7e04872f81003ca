#include <gtest/gtest.h>
#include <windows.h>

#include "setup/rename_file.h"
#include "test_util.h"

namespace {

TEST(RenameFile, MovesAFileAndReportsTheErrorWhenBothWaysFail) {
  std::wstring dir = scratchFolder(L"rename");
  ASSERT_TRUE(writeAll(dir + L"a.dll", "A"));
  EXPECT_EQ(renameFile(dir + L"a.dll", dir + L"a.dll.old"), 0);
  EXPECT_EQ(readAll(dir + L"a.dll.old"), "A");
  EXPECT_FALSE(fileExists(dir + L"a.dll"));

  // Held without delete sharing: neither the shell nor MoveFileW may rename it.
  ASSERT_TRUE(writeAll(dir + L"b.dll", "B"));
  HANDLE h = CreateFileW((dir + L"b.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(renameFile(dir + L"b.dll", dir + L"b.dll.old"), ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  EXPECT_NE(renameFile(dir + L"missing.dll", dir + L"x.old"), 0);
}

}  // namespace
