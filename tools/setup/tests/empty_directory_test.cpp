/*
 * Checks emptyDirectory in three cases. A nested tree is removed while the folder itself stays. A
 * file held open without delete sharing survives together with every folder above it, while its
 * siblings and other folders go. Symbolic links in the tree are not followed into their target,
 * and the walk continues past them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "setup/link_safe_files.h"
#include "test_util.h"

namespace {

TEST(EmptyDirectory, RemovesNestedTreeAndKeepsTheFolder) {
  std::wstring dir = scratchFolder(L"empty_nested");
  ensureDirectory(dir + L"a\\b\\c");
  ASSERT_TRUE(writeAll(dir + L"top.txt", "1"));
  ASSERT_TRUE(writeAll(dir + L"a\\b\\c\\deep.bin", "2"));
  ASSERT_TRUE(writeAll(dir + L"a\\mid.txt", "3"));
  emptyDirectory(dir);
  EXPECT_TRUE(fileExists(dir));
  EXPECT_FALSE(fileExists(dir + L"top.txt"));
  // With "a" gone, the deep file, "c" and "b" must all have been removed before "a", bottom up.
  EXPECT_FALSE(fileExists(dir + L"a"));
}

TEST(EmptyDirectory, LockedFileKeepsItsParentFolders) {
  std::wstring dir = scratchFolder(L"empty_locked");
  ensureDirectory(dir + L"keep\\inner");
  ensureDirectory(dir + L"gone");
  ASSERT_TRUE(writeAll(dir + L"keep\\inner\\locked.dll", "L"));
  ASSERT_TRUE(writeAll(dir + L"keep\\free.txt", "F"));
  ASSERT_TRUE(writeAll(dir + L"gone\\x.txt", "X"));
  // Shared only for reading, so its deletion is refused until the handle is closed after
  // emptyDirectory.
  HANDLE h = CreateFileW((dir + L"keep\\inner\\locked.dll").c_str(), GENERIC_READ,
                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  emptyDirectory(dir);
  CloseHandle(h);
  EXPECT_TRUE(fileExists(dir + L"keep\\inner\\locked.dll"));
  EXPECT_FALSE(fileExists(dir + L"keep\\free.txt"));
  // The other branch goes completely, so one locked file keeps only its own chain of folders.
  EXPECT_FALSE(fileExists(dir + L"gone"));
}

// The fixture script made C:\setup_links\tree with Unix symbolic links to C:\setup_links\victim.
TEST(EmptyDirectory, DoesNotFollowSymbolicLinksIntoTheirTarget) {
  const std::wstring base = L"C:\\setup_links\\";
  DWORD attrs = GetFileAttributesW((base + L"tree\\link_top").c_str());
  ASSERT_NE(attrs, INVALID_FILE_ATTRIBUTES) << "prefix fixture missing";
  ASSERT_TRUE(attrs & FILE_ATTRIBUTE_REPARSE_POINT);
  emptyDirectory(base + L"tree");
  // The target's file must keep its exact content, proving nothing was deleted or written through
  // a link.
  EXPECT_EQ(readAll(base + L"victim\\precious.txt"), "keep\n");
  EXPECT_TRUE(fileExists(base + L"victim"));
  // The walk did go on around the links. (Wine cannot remove a Unix link through
  // RemoveDirectoryW or DeleteFileW, so the links themselves may stay here.)
  EXPECT_FALSE(fileExists(base + L"tree\\sub\\a.txt"));
}

}  // namespace
