// The payload is written with the installer's rights into folders the user can change: no item
// is written, and nothing is moved, through a junction or symbolic link at the install folder,
// above it, or at an item's own name. The fixture (prepare_prefix.sh) planted the links below
// C:\setup_links\payload\, each aimed at a folder victim_<name> holding only keep.txt.
#include <gtest/gtest.h>
#include <windows.h>

#include "extraction_run.h"
#include "setup/held_way.h"
#include "setup/payload_extract.h"
#include "setup/setup_core.h"
#include "test_util.h"

namespace {

const std::wstring kPayload = L"C:\\setup_links\\payload\\";

bool isLinkAt(const std::wstring& path) {
  return isLinkAttributes(GetFileAttributesW(path.c_str()));
}

// The victim still holds keep.txt as it was, in its place, and nothing else.
void expectVictimWhole(const std::wstring& victim) {
  const std::wstring folder = kPayload + L"victim_" + victim + L"\\";
  EXPECT_EQ(readAll(folder + L"keep.txt"), "keep\n") << utf8(victim);
  EXPECT_EQ(HeldWay(L"C:\\", folder, false).list().size(), 1u)
      << utf8(victim) << ": something landed in it";
}

// A link named like the payload's vqnetwork.dll in the install folder. Where the system can
// remove a link as itself the item is written in its place; where it cannot, the link stands
// and the install fails. Either way the folder it points at is neither moved aside as the
// item's ".old" nor written into.
TEST(PayloadLinks, AnItemThatIsALinkIsNeitherWrittenThroughNorMovedAside) {
  const std::wstring install = kPayload + L"item\\";
  ASSERT_TRUE(isLinkAt(install + L"vqnetwork.dll")) << "prefix fixture missing";
  useOwnTemp(L"item_link");
  FinishListener listener;
  runWorker(&listener, install);
  EXPECT_EQ(listener.finishes, 1);
  expectVictimWhole(L"item");
  EXPECT_FALSE(fileExists(install + L"vqnetwork.dll.old"));
  EXPECT_EQ(listener.result, !isLinkAt(install + L"vqnetwork.dll"));
}

// A folder the user typed whose way passes a link (C:\mine\Tandrel with C:\mine a link), and
// an install folder that is itself a link: the folder is not made through it and no item is
// written; the install fails as for any refused item.
TEST(PayloadLinks, NothingIsInstalledThroughALinkAtTheInstallFolderOrAboveIt) {
  struct {
    const wchar_t* typed;
    const wchar_t* planted;
    const wchar_t* victim;
  } cases[] = {
      {L"mine\\Tandrel", L"mine", L"mine"},
      {L"self\\Tandrel", L"self\\Tandrel", L"self"},
  };
  useOwnTemp(L"install_link");
  for (auto& c : cases) {
    ASSERT_TRUE(isLinkAt(kPayload + c.planted)) << "prefix fixture missing: " << utf8(c.planted);
    FinishListener listener;
    WQSetupCore core(&listener);
    core.setInstallPath(kPayload + c.typed);
    ASSERT_TRUE(core.startDecompress(false));
    EXPECT_EQ(listener.finishes, 1) << utf8(c.typed);
    EXPECT_FALSE(listener.result) << utf8(c.typed);
    expectVictimWhole(c.victim);
  }
}

// Items below the user's data folder and TEMP are refused for a link at their first folder or
// anywhere above it, not only below it: the setup cache folder itself a link; ZAVire above the
// cache a link (C:\setup_links\payload\data\ stands for the data folder); a folder above TEMP
// a link. Nothing is made or written in what the links point at.
TEST(MapItemPath, AnAppDataOrTempItemIsRefusedForALinkAtItsFirstFolderOrAboveIt) {
  const std::wstring install = scratchFolder(L"map_links");
  const std::wstring dataCache =
      productDataFolder(kPayload + L"data\\") + L"setup\\" + pathDigest(install) + L"\\";
  struct {
    ItemFolders folders;
    const wchar_t* name;
    const wchar_t* victim;
  } cases[] = {
      {itemFolders(kPayload + L"cache\\"), L"AppData\\cache.ini", L"cache"},
      {itemFolders(kPayload + L"cache\\"), L"AppData\\sub\\cache.ini", L"cache"},
      {{install, dataCache, L""}, L"AppData\\cache.ini", L"data"},
      {{install, dataCache, L""}, L"AppData\\sub\\cache.ini", L"data"},
      {{install, L"", kPayload + L"temp\\inner\\"}, L"TEMP\\tandrel_setup_tmp.txt", L"temp"},
  };
  ASSERT_TRUE(isLinkAt(cases[0].folders.cache.substr(0, cases[0].folders.cache.size() - 1)))
      << "prefix fixture missing: " << utf8(cases[0].folders.cache);
  ASSERT_TRUE(isLinkAt(kPayload + L"data\\ZAVire")) << "prefix fixture missing";
  for (auto& c : cases) {
    ItemTarget target;
    EXPECT_EQ(mapItemPath(c.folders, c.name, &target), ItemPlace::Refuse) << utf8(c.name);
    expectVictimWhole(c.victim);
  }
}

}  // namespace
