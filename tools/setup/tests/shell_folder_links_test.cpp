// The product's links, the web address and the pinned links in shell folders with a link on the
// way. The fixture script planted, below the user's profile, link_tests\<case>\ trees whose
// links lead into C:\setup_links\victim_*\ folders holding files at the product's names; the
// cases here point the user's shell folders at those trees for a moment (run alone: every other
// setup test sees the real ones).
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "setup/install_cleanup.h"
#include "setup/pinned_links.h"
#include "setup/product_names.h"
#include "setup/setup_control.h"
#include "setup/setup_log.h"
#include "setup/shortcuts.h"
#include "test_util.h"

namespace {

const std::wstring kLinks = L"C:\\setup_links\\";
const wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::wstring profile() {
  wchar_t p[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, p, CSIDL_PROFILE, FALSE) ? std::wstring(p) + L"\\"
                                                                   : std::wstring();
}

std::wstring linkTests(const std::wstring& rest) { return profile() + L"link_tests\\" + rest; }

// Points the named shell folders of the user elsewhere while it lives (the system reads them
// from the registry on every request), then puts the values back as they were.
class ShellFoldersAt {
 public:
  explicit ShellFoldersAt(const std::vector<std::pair<std::wstring, std::wstring>>& folders) {
    RegCreateKeyW(HKEY_CURRENT_USER, kUserShellFolders, &key_);
    for (const auto& f : folders) {
      Saved saved{f.first};
      DWORD bytes = sizeof saved.data;
      saved.present = RegQueryValueExW(key_, f.first.c_str(), nullptr, &saved.type,
                                       saved.data, &bytes) == ERROR_SUCCESS;
      saved.bytes = bytes;
      saved_.push_back(saved);
      RegSetValueExW(key_, f.first.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(f.second.c_str()),
                     static_cast<DWORD>((f.second.size() + 1) * sizeof(wchar_t)));
    }
  }
  ShellFoldersAt(const ShellFoldersAt&) = delete;
  ShellFoldersAt& operator=(const ShellFoldersAt&) = delete;
  ~ShellFoldersAt() {
    for (const Saved& s : saved_) {
      if (s.present) RegSetValueExW(key_, s.name.c_str(), 0, s.type, s.data, s.bytes);
      else RegDeleteValueW(key_, s.name.c_str());
    }
    RegCloseKey(key_);
  }

 private:
  struct Saved {
    std::wstring name;
    bool present = false;
    DWORD type = 0;
    DWORD bytes = 0;
    BYTE data[2048] = {};
  };
  HKEY key_ = nullptr;
  std::vector<Saved> saved_;
};

// The three folders the product's links live in, inside one link_tests case.
ShellFoldersAt linkFoldersOf(const std::wstring& tree) {
  return ShellFoldersAt({{L"Desktop", tree + L"Desktop"},
                         {L"Start Menu", tree + L"Start Menu"},
                         {L"Programs", tree + L"Start Menu\\Programs"}});
}

// The files behind a planted link, as the fixture left them ("keep").
void expectKept(const std::vector<std::wstring>& files) {
  for (const std::wstring& f : files)
    EXPECT_TRUE(readAll(f) == "keep\n") << "written or deleted through a link: " << utf8(f);
}

// A silent install's links and a windowed removal's, with the Programs group, the Programs
// folder above it or the Start menu above both a link: nothing is written, deleted or removed
// behind the link, the steps whose way is clear still run, and each skip is logged.
TEST(ProductLinks, NeitherMadeNorDeletedBehindALinkAtTheGroupOrAFolderAboveIt) {
  const std::wstring group = L"岚铃助手\\";
  struct {
    const wchar_t* tree;
    std::wstring planted;  // below the tree
    std::vector<std::wstring> victims;  // below C:\setup_links
    std::vector<std::wstring> made;  // below the tree: the links whose way is clear
  } cases[] = {
      {L"group\\", L"Start Menu\\Programs\\岚铃助手",
       {L"victim_group\\岚铃助手.lnk", L"victim_group\\卸载岚铃助手.lnk"},
       {L"Desktop\\岚铃助手.lnk", L"Start Menu\\岚铃助手.lnk"}},
      {L"programs\\", L"Start Menu\\Programs",
       {L"victim_programs\\" + group + L"岚铃助手.lnk",
        L"victim_programs\\" + group + L"卸载岚铃助手.lnk"},
       {L"Desktop\\岚铃助手.lnk", L"Start Menu\\岚铃助手.lnk"}},
      {L"menu\\", L"Start Menu",
       {L"victim_menu\\岚铃助手.lnk", L"victim_menu\\Programs\\" + group + L"岚铃助手.lnk",
        L"victim_menu\\Programs\\" + group + L"卸载岚铃助手.lnk"},
       {L"Desktop\\岚铃助手.lnk"}},
  };
  const std::wstring install = scratchFolder(L"links_behind_links");
  for (auto& c : cases) {
    const std::wstring tree = linkTests(c.tree);
    ASSERT_TRUE(isLinkAttributes(GetFileAttributesW((tree + c.planted).c_str())))
        << "prefix fixture missing: " << utf8(tree + c.planted);
    std::vector<std::wstring> victims;
    for (const std::wstring& v : c.victims) victims.push_back(kLinks + v);
    {
      ShellFoldersAt redirected = linkFoldersOf(tree);
      ASSERT_EQ(compareNoCase(specialFolder(CSIDL_PROGRAMS), tree + L"Start Menu\\Programs"), 0)
          << "the shell folders cannot be pointed elsewhere";
      createShortcuts(install);
      expectKept(victims);
      for (const std::wstring& m : c.made) EXPECT_TRUE(fileExists(tree + m)) << utf8(tree + m);
      EXPECT_NE(processLog().find(L"skipped: " + tree + c.planted +
                                  L" is a junction or symbolic link."),
                std::wstring::npos)
          << utf8(c.tree);

      deleteShortcuts();
      expectKept(victims);
      for (const std::wstring& m : c.made) EXPECT_FALSE(fileExists(tree + m)) << utf8(tree + m);
    }
    EXPECT_TRUE(isLinkAttributes(GetFileAttributesW((tree + c.planted).c_str())))
        << "the user's link, or the folder it leads to, went: " << utf8(tree + c.planted);
  }
}

// A new Wine prefix links the desktop folder to the Unix home, as a user may make the desktop
// a junction: the desktop link is skipped with a log line, the others are made.
TEST(ProductLinks, DesktopThatIsALinkGetsNoLinkAndALogLine) {
  const std::wstring tree = linkTests(L"desktop\\");
  ASSERT_TRUE(isLinkAttributes(GetFileAttributesW((tree + L"Desktop").c_str())))
      << "prefix fixture missing";
  const std::wstring install = scratchFolder(L"desktop_link");
  const std::wstring victim = kLinks + L"victim_desktop\\岚铃助手.lnk";
  ShellFoldersAt redirected = linkFoldersOf(tree);
  createShortcuts(install);
  expectKept({victim});
  EXPECT_NE(processLog().find(L"creating the desktop link skipped: " + tree +
                              L"Desktop is a junction or symbolic link.\r\n"),
            std::wstring::npos);
  EXPECT_TRUE(fileExists(tree + L"Start Menu\\岚铃助手.lnk"));
  EXPECT_TRUE(fileExists(tree + L"Start Menu\\Programs\\岚铃助手\\卸载岚铃助手.lnk"));
  deleteShortcuts();
  expectKept({victim});
  EXPECT_FALSE(fileExists(tree + L"Start Menu\\Programs\\岚铃助手"));
}

// The web address goes into a Favorites folder of the user's own, never through one that is a
// link.
TEST(Favorites, WebAddressIsWrittenInTheFolderButNotThroughALinkedOne) {
  const std::wstring linked = linkTests(L"favorites\\Favorites");
  ASSERT_TRUE(isLinkAttributes(GetFileAttributesW(linked.c_str()))) << "prefix fixture missing";
  const std::wstring own = scratchFolder(L"favorites");
  for (const std::wstring& favorites : {linked, own}) {
    ShellFoldersAt redirected({{L"Favorites", favorites}});
    WQSetupControl control(nullptr, nullptr);
    control.collectPellmark();
  }
  expectKept({kLinks + L"victim_favorites\\岚铃科技.url"});
  const std::wstring text = std::wstring(L"[InternetShortcut]\nURL=") + kMakerWebAddress;
  EXPECT_EQ(asWide(readAll(own + L"岚铃科技.url")), text);
}

// A pinned link to the client, reached through a Quick Launch folder that is a link or lies
// below one, is never rewritten.
TEST(PinnedShortcuts, LinksBehindALinkedQuickLaunchFolderAreNotRewritten) {
  const std::wstring install = scratchFolder(L"pinned_behind_links");
  ASSERT_TRUE(writeAll(install + L"Tandrel.exe", "MZ"));
  struct {
    const wchar_t* folder;  // below link_tests\pinned
    const wchar_t* victim;  // the folder the link leads to, below C:\setup_links
  } cases[] = {
      {L"self\\Quick Launch\\User Pinned\\TaskBar", L"victim_taskbar"},
      {L"above\\Quick Launch\\User Pinned\\TaskBar", L"victim_quick\\User Pinned\\TaskBar"},
  };
  for (auto& c : cases) {
    const std::wstring victim = kLinks + c.victim + L"\\mine.lnk";
    ASSERT_TRUE(createLink(install + L"Tandrel.exe", victim, L"C:\\")) << utf8(victim);
    const std::string before = readAll(victim);
    EXPECT_EQ(retargetLinksIn(linkTests(L"pinned\\") + c.folder, install + L"Tandrel.exe"), 0)
        << utf8(c.folder);
    EXPECT_TRUE(readAll(victim) == before) << "rewritten through a link: " << utf8(c.folder);
  }
}

// The user's AppData pointed at a folder that is a link to another profile's data, or that lies
// below one: an install's log and its emptying of the cache folders before the payload reach
// nothing behind the link, and the link stays. One process per case: the log takes its folder
// once per process.
struct LinkedAppData {
  const char* name;
  const wchar_t* appData;  // below link_tests
  const wchar_t* planted;  // below link_tests
  const wchar_t* data;     // appData's target reached without a link, below C:\setup_links
};

class AppDataBehindALink : public ::testing::TestWithParam<LinkedAppData> {};

TEST_P(AppDataBehindALink, InstallNeitherLogsNorEmptiesTheCachesThere) {
  const LinkedAppData& c = GetParam();
  const std::wstring appData = linkTests(c.appData);
  const std::wstring planted = linkTests(c.planted);
  ASSERT_TRUE(isLinkAttributes(GetFileAttributesW(planted.c_str())))
      << "prefix fixture missing: " << utf8(planted);
  // The other profile's log and the caches of this install folder there, as an earlier install
  // of its own left them.
  const std::wstring install = L"C:\\setup_links\\appdata_install\\";
  const std::wstring digest = pathDigest(install);
  const std::wstring data = kLinks + c.data + L"ZAVire\\Tandrel\\";
  const std::vector<std::wstring> victims = {
      data + L"setup\\setupV2.log", data + L"setup\\" + digest + L"\\temp\\keep.txt",
      data + L"setup\\" + digest + L"\\updatefiles\\keep.txt",
      data + L"setup\\" + digest + L"\\ProductInfo.txt",
      data + L"update\\" + digest + L"\\keep.txt"};
  for (const std::wstring& v : victims) {
    ASSERT_TRUE(ensureDirectory(v.substr(0, v.rfind(L'\\'))) && writeAll(v, "keep\n")) << utf8(v);
  }
  {
    ShellFoldersAt redirected({{L"AppData", appData}});
    ASSERT_EQ(compareNoCase(specialFolder(CSIDL_APPDATA), appData), 0)
        << "the shell folders cannot be pointed elsewhere";
    // As an install begins: its log, then the clean-up before the payload.
    setLogFileName(L"setupV2.log");
    printLog(L"WQSetupControl::startSetup, install folder %ls", install.c_str());
    ASSERT_EQ(SetupLogFile::instance().filePath(),
              appData + L"\\ZAVire\\Tandrel\\setup\\setupV2.log")
        << "the log took its folder before AppData was pointed at the link";
    cleanUpFile(install, {L"Tandrel.exe"});
  }
  expectKept(victims);
  EXPECT_TRUE(isLinkAttributes(GetFileAttributesW(planted.c_str())))
      << "the user's link went: " << utf8(planted);
}

INSTANTIATE_TEST_SUITE_P(
    DataFolder, AppDataBehindALink,
    ::testing::Values(
        LinkedAppData{"RoamingIsALink", L"appdata_self\\Roaming", L"appdata_self\\Roaming",
                      L"victim_roaming_self\\"},
        LinkedAppData{"AppDataAboveIsALink", L"appdata_above\\AppData\\Roaming",
                      L"appdata_above\\AppData", L"victim_appdata_above\\Roaming\\"}),
    [](const ::testing::TestParamInfo<LinkedAppData>& i) { return std::string(i.param.name); });

}  // namespace
