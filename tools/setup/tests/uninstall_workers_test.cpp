#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>

#include "setup/setup_paths.h"
#include "setup/uninstall_folder.h"
#include "setup/uninstall_refusal.h"
#include "setup/uninstall_workers.h"
#include "test_util.h"
#include "uninstall_test_util.h"

namespace {


// A folder the installer created for the product: its client program file and the install
// manifest saying so.
std::wstring productFolder(const std::wstring& name) {
  std::wstring dir = scratchFolder(name);
  writeAll(dir + L"Tandrel.exe", "MZ");
  writeAll(dir + L"install.lst", recordText("?folder=created\r\nTandrel.exe\r\n"));
  return dir;
}

std::wstring upper(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

TEST(UninstallCleaner, EveryFileIsOneStepAfterTheUninstallerStepWithTheFixedCount) {
  std::wstring dir = productFolder(L"clean300");
  ASSERT_TRUE(ensureDirectory(dir + L"sub\\deeper"));
  // 300 files in all, spread over nested folders (folders give no step).
  for (int i = 0; i < 298; ++i) {
    const wchar_t* where = i % 3 == 0 ? L"" : i % 3 == 1 ? L"sub\\" : L"sub\\deeper\\";
    ASSERT_TRUE(writeAll(dir + where + L"f" + std::to_wstring(i) + L".bin", "data"));
  }
  RecordingListener listener;
  WQFileCleaner cleaner;
  cleaner.setListener(&listener);
  cleaner.setPath(dir);
  const int before = WQFileCleaner::progressCounter();
  cleaner.runWorker(false);

  ASSERT_EQ(listener.steps.size(), 301u);
  EXPECT_EQ(listener.steps[0].name, dir + L"UnInstall.exe");
  for (size_t i = 0; i < listener.steps.size(); ++i) {
    EXPECT_EQ(listener.steps[i].index, before + static_cast<int>(i) + 1);
    EXPECT_EQ(listener.steps[i].count, 200);
  }
  // Each file's full path, with no doubled separator.
  EXPECT_EQ(listener.steps[1].name.find(L"\\\\"), std::wstring::npos);
  EXPECT_EQ(listener.cleanFinished, 1);
  EXPECT_TRUE(cleaner.accepted());
  EXPECT_FALSE(fileExists(dir));
}

TEST(UninstallCleaner, AsyncRunReportsFromItsThreadAndDeletesTheFolder) {
  std::wstring dir = productFolder(L"clean_async");
  ASSERT_TRUE(writeAll(dir + L"a.dll", "x"));
  RecordingListener listener;
  WQFileCleaner cleaner;
  cleaner.setListener(&listener);
  cleaner.setPath(dir);
  cleaner.runWorker(true);
  ASSERT_TRUE(listener.waitReport(60000));
  cleaner.stop();
  EXPECT_EQ(listener.cleanFinished, 1);
  EXPECT_EQ(listener.steps.size(), 4u);
  EXPECT_FALSE(fileExists(dir));
}

TEST(UninstallCleaner, LockedFileIsALoggedStepAndKeepsItsFoldersButTheEndIsReported) {
  std::wstring dir = productFolder(L"clean_locked");
  ASSERT_TRUE(ensureDirectory(dir + L"held"));
  ASSERT_TRUE(writeAll(dir + L"held\\busy.dat", "x"));
  ASSERT_TRUE(writeAll(dir + L"free.dat", "x"));
  HANDLE busy = CreateFileW((dir + L"held\\busy.dat").c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  RecordingListener listener;
  WQFileCleaner cleaner;
  cleaner.setListener(&listener);
  cleaner.setPath(dir);
  cleaner.runWorker(false);
  CloseHandle(busy);

  bool busyStep = false;
  for (auto& s : listener.steps) busyStep |= s.name == dir + L"held\\busy.dat";
  EXPECT_TRUE(busyStep);
  EXPECT_EQ(listener.steps.size(), 5u);  // uninstaller, Tandrel.exe, install.lst, free, busy
  EXPECT_TRUE(fileExists(dir + L"held\\busy.dat"));
  EXPECT_FALSE(fileExists(dir + L"free.dat"));
  EXPECT_EQ(listener.cleanFinished, 1);
}

TEST(UninstallCleaner, SilentRunNeverEntersLinksAndCountsNoSteps) {
  // Made by the fixture from the Linux side: Unix symbolic links show as reparse points.
  const std::wstring dir = L"C:\\uninstall_links\\install\\";
  const std::wstring victim = L"C:\\uninstall_links\\victim\\precious.txt";
  ASSERT_TRUE(fileExists(victim));
  ASSERT_NE(GetFileAttributesW((dir + L"link_top").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  WQFileCleaner cleaner;
  cleaner.setPath(dir);
  const int before = WQFileCleaner::progressCounter();
  cleaner.runWorker(false);
  // Without a listener (a silent run) no step is counted.
  EXPECT_EQ(WQFileCleaner::progressCounter(), before);
  EXPECT_TRUE(fileExists(victim));
  EXPECT_FALSE(fileExists(dir + L"sub\\a.txt"));
  EXPECT_FALSE(fileExists(dir + L"Tandrel.exe"));
  // Windows removes the links themselves; Wine cannot remove a Unix link to a non-empty folder,
  // so whether the links and the folder are gone is not asked here.
}

TEST(UninstallCleaner, FolderWithoutTheProductIsRefusedAndKeepsEverything) {
  std::wstring dir = scratchFolder(L"clean_foreign");
  ASSERT_TRUE(writeAll(dir + L"thesis.doc", "mine"));
  HANDLE editor = startProgramAs(dir, L"editor.exe");
  ASSERT_NE(editor, nullptr);
  RecordingListener listener;
  WQFileCleaner cleaner;
  cleaner.setListener(&listener);
  cleaner.setPath(dir);
  cleaner.runWorker(false);
  EXPECT_FALSE(cleaner.accepted());
  EXPECT_TRUE(fileExists(dir + L"thesis.doc"));
  EXPECT_TRUE(processRunning(editor));
  EXPECT_TRUE(listener.steps.empty());
  EXPECT_EQ(listener.cleanFinished, 0);
  TerminateProcess(editor, 0);
  CloseHandle(editor);
}

// A folder the user already had: only the product's files go (its manifest items, their ".old"
// files, the manifest and the uninstaller), the folder only when nothing else is left, and only
// programs that are manifest items are ended.
TEST(UninstallCleaner, FolderTheUserHadKeepsWhatTheProductDidNotPutThere) {
  struct Case {
    const wchar_t* name;
    bool userDocument;
  } cases[] = {{L"had_with_doc", true}, {L"had_empty", false}};
  for (const Case& c : cases) {
    std::wstring dir = scratchFolder(c.name);
    ASSERT_TRUE(ensureDirectory(dir + L"plugins"));
    ASSERT_TRUE(writeAll(dir + L"plugins\\voice.dll", "p"));
    ASSERT_TRUE(writeAll(dir + L"roomhost.dll.old", "old"));
    ASSERT_TRUE(writeAll(dir + L"uninstall.exe", "u"));
    ASSERT_TRUE(writeAll(dir + L"install.lst",
                         recordText("?folder=existing\r\nTandrel.exe\r\nroomhost.dll\r\n"
                                    "plugins\\voice.dll\r\nplugins\\\r\nuninstall.exe\r\n")));
    // What an installer ended while it replaced the record leaves beside it.
    ASSERT_TRUE(writeAll(dir + kInstallManifestSpareName, "half a reco"));
    ASSERT_TRUE(writeAll(dir + L"roomhost.dll", "r"));
    HANDLE client = startClient(dir);
    HANDLE editor = nullptr;
    if (c.userDocument) {
      ASSERT_TRUE(writeAll(dir + L"thesis.doc", "mine"));
      editor = startProgramAs(dir, L"editor.exe");
      ASSERT_NE(editor, nullptr);
    }
    ASSERT_NE(client, nullptr);
    RecordingListener listener;
    WQFileCleaner cleaner;
    cleaner.setListener(&listener);
    cleaner.setPath(dir);
    cleaner.runWorker(false);

    EXPECT_TRUE(cleaner.accepted());
    EXPECT_EQ(WaitForSingleObject(client, 5000), WAIT_OBJECT_0);
    for (const wchar_t* gone : {L"Tandrel.exe", L"roomhost.dll", L"roomhost.dll.old",
                                L"plugins", L"uninstall.exe", L"install.lst",
                                kInstallManifestSpareName})
      EXPECT_FALSE(fileExists(dir + gone)) << utf8(gone);
    EXPECT_EQ(listener.cleanFinished, 1);
    if (c.userDocument) {
      EXPECT_EQ(readAll(dir + L"thesis.doc"), "mine");
      EXPECT_TRUE(processRunning(editor));
      TerminateProcess(editor, 0);
      CloseHandle(editor);
    } else {
      EXPECT_FALSE(fileExists(dir));
    }
    CloseHandle(client);
  }
}

// A record's lines are the user's to write where the user had the folder. A line that names no
// item below the folder (a way out of it, a drive path) is passed over by the removal, and the
// check of what stays passes over it as well: with every product file gone the uninstall is
// complete, though the file such a line leads to is there, and no line of the log says it stays.
TEST(UninstallCleaner, RecordLinesThatLeaveTheFolderAreNeitherRemovedNorCountedAsStaying) {
  useOwnLog(L"clean_record_escapes.log");
  const std::wstring outside = scratchFolder(L"record_escapes_outside");
  ASSERT_TRUE(writeAll(outside + L"kept.txt", "kept"));
  const std::wstring dir = scratchFolder(L"record_escapes");
  // Both scratch folders lie in one folder: the way from one to the other is "..\<name>\".
  const std::wstring besideName = outside.substr(outside.rfind(L'\\', outside.size() - 2) + 1);
  const std::wstring outsideFile = besideName + L"kept.txt";
  ASSERT_EQ(readAll(dir + L"..\\" + outsideFile), "kept") << "fixture: no way out to the file";
  ASSERT_TRUE(ensureDirectory(dir + L"plugins"));
  for (const wchar_t* name : {L"Tandrel.exe", L"plugins\\voice.dll"})
    ASSERT_TRUE(writeAll(dir + name, "p"));
  const std::vector<std::wstring> escapes = {
      L"..\\" + outsideFile,
      L"plugins\\..\\..\\" + outsideFile,
      L"../" + outsideFile,
      outside + L"kept.txt",
      outside.substr(2) + L"kept.txt",
  };
  std::string body = "?folder=existing\r\nTandrel.exe\r\nplugins\\voice.dll\r\nplugins\\\r\n";
  for (const std::wstring& line : escapes) body += utf8(line) + "\r\n";
  ASSERT_TRUE(writeAll(dir + kInstallManifestName, recordText(body)));
  WQFileCleaner cleaner;
  cleaner.setPath(dir);
  cleaner.runWorker(false);

  EXPECT_TRUE(cleaner.accepted());
  for (const wchar_t* gone : {L"Tandrel.exe", L"plugins", kInstallManifestName})
    EXPECT_FALSE(fileExists(dir + gone)) << utf8(gone);
  EXPECT_EQ(readAll(outside + L"kept.txt"), "kept");
  EXPECT_TRUE(cleaner.complete()) << "a line that names no item of the folder counted as staying";
  const std::wstring log = processLog();
  ASSERT_NE(log.find(L"End delete files."), std::wstring::npos) << "the run's log is not read";
  EXPECT_EQ(log.find(L" stays."), std::wstring::npos) << utf8(log);
}

// A product folder without a usable record (none, or a list of the user's under its name): the
// payload's files go by name, everything else stays, and a product file that cannot be deleted
// makes the run incomplete.
TEST(UninstallCleaner, WithoutAUsableRecordThePayloadsFilesGoByName) {
  struct Case {
    const wchar_t* name;
    const char* record;  // nullptr: none
    bool heldFile;
  } cases[] = {{L"no_record", nullptr, false},
               {L"user_record", "thesis.doc\r\n", false},
               {L"no_record_held", nullptr, true}};
  const std::vector<const wchar_t*> product = {L"Tandrel.exe", L"roomhost.dll", L"vqnetwork.dll",
                                               L"uninstall.exe", L"VersionInfos.txt"};
  for (const Case& c : cases) {
    std::wstring dir = scratchFolder(c.name);
    for (const wchar_t* name : product) ASSERT_TRUE(writeAll(dir + name, "p"));
    ASSERT_TRUE(writeAll(dir + L"thesis.doc", "mine"));
    if (c.record) ASSERT_TRUE(writeAll(dir + L"install.lst", c.record));
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.heldFile)
      held = CreateFileW((dir + L"vqnetwork.dll").c_str(), GENERIC_READ, FILE_SHARE_READ,
                         nullptr, OPEN_EXISTING, 0, nullptr);
    WQFileCleaner cleaner;
    cleaner.setPath(dir);
    cleaner.runWorker(false);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_TRUE(cleaner.accepted()) << utf8(c.name);
    for (const wchar_t* name : product) {
      const bool stays = c.heldFile && std::wstring(name) == L"vqnetwork.dll";
      EXPECT_EQ(fileExists(dir + name), stays) << utf8(c.name) << " " << utf8(name);
    }
    EXPECT_EQ(readAll(dir + L"thesis.doc"), "mine") << utf8(c.name);
    if (c.record) {
      EXPECT_EQ(readAll(dir + L"install.lst"), c.record) << utf8(c.name);
    }
    EXPECT_EQ(cleaner.complete(), !c.heldFile) << utf8(c.name);
  }
}

// Whether a folder is the product's, and why not: a link at it or above it is told apart from a
// folder without the product, since the user is told which.
TEST(ProductFolder, Table) {
  std::wstring withClient = scratchFolder(L"pf_client");
  writeAll(withClient + L"Tandrel.exe", "MZ");
  std::wstring withManifest = scratchFolder(L"pf_manifest");
  writeAll(withManifest + L"install.lst", recordText(""));
  // A list of the user's own under the record's name, and the record of a format before it.
  std::wstring withUserList = scratchFolder(L"pf_user_list");
  writeAll(withUserList + L"install.lst", "notes.txt\r\nsrc\\main.c\r\n");
  std::wstring withOlderRecord = scratchFolder(L"pf_older_record");
  writeAll(withOlderRecord + L"install.lst", "?folder=created\r\nTandrel.exe\r\n");
  std::wstring empty = scratchFolder(L"pf_empty");
  std::wstring clientFolder = scratchFolder(L"pf_dir");
  ensureDirectory(clientFolder + L"Tandrel.exe");
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring drive = std::wstring(windows).substr(0, 3);
  // The product folder named relative to the current folder.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  SetCurrentDirectoryW(temp);
  struct { std::wstring path; int expected; } cases[] = {
      {withClient, UR_Started},
      {withClient.substr(0, withClient.size() - 1), UR_Started},
      {upper(withClient), UR_Started},
      {withManifest, UR_Started},
      {withUserList, UR_NotProductFolder},
      {withOlderRecord, UR_NotProductFolder},
      {empty, UR_NotProductFolder},
      {clientFolder, UR_NotProductFolder},
      {withClient + L"missing\\", UR_NotProductFolder},
      {drive, UR_NotProductFolder},
      {drive.substr(0, 2), UR_NotProductFolder},
      {drive + L"\\\\", UR_NotProductFolder},
      {L"C:\\uninstall_links\\install\\link_top\\", UR_LinkToInstallFolder},
      // Holds the product, but only as reached through the link above it.
      {L"C:\\uninstall_links\\record_above\\Tandrel\\", UR_LinkToInstallFolder},
      {L"", UR_NotProductFolder},
      {L"\\\\?\\" + withClient, UR_NotProductFolder},
      {L"\\\\.\\" + withClient, UR_NotProductFolder},
      {L"setuptest_pf_client", UR_NotProductFolder},
  };
  for (auto& c : cases) {
    EXPECT_EQ(productFolderState(c.path), c.expected) << utf8(c.path);
    EXPECT_EQ(isProductFolder(c.path), c.expected == UR_Started) << utf8(c.path);
  }
}

TEST(TerminatePathProcesses, EndsProgramsOfTheFolderOnlyNotOfSubFoldersOrElsewhere) {
  std::wstring dir = scratchFolder(L"term_install");
  ASSERT_TRUE(ensureDirectory(dir + L"plugins"));
  std::wstring elsewhere = scratchFolder(L"term_other");
  HANDLE inFolder = startClient(dir);
  HANDLE inSub = startClient(dir + L"plugins\\");
  HANDLE outside = startClient(elsewhere);
  ASSERT_TRUE(inFolder && inSub && outside);

  // Spelled with another case and without the trailing backslash.
  EXPECT_EQ(terminatePathProcesses(upper(dir.substr(0, dir.size() - 1))), 1);
  EXPECT_EQ(WaitForSingleObject(inFolder, 60000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(inFolder, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(processRunning(inSub));
  EXPECT_TRUE(processRunning(outside));
  for (HANDLE h : {inFolder, inSub, outside}) {
    TerminateProcess(h, 0);
    CloseHandle(h);
  }
}

TEST(UninstallCheck, NoClientPassesAtOnce) {
  std::wstring dir = productFolder(L"check_none");
  RecordingListener listener;
  WQUninstallCheck check;
  check.setListener(&listener);
  check.setPath(dir);
  check.runWorker(true);
  ASSERT_TRUE(listener.waitReport(60000));
  check.stop();
  EXPECT_EQ(listener.checkPassed, 1);
  EXPECT_EQ(listener.clientRunning, 0);
}

TEST(UninstallCheck, ClientUnderAnotherCaseIsReportedOnceAndThePassEndsOnStop) {
  std::wstring dir = scratchFolder(L"check_running");
  HANDLE client = startClient(dir);
  ASSERT_NE(client, nullptr);
  RecordingListener listener;
  WQUninstallCheck check;
  check.setListener(&listener);
  check.setPath(upper(dir));
  check.runWorker(true);
  ASSERT_TRUE(listener.waitReport(60000));
  // A retry stops the waiting pass before it starts the next one.
  TerminateProcess(client, 0);
  WaitForSingleObject(client, 60000);
  CloseHandle(client);
  check.runWorker(true);
  ASSERT_TRUE(listener.waitCount(listener.checkPassed, 1, 30000));
  check.stop();
  EXPECT_EQ(listener.clientRunning, 1);
  EXPECT_EQ(listener.checkPassed, 1);
}

TEST(UninstallCheck, WithoutListenerPassesWithoutLookingOrReporting) {
  std::wstring dir = scratchFolder(L"check_silent");
  HANDLE client = startClient(dir);
  ASSERT_NE(client, nullptr);
  WQUninstallCheck check;
  check.setPath(dir);
  EXPECT_TRUE(check.check());
  TerminateProcess(client, 0);
  CloseHandle(client);
}

}  // namespace
