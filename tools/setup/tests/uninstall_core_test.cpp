#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

#include "setup/firewall_rules.h"
#include "setup/product_registry.h"
#include "setup/shortcuts.h"
#include "setup/setup_paths.h"
#include "setup/uninstall_control.h"
#include "setup/uninstall_core.h"
#include "test_util.h"
#include "uninstall_test_util.h"

namespace {


// Shell folder for csidl, not created when missing; empty when the lookup fails.
std::wstring special(int csidl) {
  wchar_t p[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, p, csidl, FALSE) ? std::wstring(p) : std::wstring();
}

// Where the first stage puts each copy's folder under the real data path; tests that call
// setDataBase use their own base instead.
std::wstring copiesFolder() { return productDataPath() + L"setup\\uninstall\\"; }

// Entry names in the copies folder without '.' and '..', in the order FindFirstFileW lists them;
// empty when the folder is absent. Callers compare two listings directly and so rely on that order
// staying the same.
std::vector<std::wstring> copyFolders() {
  std::vector<std::wstring> out;
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW((copiesFolder() + L"*").c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return out;
  do {
    std::wstring n = fd.cFileName;
    if (n != L"." && n != L"..") out.push_back(n);
  } while (FindNextFileW(f, &fd));
  FindClose(f);
  return out;
}

// Whether the key under HKEY_CURRENT_USER can be opened for reading.
bool keyExists(const wchar_t* key) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// True only when the Run key opens and holds the auto-run value; a missing key counts as no value.
bool runValueExists() {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  bool found = RegQueryValueExW(k, kRunValueName, nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
  RegCloseKey(k);
  return found;
}

// Leaves the current user's registrations as an install does, creating the Run key first in case
// the profile lacks it. The ASSERTs here end only this helper on failure, not the calling test.
void registerProduct(const std::wstring& install) {
  HKEY run = nullptr;
  RegCreateKeyW(HKEY_CURRENT_USER, kRunKey, &run);
  RegCloseKey(run);
  ASSERT_TRUE(writeProductRegistry(install));
  ASSERT_TRUE(setAutoRunValue(install, true));
}

// The four shortcuts: one on the desktop, two in the product's Programs group folder and one at
// the Start menu root.
std::vector<std::wstring> productLinks() {
  const std::wstring group = special(CSIDL_PROGRAMS) + L"\\岚铃助手";
  return {special(CSIDL_DESKTOPDIRECTORY) + L"\\岚铃助手.lnk", group + L"\\岚铃助手.lnk",
          group + L"\\卸载岚铃助手.lnk", special(CSIDL_STARTMENU) + L"\\岚铃助手.lnk"};
}

void useNetshRecorder() {
  // Wine prefers the recorder placed over its netsh stub only when told to; every new process
  // reads this list.
  HKEY overrides = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", &overrides),
            ERROR_SUCCESS);
  RegSetValueExW(overrides, L"netsh.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"native"),
                 sizeof(L"native"));
  RegCloseKey(overrides);
  // A record left by an earlier test would be read as this test's run; once it is deleted,
  // readAll's "<missing>" means netsh never ran.
  DeleteFileW(L"C:\\netsh_record.txt");
}

// The recorder writes each run as one CRLF-ended line; this is the line for a single delete of the
// rule named after install plus the client's file name.
std::string expectedNetshLine(const std::wstring& install) {
  return "\"" + utf8(systemNetshPath()) + "\" advfirewall firewall del rule name=\"" +
         utf8(install) + "Tandrel.exe\"\r\n";
}

bool waitForFileText(const std::wstring& path, const std::string& text, DWORD ms) {
  // Counts 100 ms steps rather than clock time: ms of 1000 allows at most 10 reads, and slow reads
  // stretch the wait.
  for (DWORD waited = 0; waited < ms; waited += 100) {
    if (readAll(path).find(text) != std::string::npos) return true;
    Sleep(100);
  }
  return false;
}

// Waits until no process runs the program file exe; false when one still does after ms.
bool waitProgramEnded(const std::wstring& exe, DWORD ms) {
  // The deadline is fixed once, so every later wait gets only what remains of ms.
  const ULONGLONG end = GetTickCount64() + ms;
  // Each pass takes a fresh snapshot: after one matching process ends another may still run the
  // same file, so the search repeats until none is found.
  for (;;) {
    HANDLE running = nullptr;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32FirstW(snap, &pe); ok && !running; ok = Process32NextW(snap, &pe)) {
      // A process that cannot be opened is skipped and so counts as not running the file.
      HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                             pe.th32ProcessID);
      if (!p) continue;
      wchar_t path[MAX_PATH] = {};
      DWORD n = MAX_PATH;
      // n goes in as the buffer size, so a longer image path fails the query and is skipped. Paths
      // compare case-insensitively, and the scan stops at the first match, whose handle is kept
      // for the wait.
      if (QueryFullProcessImageNameW(p, 0, path, &n) && lstrcmpiW(path, exe.c_str()) == 0)
        running = p;
      else
        CloseHandle(p);
    }
    CloseHandle(snap);
    if (!running) return true;
    const ULONGLONG now = GetTickCount64();
    const DWORD waited =
        now < end ? WaitForSingleObject(running, static_cast<DWORD>(end - now)) : WAIT_TIMEOUT;
    CloseHandle(running);
    // A timeout or a failed wait ends the search with false; only a process that ended sends
    // control back for another snapshot.
    if (waited != WAIT_OBJECT_0) return false;
  }
}

// The copy recorder's record, once its program path (the second line) is written.
bool waitForRecord(const std::wstring& path) {
  // Up to 100 tries 100 ms apart, about 10 s.
  for (int i = 0; i < 100; ++i) {
    // fileExists comes first because readAll gives "<missing>" for an absent file, which must not
    // be read as a record.
    const std::wstring text = fileExists(path) ? asWide(readAll(path)) : std::wstring();
    // The recorder writes the command line, a line feed and its program path in three writes; the
    // path ends in ".exe", so a final 'e' after a line feed shows the last write is whole. Empty
    // text has no line feed, so back() is never reached on it.
    if (text.find(L'\n') != std::wstring::npos && text.back() == L'e') return true;
    Sleep(100);
  }
  return false;
}

// Exit code of exe run with args, or 0xDEAD when it cannot start and 0xBEEF when the wait does not
// see it end within ms; a process still running is left to run.
DWORD runAndWait(const std::wstring& exe, const std::wstring& args, DWORD ms) {
  std::wstring cmd = L"\"" + exe + L"\" " + args;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!testsupport::startProcess(exe.c_str(), cmd, FALSE, &si, &pi)) return 0xDEAD;
  DWORD code = 0xBEEF;
  if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// A product folder the installer created, with the real uninstaller and the runtime DLLs it
// needs, as an install leaves it.
std::wstring installedFolder(const std::wstring& name) {
  // Copy results are not checked here; the install sits in a subfolder of the scratch folder.
  std::wstring dir = scratchFolder(name) + L"Tandrel\\";
  ensureDirectory(dir);
  const std::wstring bin = ownProgramFolder();
  CopyFileW((bin + L"uninstall.exe").c_str(), (dir + L"uninstall.exe").c_str(), FALSE);
  // The uninstaller needs these GCC runtime DLLs beside it to load from a folder other than the
  // test programs'.
  for (const wchar_t* dll : {L"libstdc++-6.dll", L"libgcc_s_seh-1.dll", L"libwinpthread-1.dll"})
    CopyFileW((bin + dll).c_str(), (dir + dll).c_str(), FALSE);
  // The install record lists the client and the uninstaller; res\skin.dat below is a file the
  // record does not list.
  writeAll(dir + L"install.lst", recordText("?folder=created\r\nTandrel.exe\r\nuninstall.exe\r\n"));
  ensureDirectory(dir + L"res");
  writeAll(dir + L"res\\skin.dat", "skin");
  return dir;
}

// setPath adds a backslash only when one is missing, so both spellings give the same path.
TEST(UninstallCore, SetPathEndsWithOneBackslash) {
  struct { const wchar_t* in; const wchar_t* out; } cases[] = {
      {L"C:\\Program Files\\ZAVire\\Tandrel", L"C:\\Program Files\\ZAVire\\Tandrel\\"},
      {L"C:\\Program Files\\ZAVire\\Tandrel\\", L"C:\\Program Files\\ZAVire\\Tandrel\\"},
  };
  // A core with no window side; these cases call only its path methods.
  WQUninstallCore core(nullptr);
  for (auto& c : cases) {
    core.setPath(c.in);
    EXPECT_EQ(core.path(), c.out);
  }
}

// Trailing backslashes are dropped before quoting, two as well as one, and the silent flag picks
// -silencedelete over -delete.
TEST(UninstallCore, CopyArgumentsQuoteTheFolderWithoutItsBackslash) {
  std::wstring args;
  ASSERT_TRUE(copyArguments(L"C:\\Program Files (x86)\\My Apps\\Tandrel\\", false, &args));
  EXPECT_EQ(args, L"-delete -path \"C:\\Program Files (x86)\\My Apps\\Tandrel\"");
  ASSERT_TRUE(copyArguments(L"D:\\x\\\\", true, &args));
  EXPECT_EQ(args, L"-silencedelete -path \"D:\\x\"");
  // Refused: a quote, which would close the quoted path and let the rest read as options such as
  // -silence; a line end; a bare backslash that leaves nothing once trimmed; and an empty path.
  for (const wchar_t* bad : {L"C:\\a\" -silence \"\\", L"C:\\a\r\n\\", L"\\", L""})
    EXPECT_FALSE(copyArguments(bad, false, &args)) << utf8(bad);
}

// The rule name is the install folder plus the client's file name, in quotes.
TEST(UninstallCore, FirewallArgumentsRefuseAPathThatCouldLeaveItsQuotes) {
  std::wstring args;
  ASSERT_TRUE(firewallDeleteArguments(L"C:\\x y\\", &args));
  EXPECT_EQ(args, L"advfirewall firewall del rule name=\"C:\\x y\\Tandrel.exe\"");
  // Refused: a quote or line feed that would end the name, a percent sign, and an empty folder.
  for (const wchar_t* bad : {L"C:\\a\" name=\"b\\", L"C:\\a\nb\\", L"C:\\%TEMP%\\", L""})
    EXPECT_FALSE(firewallDeleteArguments(bad, &args)) << utf8(bad);
}

// The recorder stands in for the copy, so what it writes shows the command line and program path
// prepareUninstall used.
TEST(UninstallCore, PrepareStartsTheCopyInANewGuidFolderAndEmptiesTheEarlierOnes) {
  std::wstring install = scratchFolder(L"prepare install");
  WQUninstallCore core(nullptr);
  core.setPath(install);
  core.setProgramPath(ownProgramFolder() + L"uninstall_copy_recorder.exe");
  std::wstring first, second;
  ASSERT_EQ(core.prepareUninstall(&first), UR_Started);
  // started.txt lies beside the copy: keep the copy's path up to and including its last backslash.
  const std::wstring firstRecord = first.substr(0, first.rfind(L'\\') + 1) + L"started.txt";
  ASSERT_TRUE(waitForRecord(firstRecord));
  const std::wstring record = asWide(readAll(firstRecord));
  // install ends in a backslash from scratchFolder; the argument carries it without one, followed
  // by a line feed and the copy's own path.
  EXPECT_EQ(record, L"\"" + first + L"\" -delete -path \"" +
                        install.substr(0, install.size() - 1) + L"\"\n" + first);
  ASSERT_TRUE(waitProgramEnded(first, 30000));  // an ended copy's folder can go

  // The silent flag switches the copy's first option to -silencedelete.
  core.setSilent(true);
  ASSERT_EQ(core.prepareUninstall(&second), UR_Started);
  const std::wstring secondRecord = second.substr(0, second.rfind(L'\\') + 1) + L"started.txt";
  ASSERT_TRUE(waitForRecord(secondRecord));
  EXPECT_NE(asWide(readAll(secondRecord)).find(L"-silencedelete -path"), std::wstring::npos);
  // Only the new folder remains: the first copy's folder and any left by earlier runs were
  // emptied. Its name has 38 characters, a GUID in braces: 32 hex digits, 4 hyphens and 2 braces.
  std::vector<std::wstring> folders = copyFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(copiesFolder() + folders[0] + L"\\uninstall.exe", second);
  EXPECT_EQ(folders[0].size(), 38u);
  EXPECT_EQ(folders[0].front(), L'{');
  EXPECT_FALSE(fileExists(first));
}

// Until the copy has started, its folder and every file in it (the program and the modules
// copied beside it) are held: nobody can delete, rename or write them. The folder has the
// descriptor that keeps the user out. Once started, they are let go.
TEST(UninstallCore, TheCopysFolderAndItsFilesStayHeldUntilTheCopyHasStarted) {
  // setDataBase puts the data folder at this scratch folder, so the copy and its folder are made
  // under it.
  const std::wstring data = scratchFolder(L"prepare held copy");
  WQUninstallCore core(nullptr);
  core.setPath(scratchFolder(L"prepare held install"));
  core.setProgramPath(ownProgramFolder() + L"uninstall_copy_recorder.exe");
  core.setDataBase(data);
  std::vector<std::wstring> names;
  std::wstring folder;
  // The starter is called with the copy's path in place of starting it, while the folder and files
  // are still held, so each check inside sees them held.
  core.setCopyStarter([&](const std::wstring& copy, const std::wstring&) {
    folder = copy.substr(0, copy.rfind(L'\\') + 1);
    // A protected DACL giving full file access to BA and SY and the mask shown to WD, each
    // inherited by files and subfolders.
    expectFolderDacl(folder, L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)");
    const std::wstring trimmed = folder.substr(0, folder.size() - 1);
    // Opening it to be deleted, which any folder not held would allow whatever it holds.
    HANDLE del = CreateFileW(trimmed.c_str(), DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A sharing violation shows the refusal comes from the folder being held open.
    EXPECT_EQ(del, INVALID_HANDLE_VALUE) << "the copy's folder can be deleted";
    if (del != INVALID_HANDLE_VALUE) CloseHandle(del);
    else EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileW(trimmed.c_str(), (trimmed + L"_moved").c_str()));
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &fd);
    EXPECT_NE(find, INVALID_HANDLE_VALUE);
    // With no listing there are no files to check; false goes back to the core from the starter.
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      names.push_back(name);
      const std::wstring path = folder + name;
      // While held, each file must refuse deletion, renaming and opening for write.
      EXPECT_FALSE(DeleteFileW(path.c_str())) << utf8(name);
      EXPECT_FALSE(MoveFileW(path.c_str(), (path + L".moved").c_str())) << utf8(name);
      HANDLE w = CreateFileW(path.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
      EXPECT_EQ(w, INVALID_HANDLE_VALUE) << utf8(name) << " can be written";
      if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return true;
  });
  // By now the starter has run and collected the names of what was copied.
  ASSERT_EQ(core.prepareUninstall(), UR_Started);
  // The program and the runtime modules this test program loaded from its own folder.
  EXPECT_NE(std::find(names.begin(), names.end(), L"uninstall.exe"), names.end());
  EXPECT_GE(names.size(), 2u) << "no module was copied beside the program";
  // After prepareUninstall returns every file must delete, showing the handles were let go; this
  // also clears the folder's files.
  for (const std::wstring& name : names)
    EXPECT_TRUE(DeleteFileW((folder + name).c_str())) << utf8(name) << " still held";
}

// The fixture made C:\uninstall_links\data_self\, data_above\ and data_link\ stand for the
// user's %APPDATA%: in the first the copies' folder (ZAVire\Tandrel\setup\uninstall) is a link,
// in the second Tandrel above it is, in the third the data folder itself is. Nothing is emptied
// or written through them, and no copy runs.
TEST(UninstallCore, PrepareNeitherEmptiesNorCopiesThroughALinkInTheDataFolder) {
  // Each case first checks its planted link, then expects UR_LinkInDataFolder, the victim's
  // keep.txt unchanged and no '{'-named folder in the victim, as copy folders are GUIDs in braces.
  const std::wstring links = L"C:\\uninstall_links\\";
  struct { const wchar_t* base; const wchar_t* planted; const wchar_t* victim; } cases[] = {
      {L"data_self\\", L"data_self\\ZAVire\\Tandrel\\setup\\uninstall", L"victim_copies\\"},
      {L"data_above\\", L"data_above\\ZAVire\\Tandrel", L"victim_data\\setup\\uninstall\\"},
      {L"data_link\\", L"data_link", L"victim_roaming\\ZAVire\\Tandrel\\setup\\uninstall\\"},
  };
  std::wstring install = scratchFolder(L"prepare through link");
  for (auto& c : cases) {
    const std::wstring base = links + c.base;
    ASSERT_TRUE(isLinkAttributes(GetFileAttributesW((links + c.planted).c_str())))
        << "prefix fixture missing: " << utf8(links + c.planted);
    // A fresh core per case, so nothing carries over from the case before.
    WQUninstallCore core(nullptr);
    core.setPath(install);
    core.setProgramPath(ownProgramFolder() + L"uninstall_copy_recorder.exe");
    core.setDataBase(base);
    std::wstring copy;
    EXPECT_EQ(core.prepareUninstall(&copy), UR_LinkInDataFolder) << utf8(c.base);
    const std::wstring victim = links + c.victim;
    EXPECT_EQ(readAll(victim + L"old\\keep.txt"), "keep\n") << utf8(c.base);
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((victim + L"{*").c_str(), &fd);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "a copy's folder went through " << utf8(c.base);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }
}

// _deleteRegedit always takes the Run value and the uninstall key; the product key goes only when
// it has no subkey, and its parent key stays either way.
TEST(UninstallCore, RegistryRemovalKeepsAProductKeyThatHasASubKey) {
  const std::wstring install = L"C:\\Program Files\\ZAVire\\Tandrel\\";
  for (bool withSubKey : {false, true}) {
    registerProduct(install);
    if (withSubKey) {
      HKEY sub = nullptr;
      ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\ZAVire\\Tandrel\\Skins", &sub),
                ERROR_SUCCESS);
      RegCloseKey(sub);
    }
    WQUninstallCore core(nullptr);
    core.setPath(install);
    core._deleteRegedit();
    EXPECT_FALSE(runValueExists()) << withSubKey;
    EXPECT_FALSE(keyExists(kUninstallKey)) << withSubKey;
    EXPECT_EQ(keyExists(kProductKey), withSubKey);
    EXPECT_TRUE(keyExists(L"Software\\ZAVire"));
    // The subkey goes first, since RegDeleteKeyW does not delete a key that still has subkeys; the
    // next pass then starts with neither.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZAVire\\Tandrel\\Skins");
    RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
  }
}

// _deleteShortcut takes all four links; the group folder goes only when that leaves it empty, so
// someone else's file there keeps it.
TEST(UninstallCore, ShortcutRemovalTakesTheFourLinksAndAnEmptiedMenuFolderOnly) {
  std::wstring install = scratchFolder(L"links_install");
  const std::wstring group = special(CSIDL_PROGRAMS) + L"\\岚铃助手";
  for (bool foreignFile : {false, true}) {
    createShortcuts(install);
    for (const std::wstring& link : productLinks()) ASSERT_TRUE(fileExists(link));
    if (foreignFile) {
      ASSERT_TRUE(writeAll(group + L"\\readme.txt", "x"));
    }
    WQUninstallCore core(nullptr);
    core.setPath(install);
    core._deleteShortcut();
    for (const std::wstring& link : productLinks()) EXPECT_FALSE(fileExists(link));
    EXPECT_EQ(fileExists(group), foreignFile);
    // Clears the foreign file and the folder so the next pass starts without them.
    DeleteFileW((group + L"\\readme.txt").c_str());
    RemoveDirectoryW(group.c_str());
  }
}

TEST(UninstallCore, FirewallRemovalRunsSystemNetshWithOneQuotedDeleteLine) {
  // The override sends the core's run of the system netsh to the recorder, whose record then holds
  // one line per run.
  useNetshRecorder();
  const std::wstring install = L"C:\\Program Files (x86)\\My Apps\\Tandrel\\";
  WQUninstallCore core(nullptr);
  core.setPath(install);
  core._deleteFirewallRule();
  // An exact match shows a single run with the quoted arguments and the install path intact.
  EXPECT_EQ(readAll(L"C:\\netsh_record.txt"), expectedNetshLine(install));
}

// -silence runs the first stage, which exits 0 once the copy is started; the copy, logged as run
// model 3, deletes the folder and ends the running client but keeps the registrations, links and
// firewall rule.
TEST(UninstallProgram, SilentRemovalDeletesTheFolderEndsTheClientAndKeepsTheRegistrations) {
  useNetshRecorder();
  const std::wstring install = installedFolder(L"e2e silent");
  // Started from the install folder so the removal has a running client to end.
  HANDLE client = startClient(install);
  ASSERT_NE(client, nullptr);
  registerProduct(install);
  createShortcuts(install);
  // The runtime DLLs beside the test programs; the copy must carry its own.
  ASSERT_EQ(runAndWait(install + L"uninstall.exe", L"-silence", 60000), 0u);

  // The copy runs on after the first stage ends: wait for the folder to go.
  for (int i = 0; i < 300 && fileExists(install); i++) Sleep(100);
  // The loop before this allows up to 30 s, 300 checks 100 ms apart.
  EXPECT_FALSE(fileExists(install));
  EXPECT_EQ(WaitForSingleObject(client, 60000), WAIT_OBJECT_0);
  CloseHandle(client);
  EXPECT_TRUE(keyExists(kUninstallKey));
  EXPECT_TRUE(keyExists(kProductKey));
  EXPECT_TRUE(runValueExists());
  for (const std::wstring& link : productLinks()) EXPECT_TRUE(fileExists(link));
  EXPECT_EQ(readAll(L"C:\\netsh_record.txt"), "<missing>");  // no rule was deleted
  // Exactly one copy folder is left, the one the copy ran from, with its program still in it.
  std::vector<std::wstring> folders = copyFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fileExists(copiesFolder() + folders[0] + L"\\uninstall.exe"));
  // The copy's log under the real data path records the model it ran in.
  const std::wstring log = asWide(readAll(productDataPath() + L"setup\\unistV2.log"));
  EXPECT_NE(log.find(L"run model is 3."), std::wstring::npos);
}

// Without an install record the first stage exits 0 yet starts no copy and deletes nothing; a user
// file beside it survives.
TEST(UninstallProgram, SilentRunFromAFolderWithoutTheProductChangesNothing) {
  std::wstring dir = scratchFolder(L"downloads");
  const std::wstring bin = ownProgramFolder();
  CopyFileW((bin + L"uninstall.exe").c_str(), (dir + L"uninstall.exe").c_str(), FALSE);
  for (const wchar_t* dll : {L"libstdc++-6.dll", L"libgcc_s_seh-1.dll", L"libwinpthread-1.dll"})
    CopyFileW((bin + dll).c_str(), (dir + dll).c_str(), FALSE);
  ASSERT_TRUE(writeAll(dir + L"holiday.jpg", "mine"));
  const std::vector<std::wstring> before = copyFolders();
  ASSERT_EQ(runAndWait(dir + L"uninstall.exe", L"-silence", 60000), 0u);
  // Gives a copy, had one been started, time to act before the checks.
  Sleep(500);
  EXPECT_TRUE(fileExists(dir + L"holiday.jpg"));
  // No copy folder was added or removed.
  EXPECT_EQ(copyFolders(), before);

  // The second stage pointed at it directly refuses it as well.
  std::wstring folder = dir.substr(0, dir.size() - 1);
  // The folder passed without its trailing backslash, as the first stage would; the second stage
  // also exits 0 when it refuses.
  ASSERT_EQ(runAndWait(dir + L"uninstall.exe", L"-silencedelete -path \"" + folder + L"\"",
                       60000), 0u);
  EXPECT_TRUE(fileExists(dir + L"holiday.jpg"));
}

}  // namespace

namespace {

// Records what the controller asks of the window side.
class RecordingUI : public IUninstallUI {
public:
  // Manual-reset events stay set once signalled, so a wait that begins after the finish or a
  // refusal still returns at once.
  RecordingUI()
      : finished_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        refused_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~RecordingUI() override {
    CloseHandle(finished_);
    CloseHandle(refused_);
  }
  // The controller hands itself over here when built; the windowed test checks the pointer.
  void setListener(IUninstallControl* c) override { control = c; }
  void showPrompt() override { ++prompts; }
  void showMainWindow() override { ++mainWindows; }
  void showClientRunning() override { ++clientRunning; }
  void closePrompt() override { ++promptsClosed; }
  // Each refusal is kept in order and signalled, so a test can wait for one reported after the
  // call that caused it returns.
  void showRefusal(int reason) override {
    refusals.push_back(reason);
    SetEvent(refused_);
  }
  bool waitRefused(DWORD ms) { return WaitForSingleObject(refused_, ms) == WAIT_OBJECT_0; }
  // Keeps each progress step's name and count; the position argument is not kept.
  void onProgress(const std::wstring& name, int, int count) override {
    names.push_back(name);
    counts.push_back(count);
  }
  void onCleanFinish(bool complete) override {
    // The registrations are gone by the time the window hears of the end.
    keyGoneAtFinish = !keyExists(kUninstallKey);
    completeAtFinish = complete;
    SetEvent(finished_);
  }
  bool waitFinish(DWORD ms) { return WaitForSingleObject(finished_, ms) == WAIT_OBJECT_0; }

  // Counters and records the tests read after the controller is destroyed.
  IUninstallControl* control = nullptr;
  int prompts = 0, mainWindows = 0, clientRunning = 0, promptsClosed = 0;
  std::vector<std::wstring> names;
  std::vector<int> counts;
  std::vector<int> refusals;
  bool keyGoneAtFinish = false;
  bool completeAtFinish = false;

private:
  HANDLE finished_;
  HANDLE refused_;
};

// Model 2 opens the main window without a prompt, reports each step, and removes the registrations
// before telling the window of the end; the folder and Run value go and netsh deletes the rule
// once.
TEST(UninstallControl, WindowedDeleteShowsProgressThenRemovesRegistrationsBeforeTheFinish) {
  useNetshRecorder();
  std::wstring install = installedFolder(L"windowed delete");
  // A client file in the folder, named in the install record, for the removal to delete.
  writeAll(install + L"Tandrel.exe", "MZ");
  registerProduct(install);
  RecordingUI ui;
  {
    // Destroyed at the block's end, before the checks, so its work has stopped by then.
    WQUninstallControl control(&ui);
    EXPECT_EQ(ui.control, &control);
    ASSERT_TRUE(control.uninstall(L"u.exe -delete -path \"" +
                                  install.substr(0, install.size() - 1) + L"\""));
    EXPECT_EQ(control.runModel(), 2);
    ASSERT_TRUE(ui.waitFinish(30000));
  }
  EXPECT_EQ(ui.mainWindows, 1);
  EXPECT_EQ(ui.prompts, 0);
  ASSERT_FALSE(ui.names.empty());
  EXPECT_EQ(ui.names[0], install + L"UnInstall.exe");
  // The folder holds seven files: the uninstaller, the three runtime DLLs, install.lst,
  // res\skin.dat and the client file written above.
  EXPECT_EQ(ui.names.size(), 8u);  // the uninstaller step and 7 files
  for (int c : ui.counts) EXPECT_EQ(c, 200);
  EXPECT_TRUE(ui.keyGoneAtFinish);
  EXPECT_TRUE(ui.completeAtFinish);
  EXPECT_FALSE(runValueExists());
  EXPECT_FALSE(fileExists(install));
  EXPECT_EQ(readAll(L"C:\\netsh_record.txt"), expectedNetshLine(install));
}

// The real window side ends the message loop once the prompt closes, and the controller is taken
// down right after: what exists when the prompt closes is all the first stage gets to do.
class ClosingUI : public RecordingUI {
public:
  ClosingUI() : closed_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~ClosingUI() override { CloseHandle(closed_); }
  // Listing the copies here shows whether the copy existed at the close, not after it.
  void closePrompt() override {
    RecordingUI::closePrompt();
    foldersAtClose = copyFolders();
    SetEvent(closed_);
  }
  bool waitClosed(DWORD ms) { return WaitForSingleObject(closed_, ms) == WAIT_OBJECT_0; }

  std::vector<std::wstring> foldersAtClose;

private:
  HANDLE closed_;
};

// With no client running from the folder the check passes, the prompt closes once with no client
// notice, and exactly one new copy folder exists at that moment.
TEST(UninstallControl, APassingCheckStartsTheCopyBeforeThePromptCloses) {
  const std::wstring install = scratchFolder(L"confirmed install");
  ClosingUI ui;
  const std::vector<std::wstring> before = copyFolders();
  {
    WQUninstallControl control(&ui);
    control.core().setPath(install);
    control.core().setProgramPath(ownProgramFolder() + L"uninstall_copy_recorder.exe");
    control.onConfirm();  // no client runs from the folder: the check passes
    // The controller's destructor at the block's end runs only after the close has been seen.
    ASSERT_TRUE(ui.waitClosed(60000));
  }
  EXPECT_EQ(ui.promptsClosed, 1);
  EXPECT_EQ(ui.clientRunning, 0);
  // New folders are those in the close-time listing but not in the earlier one, so folders left by
  // other tests are ignored.
  std::vector<std::wstring> started;
  for (const std::wstring& f : ui.foldersAtClose)
    if (std::find(before.begin(), before.end(), f) == before.end()) started.push_back(f);
  ASSERT_EQ(started.size(), 1u) << "no new copy when the prompt closed";
  const std::wstring folder = copiesFolder() + started[0] + L"\\";
  ASSERT_TRUE(waitForRecord(folder + L"started.txt"));
  ASSERT_TRUE(waitProgramEnded(folder + L"uninstall.exe", 30000));  // an ended copy's folder can go
}

// The fixture's data_self\ stands for %APPDATA% with its copies' folder a link: the check passes,
// the copy is refused, and the prompt must stay to say why instead of closing as if the removal
// had begun.
TEST(UninstallControl, ARefusedCopyKeepsThePromptAndTellsItWhyInsteadOfClosingIt) {
  // The planted link is checked first so a missing fixture fails plainly rather than as a wrong
  // refusal.
  const std::wstring links = L"C:\\uninstall_links\\";
  ASSERT_TRUE(isLinkAttributes(
      GetFileAttributesW((links + L"data_self\\ZAVire\\Tandrel\\setup\\uninstall").c_str())))
      << "prefix fixture missing";
  const std::wstring install = scratchFolder(L"refused install");
  RecordingUI ui;
  {
    WQUninstallControl control(&ui);
    control.core().setPath(install);
    control.core().setProgramPath(ownProgramFolder() + L"uninstall_copy_recorder.exe");
    control.core().setDataBase(links + L"data_self\\");
    control.onConfirm();  // no client runs from the folder: the check passes
    ASSERT_TRUE(ui.waitRefused(60000));
  }
  // Exactly one refusal, with the link reason, and the prompt left open.
  EXPECT_EQ(ui.refusals, std::vector<int>{UR_LinkInDataFolder});
  EXPECT_EQ(ui.promptsClosed, 0);
  // Nothing was written into or emptied from the link's target.
  EXPECT_EQ(readAll(links + L"victim_copies\\old\\keep.txt"), "keep\n");
}

// The second stage is handed its folder by the first; by the time it runs the folder may hold no
// product, or a link may have been planted on its way (the fixture's record_self is a link to an
// install). Both delete models refuse before any progress window and delete nothing; the
// windowed one says why and keeps the loop running for that, the silent one only logs it.
TEST(UninstallControl, DeleteModelsRefuseBeforeAnyProgressWindowAndTheWindowedOneSaysWhy) {
  // A folder holding only a user file and no install record.
  const std::wstring notProduct = scratchFolder(L"not product");
  ASSERT_TRUE(writeAll(notProduct + L"notes.txt", "mine"));
  const std::wstring links = L"C:\\uninstall_links\\";
  ASSERT_TRUE(isLinkAttributes(GetFileAttributesW((links + L"record_self").c_str())))
      << "prefix fixture missing";
  struct {
    std::wstring folder;
    std::wstring kept;
    int reason;
  } folders[] = {
      {notProduct, notProduct + L"notes.txt", UR_NotProductFolder},
      {links + L"record_self", links + L"victim_record_self\\Tandrel.exe",
       UR_LinkToInstallFolder},
  };
  // Each folder is tried with both models; a fresh window side and controller per run keep the
  // counts apart.
  for (const auto& f : folders) {
    for (bool windowed : {true, false}) {
      RecordingUI ui;
      {
        WQUninstallControl control(&ui);
        // uninstall returns true for the windowed model, which keeps the loop running to show the
        // refusal, and false for the silent one.
        EXPECT_EQ(control.uninstall(std::wstring(L"u.exe ") +
                                    (windowed ? L"-delete" : L"-silencedelete") + L" -path \"" +
                                    f.folder + L"\""),
                  windowed)
            << utf8(f.folder);
      }
      // Only the windowed model shows the refusal reason.
      EXPECT_EQ(ui.refusals, windowed ? std::vector<int>{f.reason} : std::vector<int>{})
          << utf8(f.folder) << " windowed " << windowed;
      EXPECT_EQ(ui.mainWindows, 0);
      EXPECT_EQ(ui.prompts, 0);
      EXPECT_TRUE(ui.names.empty());
      // The user file, or the file in the link's target, must still exist.
      EXPECT_TRUE(fileExists(f.kept)) << utf8(f.kept);
    }
  }
}

}  // namespace
