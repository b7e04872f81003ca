/*
 * Tests the installer's control layer. It covers how parseInstallModel reads the -silence token
 * and its folder, and how initialSetupPath chooses between the registry RootDir and a Program
 * Files default. It also covers WQSetupCheck's named single-instance mutex and the exit codes
 * WQSetupControl sets when a silent run stops early. The ProductKey fixture writes RootDir under
 * HKCU and deletes the product key after each test, so registry state does not pass from one test
 * to the next.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "setup/product_registry.h"
#include "setup/setup_control.h"
#include "test_util.h"

namespace {

// Appending the process id keeps the named objects of test processes running in parallel apart, so
// they do not collide as if they were two installers.
std::wstring uniqueMutexName(const wchar_t* what) {
  return std::wstring(L"setup_control_test_") + what + L"_" +
         std::to_wstring(GetCurrentProcessId());
}

TEST(InstallModel, SilenceIsAWholeTokenWithCaseAndTheFolderFollowsIt) {
  // The token is matched case-sensitively and only as a whole word, so -SILENCE and -silenced
  // leave the model IM_Normal with an empty path. The folder may follow after a space, a tab or
  // '=', and quotes keep a space inside it.
  struct Case {
    const wchar_t* commandLine;
    int model;
    const wchar_t* path;
  } cases[] = {
      {L"\"C:\\dl\\jzsetup.exe\" -silence \"C:\\a b\"", IM_Silent, L"C:\\a b"},
      {L"jzsetup.exe -silence=D:\\x", IM_Silent, L"D:\\x"},
      {L"jzsetup.exe\t-silence\tD:\\tab", IM_Silent, L"D:\\tab"},
      {L"jzsetup.exe -silence", IM_Silent, L""},
      {L"jzsetup.exe -SILENCE D:\\x", IM_Normal, L""},
      {L"jzsetup.exe -silenced D:\\x", IM_Normal, L""},
      {L"jzsetup.exe", IM_Normal, L""},
  };
  for (const Case& c : cases) {
    std::wstring path;
    EXPECT_EQ(parseInstallModel(c.commandLine, &path), c.model) << c.model;
    EXPECT_EQ(path, c.path);
  }
}

class ProductKey : public ::testing::Test {
protected:
  void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey); }
  void setRootDir(const std::wstring& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kProductKey, &key), ERROR_SUCCESS);
    RegSetValueExW(key, L"RootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  // The fallback expected from initialSetupPath is the Program Files folder plus the product
  // subfolder, with no trailing backslash.
  static std::wstring programFilesDefault() {
    wchar_t pf[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, pf, CSIDL_PROGRAM_FILES, FALSE);
    return std::wstring(pf) + L"\\ZAVire\\Tandrel";
  }
};

TEST_F(ProductKey, RootDirLongerThanADriveRootIsTheDefaultFolderElseProgramFiles) {
  // The key is deleted first so the case with no key is really tested, even if an earlier run left
  // the key behind.
  RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
  EXPECT_EQ(initialSetupPath(), programFilesDefault());
  struct Case {
    const wchar_t* rootDir;
    bool kept;
  } cases[] = {{L"D:\\Apps\\Tandrel\\", true}, {L"D:\\x", true}, {L"D:\\", false},
               {L"D:", false}, {L"", false}};
  // A RootDir counts only when it is longer than a drive root. "D:\x" (4 characters) is kept,
  // while "D:\" (3), "D:" and empty text fall back. A kept value comes back exactly as stored,
  // trailing backslash included.
  for (const Case& c : cases) {
    setRootDir(c.rootDir);
    EXPECT_EQ(initialSetupPath(), c.kept ? std::wstring(c.rootDir) : programFilesDefault())
        << c.kept;
  }
  // A silent run without a folder takes it from there.
  setRootDir(L"D:\\Apps\\Tandrel\\");
  // silent() and setupPath() are read right after startSetup returns. The empty folder after
  // -silence must have been replaced by RootDir.
  WQSetupControl control(nullptr, new WQSetupCheck(uniqueMutexName(L"rootdir")));
  control.startSetup(L"jzsetup.exe -silence");
  EXPECT_TRUE(control.silent());
  EXPECT_EQ(control.setupPath(), L"D:\\Apps\\Tandrel\\");
}

TEST_F(ProductKey, TheFolderAnInstallRecordsIsTheNextInstallsDefault) {
  RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
  // kUninstallKey is deleted at the end by hand because TearDown removes only kProductKey.
  ASSERT_TRUE(writeProductRegistry(L"D:\\Apps\\Tandrel\\"));
  EXPECT_EQ(readRootDir(), L"D:\\Apps\\Tandrel\\");
  EXPECT_EQ(initialSetupPath(), L"D:\\Apps\\Tandrel\\");
  RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
}

TEST(SetupCheck, AnotherHolderOrAMutexThatCannotBeHadCountsAsAnotherInstaller) {
  // The first check keeps its mutex for the life of the process.
  const std::wstring name = uniqueMutexName(L"check");
  WQSetupCheck first(name);
  EXPECT_EQ(first.check(), CR_Success);
  // A second object under the same name finds the mutex already there and reports another
  // installer.
  WQSetupCheck second(name);
  EXPECT_EQ(second.check(), CR_SetupExist);

  // The name taken by an object of another kind: no mutex can be had.
  const std::wstring taken = uniqueMutexName(L"event");
  // An event holding the name makes creating a mutex under it fail. check() must count that
  // failure as another installer, not as success.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, taken.c_str());
  ASSERT_NE(event, nullptr);
  WQSetupCheck blocked(taken);
  EXPECT_EQ(blocked.check(), CR_SetupExist);
  CloseHandle(event);
}

// A silent run ends with its code even though no window (and no message loop) exists; nothing
// is removed when it stops early.
TEST(SilentSetup, ExitCodesOfAnotherInstallerARejectedFolderAndAMissingPayload) {
  // The folder holds an earlier install. Its Tandrel.exe must still read "earlier" after every
  // case, which shows no early stop deletes or overwrites it.
  const std::wstring folder = scratchFolder(L"silent_codes");
  ASSERT_TRUE(writeAll(folder + L"Tandrel.exe", "earlier"));
  ASSERT_TRUE(writeAll(folder + L"install.lst", recordText("?folder=created\r\nTandrel.exe\r\n")));
  // A folder of the user's that holds a list of its own under the install record's name.
  const std::wstring userFolder = scratchFolder(L"silent_user_list");
  ASSERT_TRUE(writeAll(userFolder + L"notes.txt", "mine"));
  ASSERT_TRUE(writeAll(userFolder + L"install.lst", "notes.txt\r\n"));
  const std::wstring held = uniqueMutexName(L"held");
  // This mutex stays held through the whole loop so the first case finds another installer. It is
  // closed only after all cases have run.
  HANDLE other = CreateMutexW(nullptr, FALSE, held.c_str());
  ASSERT_NE(other, nullptr);
  // Q: is expected to be unmapped, and "C:\a?b" holds a character paths may not contain. The
  // user's own list gets its folder rejected. Only the last case passes every check, and it then
  // fails at extraction.
  struct Case {
    std::wstring mutexName, commandLine;
    int code;
  } cases[] = {
      {held, L"jzsetup.exe -silence \"" + folder + L"\"", kSetupExitAnotherSetup},
      {uniqueMutexName(L"q"), L"jzsetup.exe -silence Q:\\unmapped\\x", kSetupExitBadFolder},
      {uniqueMutexName(L"bad"), L"jzsetup.exe -silence \"C:\\a?b\"", kSetupExitBadFolder},
      {uniqueMutexName(L"userlist"), L"jzsetup.exe -silence \"" + userFolder + L"\"",
       kSetupExitBadFolder},
      // This test program carries no payload.
      {uniqueMutexName(L"nopayload"), L"jzsetup.exe -silence \"" + folder + L"\"",
       kSetupExitExtractFailed},
  };
  for (const Case& c : cases) {
    // A silent run has no window side.
    WQSetupControl control(nullptr, new WQSetupCheck(c.mutexName));
    control.startSetup(c.commandLine);
    // A silent run reports its result only through quitRequested and exitCode.
    EXPECT_TRUE(control.quitRequested());
    EXPECT_EQ(control.exitCode(), c.code);
    EXPECT_EQ(readAll(folder + L"Tandrel.exe"), "earlier");
  }
  // Both files of the user's folder stay byte for byte. Its install.lst is neither taken as a
  // record nor replaced.
  EXPECT_EQ(readAll(userFolder + L"notes.txt"), "mine");
  EXPECT_EQ(readAll(userFolder + L"install.lst"), "notes.txt\r\n");
  CloseHandle(other);
  // Empties this thread's message queue, so nothing posted during the cases reaches later tests in
  // the same process.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace
