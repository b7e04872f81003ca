#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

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
  EXPECT_FALSE(fileExists(dir + L"a"));
}

TEST(EmptyDirectory, ReportsEveryFileItTriedAndNoNameMeansNoFolder) {
  std::wstring dir = scratchFolder(L"empty_report");
  ensureDirectory(dir + L"a");
  ASSERT_TRUE(writeAll(dir + L"top.txt", "1"));
  ASSERT_TRUE(writeAll(dir + L"a\\deep.txt", "2"));
  std::vector<std::wstring> seen;
  emptyDirectory(dir.substr(0, dir.size() - 1),
                 [&seen](const std::wstring& file) { seen.push_back(file); });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::wstring>{dir + L"a\\deep.txt", dir + L"top.txt"}));

  // An empty name is no folder at all, not the current one.
  ASSERT_TRUE(writeAll(dir + L"kept.txt", "3"));
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));
  emptyDirectory(L"");
  SetCurrentDirectoryW(current);
  EXPECT_TRUE(fileExists(dir + L"kept.txt"));
}

TEST(EmptyDirectory, LockedFileKeepsItsParentFolders) {
  std::wstring dir = scratchFolder(L"empty_locked");
  ensureDirectory(dir + L"keep\\inner");
  ensureDirectory(dir + L"gone");
  ASSERT_TRUE(writeAll(dir + L"keep\\inner\\locked.dll", "L"));
  ASSERT_TRUE(writeAll(dir + L"keep\\free.txt", "F"));
  ASSERT_TRUE(writeAll(dir + L"gone\\x.txt", "X"));
  HANDLE h = CreateFileW((dir + L"keep\\inner\\locked.dll").c_str(), GENERIC_READ,
                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  emptyDirectory(dir);
  CloseHandle(h);
  EXPECT_TRUE(fileExists(dir + L"keep\\inner\\locked.dll"));
  EXPECT_FALSE(fileExists(dir + L"keep\\free.txt"));
  EXPECT_FALSE(fileExists(dir + L"gone"));
}

// The fixture script made C:\setup_links\tree with Unix symbolic links to C:\setup_links\victim.
TEST(EmptyDirectory, DoesNotFollowSymbolicLinksIntoTheirTarget) {
  const std::wstring base = L"C:\\setup_links\\";
  DWORD attrs = GetFileAttributesW((base + L"tree\\link_top").c_str());
  ASSERT_NE(attrs, INVALID_FILE_ATTRIBUTES) << "prefix fixture missing";
  ASSERT_TRUE(attrs & FILE_ATTRIBUTE_REPARSE_POINT);
  emptyDirectory(base + L"tree");
  EXPECT_EQ(readAll(base + L"victim\\precious.txt"), "keep\n");
  EXPECT_TRUE(fileExists(base + L"victim"));
  // The walk did go on around the links. (Wine cannot remove a Unix link through
  // RemoveDirectoryW or DeleteFileW, so the links themselves may stay here.)
  EXPECT_FALSE(fileExists(base + L"tree\\sub\\a.txt"));
}

// The same fixture: tree\link_top and tree\sub\link_to_victim are links, tree\sub is not. A way
// that is refused neither for a link nor for leaving its base reaches its folder (or stops at
// a missing one or a file, which no link made).
TEST(HeldWay, RefusesALinkAtThePathOrOnItsWayBelowTheBase) {
  const std::wstring tree = L"C:\\setup_links\\tree";
  struct { std::wstring base; std::wstring path; bool reached; } cases[] = {
      {tree, tree + L"\\sub\\a.txt", true},
      {tree + L"\\", tree + L"\\sub\\not yet\\there", true},
      {tree, tree, true},
      {tree, tree + L"\\link_top", false},
      {tree, tree + L"\\link_top\\precious.txt", false},
      {tree, tree + L"/sub/link_to_victim/precious.txt", false},
      {L"C:\\SETUP_LINKS\\", tree + L"\\link_top\\", false},
      // The base itself is the caller's to trust; a path outside it is never reached.
      {tree + L"\\link_top", tree + L"\\link_top\\precious.txt", true},
      {tree + L"\\sub", tree + L"\\subway\\x", false},
      {L"", tree, false},
  };
  for (auto& c : cases) {
    HeldWay way(c.base, c.path, false);
    EXPECT_EQ(way.error() != kHeldWayLink && way.error() != kHeldWayOutsideBase, c.reached)
        << utf8(c.base) << " -> " << utf8(c.path) << ": " << way.error();
  }
}

}  // namespace
