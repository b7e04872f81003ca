#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "extraction_run.h"
#include "setup/install_cleanup.h"
#include "setup/install_manifest.h"
#include "setup/setup_decompressor.h"
#include "setup/setup_log.h"
#include "test_util.h"

namespace {

bool contains(const std::vector<std::wstring>& v, const std::wstring& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(SetupDecompressor, ReplacesTheProductsEarlierFilesAndKeepsForeignOnes) {
  std::wstring install = scratchFolder(L"reinstall");
  useOwnTemp(L"reinstall");
  ensureDirectory(install + L"oldsub");
  ASSERT_TRUE(writeAll(install + L"old_product.dll", "old"));
  ASSERT_TRUE(writeAll(install + L"old_product.dll.old", "older"));
  ASSERT_TRUE(writeAll(install + L"oldsub\\x.txt", "x"));
  ASSERT_TRUE(writeAll(install + L"my own notes.txt", "user data"));
  ASSERT_TRUE(writeInstallManifest(install, {L"old_product.dll", L"oldsub\\x.txt", L"oldsub\\",
                                             L"..\\outside.txt"}));
  ASSERT_TRUE(writeAll(install + L"..\\outside.txt", "outside"));

  WQSetupDecompressor worker;
  FinishListener listener;
  worker.setListener(&listener);
  worker.setInstallDir(install.substr(0, install.size() - 1));  // without the backslash
  EXPECT_EQ(worker.installDir(), install);
  ASSERT_TRUE(worker.start(false));

  EXPECT_EQ(listener.finishes, 1);
  EXPECT_TRUE(listener.result);
  EXPECT_TRUE(listener.last);
  EXPECT_FALSE(fileExists(install + L"old_product.dll"));
  EXPECT_FALSE(fileExists(install + L"old_product.dll.old"));
  EXPECT_FALSE(fileExists(install + L"oldsub"));
  EXPECT_EQ(readAll(install + L"my own notes.txt"), "user data");
  EXPECT_EQ(readAll(install + L"..\\outside.txt"), "outside");
  std::vector<std::wstring> manifest = readInstallManifest(install);
  EXPECT_TRUE(contains(manifest, L"vqnetwork.dll"));
  EXPECT_TRUE(contains(manifest, L"岚铃助手说明.txt"));
  EXPECT_TRUE(contains(manifest, L"nested\\deeper\\data.bin"));
  EXPECT_FALSE(contains(manifest, L"old_product.dll"));
}

// A folder of the user's holding a list of its own under the record's name (no first line
// marking it as the product's): the list is neither read nor overwritten, so what it names
// stays, and the install fails rather than end without its record.
TEST(SetupDecompressor, AUsersOwnListUnderTheRecordsNameIsNeitherReadNorOverwritten) {
  std::wstring install = scratchFolder(L"user_list");
  useOwnTemp(L"user_list");
  useOwnLog(L"user_list.log");
  ensureDirectory(install + L"src");
  ASSERT_TRUE(writeAll(install + L"notes.txt", "notes"));
  ASSERT_TRUE(writeAll(install + L"src\\main.c", "int main;"));
  const std::string list = "notes.txt\r\nsrc\\main.c\r\n";
  ASSERT_TRUE(writeAll(install + L"install.lst", list));
  EXPECT_EQ(installRecordState(install), InstallRecord::Foreign);
  WQSetupDecompressor worker;
  FinishListener listener;
  worker.setListener(&listener);
  worker.setInstallDir(install);
  ASSERT_TRUE(worker.start(false));
  EXPECT_FALSE(listener.result);
  EXPECT_EQ(readAll(install + L"notes.txt"), "notes");
  EXPECT_EQ(readAll(install + L"src\\main.c"), "int main;");
  EXPECT_EQ(readAll(install + L"install.lst"), list);
  // Told apart from a record in use or a full disk: a file of that name stands there already.
  EXPECT_NE(processLog().find(L"the install record of " + install +
                              L" cannot be written, last error is " +
                              std::to_wstring(ERROR_FILE_EXISTS) + L"."),
            std::wstring::npos)
      << utf8(processLog());
}

// A record held open past the writer's wait fails the install, and the log says the record was
// in use and why it could not be written, so a full disk, a denied access and a file in use can
// be told apart.
TEST(SetupDecompressor, ARecordThatCannotBeWrittenFailsTheInstall) {
  std::wstring install = scratchFolder(L"record_held");
  useOwnTemp(L"record_held");
  useOwnLog(L"record_held.log");
  ASSERT_TRUE(writeInstallManifest(install, {L"Tandrel.exe"}));
  // Readable, but held against any writer.
  HANDLE held = CreateFileW((install + L"install.lst").c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  WQSetupDecompressor worker;
  FinishListener listener;
  worker.setListener(&listener);
  worker.setInstallDir(install);
  ASSERT_TRUE(worker.start(false));
  CloseHandle(held);
  EXPECT_EQ(listener.finishes, 1);
  EXPECT_FALSE(listener.result);
  int waits = 0, reasons = 0;
  for (const std::wstring& line : textLines(processLog())) {
    if (line.find(install + L"install.lst is in use, waiting") != std::wstring::npos) ++waits;
    for (DWORD inUse : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION})
      if (line.find(L"the install record of " + install + L" cannot be written, last error is " +
                    std::to_wstring(inUse) + L".") != std::wstring::npos)
        ++reasons;
  }
  EXPECT_EQ(waits, 1) << utf8(processLog());
  EXPECT_EQ(reasons, 1) << utf8(processLog());
}

// The payload's TEMP item comes after its install-folder items: held open, it fails the
// extraction once those are written.
TEST(SetupDecompressor, FailedExtractionLeavesNothingInTheFolderItCreated) {
  const std::wstring install = scratchFolder(L"created_fail") + L"Tandrel\\";
  const std::wstring temp = useOwnTemp(L"created_fail");
  ASSERT_TRUE(writeAll(temp + L"tandrel_setup_tmp.txt", "held"));
  HANDLE held = CreateFileW((temp + L"tandrel_setup_tmp.txt").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(ensureDirectory(install));
  FinishListener listener;
  runWorker(&listener, install, true);
  CloseHandle(held);
  EXPECT_FALSE(listener.result);
  EXPECT_GT(listener.reports, 0);  // install-folder items were written before the failure
  std::vector<std::wstring> left = namesBelow(install);
  EXPECT_TRUE(left.empty()) << utf8(left.empty() ? L"" : left[0]);
}

// "oem.txt" is a file of an earlier install: in a folder without an install manifest it may be
// the user's own and stays.
TEST(CleanUpFile, OemFileGoesOnlyFromAFolderAnEarlierInstallListed) {
  useOwnTemp(L"oem");
  for (bool earlierInstall : {true, false}) {
    std::wstring install = scratchFolder(earlierInstall ? L"oem_installed" : L"oem_user");
    ASSERT_TRUE(writeAll(install + L"oem.txt", "oem"));
    if (earlierInstall) ASSERT_TRUE(writeInstallManifest(install, {L"Tandrel.exe"}));
    cleanUpFile(install, {L"Tandrel.exe"});
    EXPECT_EQ(fileExists(install + L"oem.txt"), !earlierInstall) << earlierInstall;
  }
}

// The fixture planted links in the per-user data folder for these two install folders: at the
// cache folders themselves (temp, updatefiles, update\<digest>), and at setup\<digest> above
// them. What they point at stays whole.
TEST(CleanUpFile, NeverEmptiesOrDeletesThroughALinkInTheDataFolder) {
  useOwnTemp(L"cache_links");
  const std::wstring links = L"C:\\setup_links\\";
  struct {
    const wchar_t* install;
    const wchar_t* planted;  // below the per-user data folder
    std::vector<const wchar_t*> kept;
  } cases[] = {
      {L"cache_self", L"setup\\%ls\\temp",
       {L"victim_self\\t\\keep.txt", L"victim_self\\f\\keep.txt", L"victim_self\\u\\keep.txt"}},
      {L"cache_above", L"setup\\%ls",
       {L"victim_above\\temp\\keep.txt", L"victim_above\\updatefiles\\keep.txt",
        L"victim_above\\ProductInfo.txt"}},
  };
  for (auto& c : cases) {
    const std::wstring install = links + c.install + L"\\";
    const std::wstring planted =
        productDataPath() + formatWide(c.planted, pathDigest(install).c_str());
    ASSERT_TRUE(isLinkAttributes(GetFileAttributesW(planted.c_str())))
        << "prefix fixture missing: " << utf8(planted);
    cleanUpFile(install, {L"Tandrel.exe"});
    for (const wchar_t* kept : c.kept)
      EXPECT_EQ(readAll(links + kept), "keep\n") << utf8(c.install) << " " << utf8(kept);
  }
}

TEST(SetupDecompressor, ThreadRunReportsProgressAndFinish) {
  std::wstring install = scratchFolder(L"async");
  useOwnTemp(L"async");
  WQSetupDecompressor worker;
  FinishListener listener;
  worker.setListener(&listener);
  worker.setInstallDir(install);
  ASSERT_TRUE(worker.start(true));
  ASSERT_EQ(WaitForSingleObject(listener.done, 60000), WAIT_OBJECT_0);
  worker.stop();
  EXPECT_TRUE(listener.result);
  EXPECT_EQ(listener.reports, 12);
  EXPECT_TRUE(fileExists(install + L"nested\\deeper\\data.bin"));
}

}  // namespace

namespace {

class RunningListener : public FinishListener {
public:
  RunningListener() { asked = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~RunningListener() override { CloseHandle(asked); }
  void onWQRunning() override { SetEvent(asked); }
  HANDLE asked;
};

TEST(SetupDecompressor, RunningClientIsEndedOnlyAfterTheUserAgrees) {
  std::wstring install = scratchFolder(L"client_agree");
  useOwnTemp(L"client_agree");
  HANDLE client = startClient(install);
  ASSERT_TRUE(client);
  WQSetupDecompressor worker;
  RunningListener listener;
  worker.setListener(&listener);
  worker.setInstallDir(install);
  ASSERT_TRUE(worker.start(true));
  ASSERT_EQ(WaitForSingleObject(listener.asked, 60000), WAIT_OBJECT_0);
  // Waiting for the answer: the client still runs and nothing was written.
  Sleep(200);
  EXPECT_EQ(WaitForSingleObject(client, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(fileExists(install + L"vqnetwork.dll"));
  worker.forceQuit();
  ASSERT_EQ(WaitForSingleObject(listener.done, 60000), WAIT_OBJECT_0);
  EXPECT_TRUE(listener.result);
  EXPECT_EQ(WaitForSingleObject(client, 60000), WAIT_OBJECT_0);
  EXPECT_TRUE(fileExists(install + L"vqnetwork.dll"));
  CloseHandle(client);
}

TEST(SetupDecompressor, StopWhileWaitingForTheUserEndsWithoutAReport) {
  std::wstring install = scratchFolder(L"client_stop");
  HANDLE client = startClient(install);
  ASSERT_TRUE(client);
  {
    WQSetupDecompressor worker;
    RunningListener listener;
    worker.setListener(&listener);
    worker.setInstallDir(install);
    ASSERT_TRUE(worker.start(true));
    ASSERT_EQ(WaitForSingleObject(listener.asked, 60000), WAIT_OBJECT_0);
    worker.stop();
    EXPECT_EQ(listener.finishes, 0);
    EXPECT_EQ(WaitForSingleObject(client, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(fileExists(install + L"vqnetwork.dll"));
  }
  TerminateProcess(client, 1);
  CloseHandle(client);
}

TEST(SetupDecompressor, SilentRunEndsTheClientAtOnce) {
  std::wstring install = scratchFolder(L"client_silent");
  useOwnTemp(L"client_silent");
  HANDLE client = startClient(install);
  ASSERT_TRUE(client);
  WQSetupDecompressor worker;
  RunningListener listener;
  worker.setListener(&listener);
  worker.setInstallDir(install);
  ASSERT_TRUE(worker.start(false));
  EXPECT_TRUE(listener.result);
  EXPECT_EQ(WaitForSingleObject(listener.asked, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_EQ(WaitForSingleObject(client, 60000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(client, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(client);
}

}  // namespace

namespace {

// The fixture made C:\setup_links\install\nested as a Unix link to C:\setup_links\victim2.
TEST(SetupDecompressor, NeitherCleansNorWritesThroughALinkInTheInstallFolder) {
  const std::wstring install = L"C:\\setup_links\\install\\";
  ASSERT_TRUE(GetFileAttributesW((install + L"nested").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  useOwnTemp(L"through_link");
  ASSERT_TRUE(writeInstallManifest(install, {L"nested\\data.bin", L"nested\\"}));
  WQSetupDecompressor worker;
  FinishListener listener;
  worker.setListener(&listener);
  worker.setInstallDir(install);
  ASSERT_TRUE(worker.start(false));
  EXPECT_FALSE(listener.result);  // the payload's nested\deeper\data.bin is refused
  EXPECT_EQ(readAll(L"C:\\setup_links\\victim2\\data.bin"), "keep\n");
  EXPECT_FALSE(fileExists(L"C:\\setup_links\\victim2\\deeper"));
}

}  // namespace
