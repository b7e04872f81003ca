#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <functional>

#include "outside_wine.h"
#include "setup/held_way.h"
#include "test_util.h"

namespace {

// The fixture script made C:\setup_links\held\link and C:\setup_links\held\real\item.dll, Unix
// symbolic links to C:\setup_links\victim_held (which holds keep.txt).
const std::wstring kHeld = L"C:\\setup_links\\held\\";
const std::wstring kVictim = L"C:\\setup_links\\victim_held\\";

void expectVictimWhole() {
  EXPECT_EQ(readAll(kVictim + L"keep.txt"), "keep\n");
  EXPECT_EQ(HeldWay(L"C:\\", kVictim, false).list().size(), 1u) << "something landed in it";
}

TEST(HeldWay, StopsAtALinkOnItsWayAndNeverCreatesThroughIt) {
  ASSERT_TRUE(isLinkAttributes(GetFileAttributesW((kHeld + L"link").c_str())))
      << "prefix fixture missing";
  struct {
    std::wstring base;
    std::wstring folder;
  } cases[] = {
      {L"C:\\", kHeld + L"link"},
      {L"C:\\", kHeld + L"link\\made\\deeper"},
      {kHeld, kHeld + L"link\\made"},
      {L"C:\\setup_links", kHeld + L"real\\item.dll\\made"},
  };
  for (auto& c : cases) {
    for (bool create : {false, true}) {
      HeldWay way(c.base, c.folder, create);
      EXPECT_FALSE(way.held()) << utf8(c.folder);
      EXPECT_EQ(way.error(), kHeldWayLink) << utf8(c.folder);
      EXPECT_EQ(compareNoCase(way.stoppedAt(), c.folder.substr(0, way.stoppedAt().size())), 0);
      EXPECT_TRUE(isLinkAttributes(GetFileAttributesW(way.stoppedAt().c_str())))
          << utf8(way.stoppedAt());
      // Nothing can be done below it.
      EXPECT_FALSE(way.writeFile(L"x.txt", "x", 1));
      EXPECT_FALSE(way.deleteFile(L"keep.txt"));
    }
  }
  expectVictimWhole();
}

TEST(HeldWay, RefusesPathsThatLeaveTheBaseOrAreNotFull) {
  const std::wstring dir = scratchFolder(L"held_outside");
  struct {
    std::wstring base;
    std::wstring folder;
  } cases[] = {
      {dir + L"a", dir + L"b"},
      {dir + L"a", dir + L"ab\\c"},
      {dir, dir + L"a\\..\\..\\escaped"},
      {dir, dir + L"a\\.\\b"},
      {dir, dir + L"a\\\\b"},
      {L"", dir},
      {L"relative\\base", L"relative\\base\\x"},
      {L"\\\\?\\C:\\", L"\\\\?\\C:\\x"},
  };
  for (auto& c : cases) {
    HeldWay way(c.base, c.folder, true);
    EXPECT_EQ(way.error(), kHeldWayOutsideBase) << utf8(c.base) << " -> " << utf8(c.folder);
  }
  EXPECT_FALSE(fileExists(dir + L"escaped"));
  EXPECT_FALSE(fileExists(dir + L"..\\escaped"));
  EXPECT_FALSE(fileExists(dir + L"ab"));
}

TEST(HeldWay, CreatesTheMissingFoldersOnItsWayOnlyWhenAsked) {
  const std::wstring dir = scratchFolder(L"held_create");
  {
    HeldWay way(dir, dir + L"a\\b", false);
    EXPECT_EQ(way.error(), kHeldWayMissing);
    EXPECT_EQ(way.stoppedAt(), dir + L"a");
  }
  EXPECT_FALSE(fileExists(dir + L"a"));
  ASSERT_TRUE(writeAll(dir + L"file", "f"));
  EXPECT_EQ(HeldWay(dir, dir + L"file\\below", true).error(), kHeldWayNotFolder);
  HeldWay way(dir, dir + L"a\\b", true);
  ASSERT_TRUE(way.held());
  EXPECT_EQ(way.folder(), dir + L"a\\b\\");
  HeldWay inner(way, L"c", true);
  ASSERT_TRUE(inner.held());
  EXPECT_TRUE(inner.writeFile(L"new.txt", "new", 3));
  EXPECT_EQ(readAll(dir + L"a\\b\\c\\new.txt"), "new");
  EXPECT_EQ(HeldWay(way, L"..", true).error(), kHeldWayOutsideBase);
}

// What keeps a folder from being swapped for a link between the check and the use: while the
// way is held, no folder on it can be renamed or deleted; once it is let go, they can.
TEST(HeldWay, AHeldFolderCannotBeRenamedOrDeletedUntilTheWayIsLetGo) {
  const std::wstring dir = scratchFolder(L"held_swap");
  {
    HeldWay way(dir, dir + L"a\\b", true);
    ASSERT_TRUE(way.held());
    for (const std::wstring& folder : {dir + L"a", dir + L"a\\b"}) {
      EXPECT_FALSE(MoveFileW(folder.c_str(), (folder + L"_moved").c_str())) << utf8(folder);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << utf8(folder);
    }
    EXPECT_FALSE(RemoveDirectoryW((dir + L"a\\b").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Its content stays the user's to change.
    EXPECT_TRUE(writeAll(dir + L"a\\b\\mine.txt", "m"));
    EXPECT_TRUE(DeleteFileW((dir + L"a\\b\\mine.txt").c_str()));
  }
  EXPECT_TRUE(MoveFileW((dir + L"a\\b").c_str(), (dir + L"a\\b_moved").c_str()));
  EXPECT_TRUE(RemoveDirectoryW((dir + L"a\\b_moved").c_str()));
}

TEST(HeldWay, WritesReplaceAPlainFilesContentAndKeepContentWhenAsked) {
  const std::wstring dir = scratchFolder(L"held_write");
  HeldWay way(dir, dir, false);
  ASSERT_TRUE(way.held());
  ASSERT_TRUE(writeAll(dir + L"old.txt", "a much longer old content"));
  EXPECT_TRUE(way.writeFile(L"old.txt", "new", 3));
  EXPECT_EQ(readAll(dir + L"old.txt"), "new");
  HANDLE h = way.openForWrite(L"old.txt", FILE_SHARE_READ, true);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(readAll(dir + L"old.txt"), "new");
  std::string data;
  EXPECT_TRUE(way.readFile(L"old.txt", &data, 1 << 20));
  EXPECT_EQ(data, "new");
  // A folder at the name is never written.
  ASSERT_TRUE(CreateDirectoryW((dir + L"folder").c_str(), nullptr));
  EXPECT_FALSE(way.writeFile(L"folder", "x", 1));
  EXPECT_FALSE(way.deleteFile(L"folder"));
  EXPECT_TRUE(way.removeFolder(L"folder"));
  EXPECT_TRUE(way.deleteFile(L"old.txt"));
  EXPECT_FALSE(fileExists(dir + L"old.txt"));
  EXPECT_TRUE(way.deleteFile(L"never.txt")) << "nothing there is nothing to delete";
}

// A link at an item's own name: written, deleted or renamed, its target never is. Where the
// system's handles follow such a link it cannot go as itself and stays, and the step fails.
TEST(HeldWay, ALinkAtTheItemsNameNeverReachesItsTarget) {
  HeldWay way(L"C:\\", kHeld + L"real", false);
  ASSERT_TRUE(way.held());
  ASSERT_TRUE(isLinkAttributes(way.attributes(L"item.dll"))) << "prefix fixture missing";
  const bool written = way.writeFile(L"item.dll", "payload", 7);
  const bool deleted = way.deleteFile(L"item.dll");
  const bool removed = way.removeFolder(L"item.dll");
  const bool moved = way.rename(L"item.dll", L"item.dll.old");
  EXPECT_FALSE(moved);
  EXPECT_FALSE(fileExists(kHeld + L"real\\item.dll.old"));
  if (fileExists(kHeld + L"real\\item.dll")) {
    // Left in place: every step that needed it gone said so.
    EXPECT_TRUE(isLinkAttributes(way.attributes(L"item.dll")));
    EXPECT_FALSE(written);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(removed);
  }
  expectVictimWhole();
  EXPECT_TRUE(fileExists(kVictim));
}

// A held folder moved away by something that ignores its sharing (here: from outside Wine) and
// a link to a victim put at its name. Every item step names the item relative to the held
// folder's handle: it acts on the folder held, or fails; the victim stays byte for byte.
// Deletes and renames fail: a system that carries them out by the path the item was opened by
// would otherwise act wherever that path leads now.
TEST(HeldWay, ItemStepsActOnTheFolderHeldAfterItsNameWasSwappedForALink) {
  struct {
    const char* step;
    std::function<void(const HeldWay& way, const std::wstring& moved)> run;
  } cases[] = {
      {"write a new item",
       [](const HeldWay& way, const std::wstring& moved) {
         EXPECT_TRUE(way.writeFile(L"new.txt", "new", 3));
         EXPECT_EQ(readAll(moved + L"new.txt"), "new");
       }},
      {"overwrite an item",
       [](const HeldWay& way, const std::wstring& moved) {
         EXPECT_TRUE(way.writeFile(L"old.txt", "fresh", 5));
         EXPECT_EQ(readAll(moved + L"old.txt"), "fresh");
       }},
      {"make a folder",
       [](const HeldWay& way, const std::wstring& moved) {
         HeldWay madeWay(way, L"made", HeldWay::NewFolder{nullptr});
         EXPECT_TRUE(madeWay.held())
             << "stopped: " << madeWay.error() << ", system error " << madeWay.systemError();
         HeldWay inner(way, L"inner\\deeper", true);
         EXPECT_TRUE(inner.held());
         EXPECT_TRUE(inner.writeFile(L"x.txt", "x", 1));
         EXPECT_TRUE(fileExists(moved + L"made"));
         EXPECT_EQ(readAll(moved + L"inner\\deeper\\x.txt"), "x");
       }},
      {"read an item",
       [](const HeldWay& way, const std::wstring&) {
         std::string data;
         EXPECT_TRUE(way.readFile(L"old.txt", &data, 1 << 20));
         EXPECT_EQ(data, "held-old");
       }},
      {"list",
       [](const HeldWay& way, const std::wstring&) {
         const std::vector<HeldWay::Entry> entries = way.list();
         ASSERT_EQ(entries.size(), 1u);
         EXPECT_EQ(entries[0].name, L"old.txt");
       }},
      {"delete an item",
       [](const HeldWay& way, const std::wstring& moved) {
         EXPECT_FALSE(way.deleteFile(L"old.txt"));
         EXPECT_EQ(readAll(moved + L"old.txt"), "held-old");
       }},
      {"rename an item",
       [](const HeldWay& way, const std::wstring& moved) {
         EXPECT_FALSE(way.rename(L"old.txt", L"old.bak"));
         EXPECT_EQ(readAll(moved + L"old.txt"), "held-old");
       }},
  };
  int row = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.step);
    const std::wstring dir = scratchFolder(L"held_swapped_" + std::to_wstring(row++));
    const std::wstring held = dir + L"held\\";
    const std::wstring victim = dir + L"victim\\";
    ASSERT_TRUE(CreateDirectoryW(held.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(victim.c_str(), nullptr));
    ASSERT_TRUE(writeAll(held + L"old.txt", "held-old"));
    ASSERT_TRUE(writeAll(victim + L"old.txt", "victim-old"));
    ASSERT_TRUE(writeAll(victim + L"mine.txt", "victim-mine"));
    {
      HeldWay way(dir, held, false);
      ASSERT_TRUE(way.held());
      ASSERT_EQ(swapForLinkFromOutside(held, victim), "");
      ASSERT_TRUE(isLinkAttributes(GetFileAttributesW((dir + L"held").c_str())));
      c.run(way, dir + L"held_moved\\");
    }
    std::vector<std::wstring> left;
    for (const HeldWay::Entry& entry : HeldWay(dir, victim, false).list())
      left.push_back(entry.name);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{L"mine.txt", L"old.txt"}))
        << "the victim's files changed";
    EXPECT_EQ(readAll(victim + L"old.txt"), "victim-old");
    EXPECT_EQ(readAll(victim + L"mine.txt"), "victim-mine");
  }
}

// A folder made new is made by a create that fails where anything stands, and then held: a
// name that stands already, or is no plain name, or lies past a link, is refused whatever stands
// there; the folder made gets the descriptor it was given and cannot be moved while held.
TEST(HeldWay, ANewFolderIsRefusedWhereAnythingStandsElseMadeWithItsDescriptorAndHeld) {
  const std::wstring dir = scratchFolder(L"held_new");
  HeldWay way(dir, dir, false);
  ASSERT_TRUE(way.held());
  EXPECT_FALSE(way.created());
  ASSERT_TRUE(writeAll(dir + L"file", "f"));
  ASSERT_TRUE(CreateDirectoryW((dir + L"folder").c_str(), nullptr));
  for (const wchar_t* name : {L"file", L"folder", L"", L"..", L"a\\b", L"a:stream"}) {
    HeldWay taken(way, name, HeldWay::NewFolder{nullptr});
    EXPECT_FALSE(taken.held()) << utf8(name);
  }
  EXPECT_FALSE(fileExists(dir + L"a")) << "a name reached past the folder made";
  EXPECT_EQ(HeldWay(way, L"folder", HeldWay::NewFolder{nullptr}).error(), kHeldWayExists);
  HeldWay link(HeldWay(L"C:\\", kHeld + L"real", false), L"item.dll",
               HeldWay::NewFolder{nullptr});
  EXPECT_FALSE(link.held());
  expectVictimWhole();

  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)", SDDL_REVISION_1, &sd,
      nullptr));
  SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
  HeldWay made(way, L"made", HeldWay::NewFolder{&sa});
  LocalFree(sd);
  ASSERT_TRUE(made.held());
  EXPECT_TRUE(made.created());
  EXPECT_FALSE(MoveFileW((dir + L"made").c_str(), (dir + L"made_moved").c_str()));
  expectFolderDacl(dir + L"made", L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)");
  // Made on the way, or found there: the way says which.
  EXPECT_TRUE(HeldWay(dir, dir + L"fresh\\deeper", true).created());
  EXPECT_FALSE(HeldWay(dir, dir + L"fresh\\deeper", true).created());
}

// Stands for someone who opens a folder the moment it is made, to delete or rename it, sharing
// what g_intruderShares says.
HANDLE g_intruder = INVALID_HANDLE_VALUE;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
DWORD g_intruderShares = kShareAll;
void openForDeletion(const std::wstring& path) {
  g_intruder = CreateFileW(path.c_str(), DELETE, g_intruderShares, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A folder made new that someone opens for deletion before the way holds it is not held, and
// the folder goes through the handle that made it rather than being left behind.
TEST(HeldWay, ANewFolderOpenedForDeletionBeforeItIsHeldIsRefusedAndRemoved) {
  const std::wstring dir = scratchFolder(L"held_new_intruder");
  HeldWay way(dir, dir, false);
  ASSERT_TRUE(way.held());
  setNewFolderMadeHook(&openForDeletion);
  HeldWay made(way, L"made", HeldWay::NewFolder{nullptr});
  setNewFolderMadeHook(nullptr);
  ASSERT_NE(g_intruder, INVALID_HANDLE_VALUE) << "no new folder at its path to open";
  EXPECT_FALSE(made.held());
  EXPECT_EQ(made.error(), kHeldWayOpenFailed);
  EXPECT_EQ(made.systemError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(g_intruder);
  EXPECT_FALSE(fileExists(dir + L"made")) << "the folder it made was left behind";
  // With nobody in the way, the same folder is made and held.
  EXPECT_TRUE(HeldWay(way, L"made", HeldWay::NewFolder{nullptr}).held());
}

// The lines of this process's log that hold text.
std::vector<std::wstring> logLinesWith(const std::wstring& text) {
  std::vector<std::wstring> lines;
  for (const std::wstring& line : textLines(processLog()))
    if (line.find(text) != std::wstring::npos) lines.push_back(line);
  return lines;
}

// One that someone holds open for deletion without sharing deletion cannot be removed through
// the handle that made it either: it stays, and one log line names it with the system's error.
TEST(HeldWay, ANewFolderThatCannotBeRemovedAfterARefusedHoldIsNamedInTheLog) {
  useOwnLog(L"held_new_left_behind.log");
  const std::wstring dir = scratchFolder(L"held_new_left_behind");
  HeldWay way(dir, dir, false);
  ASSERT_TRUE(way.held());
  g_intruderShares = FILE_SHARE_READ | FILE_SHARE_WRITE;
  setNewFolderMadeHook(&openForDeletion);
  HeldWay made(way, L"made", HeldWay::NewFolder{nullptr});
  setNewFolderMadeHook(nullptr);
  g_intruderShares = kShareAll;
  ASSERT_NE(g_intruder, INVALID_HANDLE_VALUE) << "no new folder at its path to open";
  EXPECT_FALSE(made.held());
  EXPECT_EQ(made.error(), kHeldWayOpenFailed);
  EXPECT_EQ(made.systemError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(g_intruder);
  EXPECT_TRUE(fileExists(dir + L"made"));
  const std::vector<std::wstring> lines = logLinesWith(dir + L"made");
  ASSERT_EQ(lines.size(), 1u) << "the log does not name the folder left behind once";
  EXPECT_NE(lines[0].find(L"left behind (system error " +
                          std::to_wstring(ERROR_SHARING_VIOLATION) + L")"),
            std::wstring::npos)
      << utf8(lines[0]);
}

// Stands for someone who moves a folder away the moment it is made (its maker shares deletion)
// and puts a folder of their own at its name, holding g_theirFile unless that is empty.
bool g_replaced = false;
std::wstring g_theirFile;
void putAnotherFolderAtItsName(const std::wstring& path) {
  g_replaced = MoveFileW(path.c_str(), (path + L"_moved").c_str()) &&
               CreateDirectoryW(path.c_str(), nullptr) &&
               (g_theirFile.empty() || writeAll(path + L"\\" + g_theirFile, "theirs"));
}

// A folder made new whose name leads to another folder by the time it is held is not held, and
// the folder at its name is left as it is, empty (where a removal by name would take it) or not.
// The moved folder is removed through the handle that made it where the system deletes what a
// handle holds; this Wine deletes through a handle by the path it was opened by, which leads
// elsewhere once the folder moved, so that removal cannot be seen here and is not asked.
TEST(HeldWay, ANewFolderMovedAwayBeforeItIsHeldIsRefusedAndTheFolderAtItsNameStays) {
  int row = 0;
  for (const wchar_t* theirFile : {L"mine.txt", L""}) {
    SCOPED_TRACE(utf8(theirFile));
    const std::wstring dir = scratchFolder(L"held_new_replaced_" + std::to_wstring(row++));
    HeldWay way(dir, dir, false);
    ASSERT_TRUE(way.held());
    g_replaced = false;
    g_theirFile = theirFile;
    setNewFolderMadeHook(&putAnotherFolderAtItsName);
    HeldWay made(way, L"made", HeldWay::NewFolder{nullptr});
    setNewFolderMadeHook(nullptr);
    ASSERT_TRUE(g_replaced) << "the new folder could not be moved away and replaced";
    EXPECT_FALSE(made.held());
    EXPECT_EQ(made.error(), kHeldWayOpenFailed);
    EXPECT_EQ(made.systemError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
    EXPECT_FALSE(made.writeFile(L"x.txt", "x", 1));
    const HeldWay standing(way, L"made", false);
    ASSERT_TRUE(standing.held()) << "the folder at its name is gone";
    std::vector<std::wstring> inside;
    for (const HeldWay::Entry& entry : standing.list()) inside.push_back(entry.name);
    if (g_theirFile.empty()) {
      EXPECT_TRUE(inside.empty());
    } else {
      EXPECT_EQ(inside, std::vector<std::wstring>{g_theirFile});
      EXPECT_EQ(readAll(dir + L"made\\" + g_theirFile), "theirs");
    }
  }
}

// A read that cannot take the whole file fails instead of handing back a part of it.
TEST(HeldWay, ReadFailsUnlessItTakesTheWholeFile) {
  const std::wstring dir = scratchFolder(L"held_read");
  HeldWay way(dir, dir, false);
  ASSERT_TRUE(way.held());
  ASSERT_TRUE(writeAll(dir + L"big.txt", std::string(10000, 'b')));
  std::string data;
  EXPECT_FALSE(way.readFile(L"big.txt", &data, 9999));
  EXPECT_TRUE(data.empty());
  EXPECT_TRUE(way.readFile(L"big.txt", &data, 10000));
  EXPECT_EQ(data.size(), 10000u);
  EXPECT_FALSE(way.readFile(L"missing.txt", &data, 10000));
  EXPECT_FALSE(way.readFile(L"..\\big.txt", &data, 10000));
}

// Only the system's word that nothing stands at a name counts as "gone"; a refused way's log
// line names the system's error code.
TEST(HeldWay, GoneOnlyWhenTheSystemSaysSoAndRefusalsNameTheError) {
  const std::wstring dir = scratchFolder(L"held_gone");
  HeldWay way(dir, dir, false);
  ASSERT_TRUE(way.held());
  EXPECT_TRUE(way.deleteFile(L"never.txt"));
  EXPECT_TRUE(way.removeFolder(L"never"));
  // Open elsewhere without delete sharing: the delete is refused and said to be.
  ASSERT_TRUE(writeAll(dir + L"busy.txt", "busy"));
  HANDLE busy = CreateFileW((dir + L"busy.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(way.deleteFile(L"busy.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(busy);
  EXPECT_TRUE(fileExists(dir + L"busy.txt"));
  ASSERT_TRUE(CreateDirectoryW((dir + L"full").c_str(), nullptr));
  ASSERT_TRUE(writeAll(dir + L"full\\x", "x"));
  EXPECT_FALSE(way.removeFolder(L"full"));
  EXPECT_TRUE(fileExists(dir + L"full\\x"));

  ASSERT_TRUE(writeAll(dir + L"file_on_way", "f"));
  HeldWay below(dir, dir + L"file_on_way\\x", true);
  EXPECT_FALSE(below.held());
  EXPECT_EQ(below.error(), kHeldWayNotFolder);
  EXPECT_NE(below.systemError(), 0u);
  EXPECT_FALSE(below.heldFor(L"probing a way stopped at a file"));
  EXPECT_NE(processLog().find(L"probing a way stopped at a file skipped: " + dir +
                              L"file_on_way is a file where a folder belongs (system error " +
                              std::to_wstring(below.systemError()) + L")."),
            std::wstring::npos);
}

// A name that would leave the held folder, or that the system's counted strings cannot carry
// (an install record's line may be megabytes long), is refused by every step with a name error
// before the system is handed anything, and nothing in the folder changes. A way below the
// folder refuses the first kind as leaving it and ends at the second with the name error, so
// that its log line says why.
TEST(HeldWay, EveryStepRefusesANameThatIsNoPlainNameWithANameError) {
  const std::wstring dir = scratchFolder(L"held_names");
  HeldWay way(dir, dir, false);
  ASSERT_TRUE(way.held());
  ASSERT_TRUE(writeAll(dir + L"kept.txt", "kept"));
  ASSERT_TRUE(CreateDirectoryW((dir + L"inner").c_str(), nullptr));
  struct {
    const char* label;
    std::wstring name;
    DWORD error;
    int wayError;
    DWORD waySystemError;
  } names[] = {
      {"empty", L"", ERROR_INVALID_NAME, kHeldWayOutsideBase, 0},
      {"dot dot", L"..", ERROR_INVALID_NAME, kHeldWayOutsideBase, 0},
      {"separator", L"a\\b", ERROR_INVALID_NAME, kHeldWayOutsideBase, 0},
      {"wildcard", L"*.txt", ERROR_INVALID_NAME, kHeldWayOutsideBase, 0},
      {"stream", L"kept.txt:s", ERROR_INVALID_NAME, kHeldWayOutsideBase, 0},
      {"longer than a counted string holds", std::wstring(40000, L'n'),
       ERROR_FILENAME_EXCED_RANGE, kHeldWayOpenFailed, ERROR_FILENAME_EXCED_RANGE},
      {"one past the longest", std::wstring(kLongestItemName + 1, L'n'),
       ERROR_FILENAME_EXCED_RANGE, kHeldWayOpenFailed, ERROR_FILENAME_EXCED_RANGE},
  };
  std::string data;
  struct {
    const char* step;
    std::function<bool(const std::wstring&)> run;
  } steps[] = {
      {"attributes",
       [&](const std::wstring& n) { return way.attributes(n) != INVALID_FILE_ATTRIBUTES; }},
      {"write", [&](const std::wstring& n) { return way.writeFile(n, "x", 1); }},
      {"read", [&](const std::wstring& n) { return way.readFile(n, &data, 1 << 20); }},
      {"open for read",
       [&](const std::wstring& n) {
         HANDLE h = way.openForRead(n, FILE_SHARE_READ);
         if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
         return h != INVALID_HANDLE_VALUE;
       }},
      {"delete", [&](const std::wstring& n) { return way.deleteFile(n); }},
      {"remove a folder", [&](const std::wstring& n) { return way.removeFolder(n); }},
      {"rename from", [&](const std::wstring& n) { return way.rename(n, L"renamed.txt"); }},
      {"rename to", [&](const std::wstring& n) { return way.rename(L"kept.txt", n); }},
  };
  for (auto& n : names) {
    SCOPED_TRACE(n.label);
    for (auto& step : steps) {
      SetLastError(0);
      EXPECT_FALSE(step.run(n.name)) << step.step;
      EXPECT_EQ(GetLastError(), n.error) << step.step;
    }
    const HeldWay made(way, n.name, HeldWay::NewFolder{nullptr});
    EXPECT_EQ(made.error(), n.wayError) << "new folder";
    EXPECT_EQ(made.systemError(), n.waySystemError) << "new folder";
    // A way below the held folder may pass through several names; each is such a name, the
    // first or one further down.
    if (n.name.find(L'\\') != std::wstring::npos) continue;
    for (const std::wstring& above : {std::wstring(), std::wstring(L"inner\\")}) {
      for (bool create : {false, true}) {
        const HeldWay below(way, above + n.name, create);
        EXPECT_EQ(below.error(), n.wayError) << utf8(above) << " create " << create;
        EXPECT_EQ(below.systemError(), n.waySystemError) << utf8(above) << " create " << create;
      }
    }
  }
  std::vector<std::wstring> left;
  for (const HeldWay::Entry& entry : way.list()) left.push_back(entry.name);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::wstring>{L"inner", L"kept.txt"}));
  const HeldWay inner(way, L"inner", false);
  ASSERT_TRUE(inner.held());
  EXPECT_TRUE(inner.list().empty());
  EXPECT_EQ(readAll(dir + L"kept.txt"), "kept");
}

}  // namespace
