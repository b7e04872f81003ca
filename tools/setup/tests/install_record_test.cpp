#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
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
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE)) << utf8(c.install);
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

// What a removal of the record's items in folder did: the files it told of and its log lines,
// both with folder taken out, and what it left.
struct Removal {
  std::vector<std::wstring> told;
  std::vector<std::wstring> logged;
  std::vector<std::wstring> left;
};

std::wstring withoutFolder(std::wstring text, const std::wstring& folder) {
  for (size_t at; (at = text.find(folder)) != std::wstring::npos;)
    text.replace(at, folder.size(), L"<folder>\\");
  return text;
}

// Installs the same items into a new folder called name, with extra lines added to its record,
// and removes what the record lists.
Removal installAndRemove(const std::wstring& name, const std::vector<std::wstring>& extra) {
  const std::wstring folder = scratchFolder(name);
  EXPECT_TRUE(ensureDirectory(folder + L"plugins"));
  for (const wchar_t* item : {L"Tandrel.exe", L"vqnetwork.dll", L"vqnetwork.dll.old",
                              L"plugins\\voice.dll"})
    EXPECT_TRUE(writeAll(folder + item, "item"));
  std::vector<std::wstring> lines = {L"Tandrel.exe", L"vqnetwork.dll", L"plugins\\voice.dll",
                                     L"plugins\\"};
  lines.insert(lines.begin() + 1, extra.begin(), extra.end());
  EXPECT_TRUE(writeInstallManifest(folder, lines));
  const std::vector<std::wstring> read = readInstallManifest(folder);
  EXPECT_EQ(read.size(), lines.size()) << "the record does not hold every line";
  Removal removal;
  const size_t logged = processLog().size();
  removeListedItems(folder, read, [&](const std::wstring& file) {
    removal.told.push_back(withoutFolder(file, folder));
  });
  // Only the log's lines about folder count, each "[date time] text".
  const std::wstring log = processLog().substr(logged);
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find(L"\r\n", at);
    if (end == std::wstring::npos) end = log.size();
    const std::wstring line = log.substr(at, end - at);
    const size_t text = line.find(L"] ");
    if (line.find(folder) != std::wstring::npos && text != std::wstring::npos)
      removal.logged.push_back(withoutFolder(line.substr(text + 2), folder));
    at = end + 2;
  }
  for (const HeldWay::Entry& entry : HeldWay(folder, folder, false).list())
    removal.left.push_back(entry.name);
  return removal;
}

// A new record goes in under its spare name and replaces the old one in one rename: when the
// spare cannot be written the old record stays byte for byte and the write says it failed; a
// leftover of an earlier write at the spare name is the product's and is cleared.
TEST(InstallRecord, ANewRecordReplacesTheOldOneWholeOrLeavesItByteForByte) {
  enum Spare { kLeftover, kOpenWithoutSharing, kFolder };
  struct {
    const char* name;
    Spare spare;
    bool written;
  } cases[] = {
      {"a leftover file at the spare name", kLeftover, true},
      {"the spare name open without sharing", kOpenWithoutSharing, false},
      {"a folder at the spare name", kFolder, false},
  };
  const std::vector<std::wstring> oldItems = {L"Tandrel.exe", L"vqnetwork.dll"};
  const std::vector<std::wstring> newItems = {L"Tandrel.exe", L"vqaudio.dll", L"res\\skin.zip"};
  for (auto& c : cases) {
    const std::wstring install =
        scratchFolder(L"record_replace_" + std::to_wstring(static_cast<int>(c.spare)));
    const std::wstring record = install + kInstallManifestName;
    const std::wstring spare = install + kInstallManifestSpareName;
    ASSERT_TRUE(writeInstallManifest(install, oldItems, true)) << c.name;
    const std::string oldRecord = readAll(record);
    HANDLE blocker = INVALID_HANDLE_VALUE;
    switch (c.spare) {
      case kLeftover:
        ASSERT_TRUE(writeAll(spare, "half a reco")) << c.name;
        break;
      case kOpenWithoutSharing:
        blocker = CreateFileW(spare.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(blocker, INVALID_HANDLE_VALUE) << c.name;
        break;
      case kFolder:
        ASSERT_TRUE(CreateDirectoryW(spare.c_str(), nullptr)) << c.name;
        break;
    }
    EXPECT_EQ(writeInstallManifest(install, newItems, false), c.written) << c.name;
    if (blocker != INVALID_HANDLE_VALUE) CloseHandle(blocker);
    bool created = false;
    if (c.written) {
      EXPECT_EQ(readInstallManifest(install, &created), newItems) << c.name;
      EXPECT_FALSE(created) << c.name;
      EXPECT_FALSE(fileExists(spare)) << c.name << ": the spare is left";
    } else {
      EXPECT_EQ(readAll(record), oldRecord) << c.name;
      EXPECT_EQ(readInstallManifest(install, &created), oldItems) << c.name;
      EXPECT_TRUE(created) << c.name;
    }
  }
}

// A rename cannot replace a file that anyone holds open, whatever that handle's access or
// sharing, and file browsers, indexers and scanners hold files so for a moment: the new record
// waits such a hold out, saying so once in the log. A hold that outlasts the wait fails the write
// within a bound, with the old record byte for byte, no spare left and the reason kept.
TEST(InstallRecord, ANewRecordWaitsOutAMomentaryHoldOnTheOldOne) {
  struct {
    const char* name;
    DWORD access;
    DWORD releaseAfterMs;  // 0: held until the write has ended
  } cases[] = {
      {"attributes only, full sharing, closed 300 ms into the write", FILE_READ_ATTRIBUTES, 300},
      {"reading, full sharing, closed 300 ms into the write", GENERIC_READ, 300},
      {"reading, full sharing, held past the wait", GENERIC_READ, 0},
  };
  useOwnLog(L"record_in_use.log");
  const std::vector<std::wstring> oldItems = {L"Tandrel.exe", L"vqnetwork.dll"};
  const std::vector<std::wstring> newItems = {L"Tandrel.exe", L"vqaudio.dll"};
  // Loose on purpose: only a write that never gives up, or waits far past its tries, exceeds it.
  const ULONGLONG boundMs = 10ull * kReplaceInUseTries * kReplaceInUsePauseMs;
  int row = 0;
  for (auto& c : cases) {
    const std::wstring install = scratchFolder(L"record_in_use_" + std::to_wstring(row++));
    const std::wstring record = install + kInstallManifestName;
    ASSERT_TRUE(writeInstallManifest(install, oldItems, true)) << c.name;
    const std::string oldRecord = readAll(record);
    const size_t logged = processLog().size();
    HANDLE hold = CreateFileW(record.c_str(), c.access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE) << c.name;
    std::thread release;
    if (c.releaseAfterMs)
      release = std::thread([hold, &c] {
        Sleep(c.releaseAfterMs);
        CloseHandle(hold);
      });
    const ULONGLONG start = GetTickCount64();
    const bool written = writeInstallManifest(install, newItems, false);
    const DWORD error = GetLastError();
    const ULONGLONG tookMs = GetTickCount64() - start;
    if (release.joinable()) {
      release.join();
    } else {
      CloseHandle(hold);
    }

    bool created = false;
    if (c.releaseAfterMs) {
      EXPECT_TRUE(written) << c.name << ": system error " << error;
      EXPECT_EQ(readInstallManifest(install, &created), newItems) << c.name;
      EXPECT_FALSE(created) << c.name;
    } else {
      EXPECT_FALSE(written) << c.name;
      EXPECT_TRUE(error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
          << c.name << ": system error " << error;
      EXPECT_LT(tookMs, boundMs) << c.name;
      EXPECT_TRUE(readAll(record) == oldRecord) << c.name << ": the old record changed";
    }
    EXPECT_FALSE(fileExists(install + kInstallManifestSpareName))
        << c.name << ": the spare is left";
    int waits = 0;
    for (const std::wstring& line : textLines(processLog().substr(logged)))
      if (line.find(record + L" is in use, waiting") != std::wstring::npos) ++waits;
    // A release before the first try (a thread started late on a loaded machine) needs no wait.
    if (c.releaseAfterMs) {
      EXPECT_LE(waits, 1) << c.name << ": lines on the wait";
    } else {
      EXPECT_EQ(waits, 1) << c.name << ": lines on the wait";
    }
  }
}

// A folder name too long for the system names no folder: nothing of anyone's stands there, so
// an install may be offered the folder and then fails where it makes it.
TEST(InstallRecord, AFolderNameTooLongForTheSystemHoldsNoRecord) {
  const std::wstring install = scratchFolder(L"record_long_name") + std::wstring(40000, L'n');
  EXPECT_EQ(installRecordState(install), InstallRecord::None);
}

// An install record is the user's to write where the user made the install folder, and a line
// may be as long as the record. A line whose name (or a folder on its way) is longer than the
// system can be handed names no item: the removal passes over it and takes every real item,
// and ends as it would without that line.
TEST(InstallRecord, ALineTooLongToNameAnItemChangesNothingInTheRemoval) {
  // A log of its own: the tests beside it write theirs at the same time.
  setLogFileName(L"record_long_line.log");
  const std::wstring tooLong(40000, L'n');
  const Removal plain = installAndRemove(L"record_plain", {});
  const Removal withLong = installAndRemove(
      L"record_long",
      {tooLong, tooLong + L"\\voice.dll", L"plugins\\" + tooLong, tooLong + L"\\"});
  EXPECT_EQ(plain.told, (std::vector<std::wstring>{L"<folder>\\Tandrel.exe",
                                                    L"<folder>\\vqnetwork.dll",
                                                    L"<folder>\\plugins\\voice.dll"}));
  EXPECT_EQ(plain.left, std::vector<std::wstring>{kInstallManifestName});
  EXPECT_EQ(withLong.told, plain.told);
  EXPECT_EQ(withLong.left, plain.left);
  EXPECT_EQ(withLong.logged, plain.logged);
}

}  // namespace
