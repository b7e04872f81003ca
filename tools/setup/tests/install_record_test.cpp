#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "setup/held_way.h"
#include "setup/install_manifest.h"
#include "setup/uninstall_folder.h"
#include "test_util.h"

namespace {

// Made by the uninstaller's fixture script: Unix symbolic links, seen as reparse points.
const std::wstring kLinks = L"C:\\uninstall_links\\";
const std::string kVictimRecord =
    recordText("?folder=existing\r\nTandrel.exe\r\nvqnetwork.dll\r\n");

void expectLinkPlanted(const std::wstring& path) {
  ASSERT_TRUE(isLinkAttributes(GetFileAttributesW(path.c_str())))
      << "prefix fixture missing: " << utf8(path);
}

// An install folder reached through a link, above it or at it: its record is neither read nor
// written, and none of its items is deleted, so the install the link aims at stays whole.
TEST(InstallRecord, ThroughALinkAtOrAboveTheInstallFolderNothingIsReadWrittenOrDeleted) {
  struct {
    const wchar_t* link;
    const wchar_t* install;
    const wchar_t* victim;
  } cases[] = {
      {L"record_above", L"record_above\\Tandrel\\", L"victim_record_above\\Tandrel\\"},
      {L"record_self", L"record_self\\", L"victim_record_self\\"},
  };
  for (auto& c : cases) {
    expectLinkPlanted(kLinks + c.link);
    const std::wstring install = kLinks + c.install;
    const std::wstring victim = kLinks + c.victim;
    EXPECT_EQ(installRecordState(install), InstallRecord::Foreign) << utf8(c.install);
    bool created = true;
    EXPECT_TRUE(readInstallManifest(install, &created).empty()) << utf8(c.install);
    EXPECT_FALSE(created);
    EXPECT_FALSE(writeInstallManifest(install, {L"planted.dll"}, true)) << utf8(c.install);
    removeListedItems(install, {L"Tandrel.exe", L"vqnetwork.dll", kInstallManifestName});
    EXPECT_EQ(readAll(victim + kInstallManifestName), kVictimRecord) << utf8(c.install);
    EXPECT_EQ(readAll(victim + L"Tandrel.exe"), "product\n") << utf8(c.install);
    EXPECT_EQ(readAll(victim + L"vqnetwork.dll"), "dll\n") << utf8(c.install);
    EXPECT_EQ(readAll(victim + L"vqnetwork.dll.old"), "old\n") << utf8(c.install);
  }
}

// A listed item whose folder inside the install folder is a link stays with its ".old" (and
// so does the link); the other listed items go.
TEST(InstallRecord, AListedItemBelowAFolderThatIsALinkStaysWhileTheOthersGo) {
  const std::wstring install = kLinks + L"record_inner\\";
  expectLinkPlanted(install + L"plugins");
  ASSERT_TRUE(writeAll(install + L"Tandrel.exe", "product"));
  ASSERT_TRUE(writeInstallManifest(install, {L"Tandrel.exe", L"plugins\\voice.dll", L"plugins\\"}));
  removeListedItems(install, readInstallManifest(install));
  EXPECT_FALSE(fileExists(install + L"Tandrel.exe"));
  EXPECT_EQ(readAll(kLinks + L"victim_plugins\\voice.dll"), "keep\n");
  EXPECT_EQ(readAll(kLinks + L"victim_plugins\\voice.dll.old"), "keep\n");
  EXPECT_TRUE(fileExists(kLinks + L"victim_plugins"));
}

// The emptied install folder goes as itself: never a folder reached through a link above it,
// never the target of a link standing at its name.
TEST(RemoveInstallFolder, RemovesAPlainEmptyFolderAndNothingThroughALink) {
  const std::wstring plain = scratchFolder(L"final_plain") + L"Tandrel\\";
  ASSERT_TRUE(ensureDirectory(plain));
  EXPECT_TRUE(removeInstallFolder(plain));
  EXPECT_FALSE(fileExists(plain));

  expectLinkPlanted(kLinks + L"final_above");
  EXPECT_FALSE(removeInstallFolder(kLinks + L"final_above\\Tandrel\\"));
  EXPECT_TRUE(fileExists(kLinks + L"victim_final_above\\Tandrel"));

  expectLinkPlanted(kLinks + L"final_self");
  const bool removed = removeInstallFolder(kLinks + L"final_self");
  EXPECT_TRUE(fileExists(kLinks + L"victim_final_self"));
  // Where the system can remove the link as itself it is gone; else it stays and says so.
  EXPECT_EQ(removed, !fileExists(kLinks + L"final_self"));
}

}  // namespace
