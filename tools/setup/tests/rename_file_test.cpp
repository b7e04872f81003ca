/*
 * Checks renameFile against a folder held through HeldWay. A successful move returns 0 and leaves
 * only the new name, and a move that cannot happen returns a nonzero Windows error code.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "setup/rename_file.h"
#include "test_util.h"

namespace {

TEST(RenameFile, MovesAFileAndReportsTheErrorWhenItCannot) {
  std::wstring dir = scratchFolder(L"rename");
  HeldWay way(userOwnedBase(dir), dir, false);
  ASSERT_TRUE(way.held());
  ASSERT_TRUE(writeAll(dir + L"a.dll", "A"));
  EXPECT_EQ(renameFile(way, L"a.dll", L"a.dll.old"), 0);
  EXPECT_EQ(readAll(dir + L"a.dll.old"), "A");
  EXPECT_FALSE(fileExists(dir + L"a.dll"));

  // Held without delete sharing: it may not be renamed.
  ASSERT_TRUE(writeAll(dir + L"b.dll", "B"));
  // Opening with only FILE_SHARE_READ denies the delete access a rename needs, so the rename below
  // must fail while this handle stays open.
  HANDLE h = CreateFileW((dir + L"b.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(renameFile(way, L"b.dll", L"b.dll.old"), ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  EXPECT_NE(renameFile(way, L"missing.dll", L"x.old"), 0);
}

}  // namespace
