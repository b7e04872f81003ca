// The install folder rule: which folders are valid, the default folder, trimming and the room
// on a folder's drive.
#include <gtest/gtest.h>
#include <windows.h>

#include "setup/install_path.h"

namespace {

TEST(IsValidInstallPath, Table) {
  // Q: is not mapped in a fresh prefix.
  struct { const wchar_t* path; bool valid; } cases[] = {
      {L"C:\\", true},
      {L"C:\\Program Files\\Not Yet There", true},
      {L"Q:\\Tandrel", false},
      {L"C:\\a?b", false},
      {L"C:\\a<b", false},
      {L"C:\\a>b", false},
      {L"C:\\a:b", false},
      {L"C:\\a\\   \\b", false},
      {L"C:\\inner blank\\x", true},
  };
  for (auto& c : cases) EXPECT_EQ(isValidInstallPath(c.path), c.valid) << c.path;
}

TEST(DefaultInstallPath, MakerAndProductBelowTheBase) {
  EXPECT_EQ(defaultInstallPath(L"C:\\Program Files"), L"C:\\Program Files\\ZAVire\\Tandrel");
  EXPECT_EQ(defaultInstallPath(L"D:\\"), L"D:\\ZAVire\\Tandrel");
}

TEST(TrimSpaces, CutsBlanksAtBothEndsOnlyAndBlanksOnlyBecomeEmpty) {
  std::wstring s = L"  \tx y  ";
  trimSpaces(s);
  EXPECT_EQ(s, L"\tx y");
  s = L"   ";
  trimSpaces(s);
  EXPECT_EQ(s, L"");
}

TEST(FreeDiskSpace, ExistingDriveHasRoomAndAnUnmappedOneGivesZero) {
  EXPECT_GT(freeDiskSpaceMB(L"C:\\Program Files\\whatever"), 0.0);
  EXPECT_EQ(freeDiskSpaceMB(L"Q:\\Tandrel"), 0.0);
}

}  // namespace
