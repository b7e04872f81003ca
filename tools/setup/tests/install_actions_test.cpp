#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "setup/client_process.h"
#include "setup/firewall_rules.h"
#include "setup/install_path.h"
#include "setup/pinned_links.h"
#include "setup/product_registry.h"
#include "setup/shortcuts.h"
#include "setup/winsock_category.h"
#include "setup/setup_core.h"
#include "test_util.h"

namespace {

// On failure this returns an empty string, so the link paths built from it become relative and
// readLink reports ok as false.
std::wstring special(int csidl) {
  wchar_t p[MAX_PATH] = {};
  return SHGetSpecialFolderPathW(nullptr, p, csidl, FALSE) ? std::wstring(p) : std::wstring();
}

struct LinkInfo {
  std::wstring target, workDir;
  bool ok = false;
};

// Each call pairs CoInitialize with CoUninitialize, so callers need no COM setup of their own. ok
// is set only when creating the link object, querying for IPersistFile and loading the file all
// succeed; otherwise target and workDir stay empty.
LinkInfo readLink(const std::wstring& file) {
  LinkInfo info;
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  IPersistFile* pf = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf))) &&
      SUCCEEDED(pf->Load(file.c_str(), STGM_READ))) {
    wchar_t t[MAX_PATH] = {}, w[MAX_PATH] = {};
    link->GetPath(t, MAX_PATH, nullptr, SLGP_UNCPRIORITY);
    link->GetWorkingDirectory(w, MAX_PATH);
    info.target = t;
    info.workDir = w;
    info.ok = true;
  }
  // A step that failed leaves its pointer null, so only interfaces that were actually obtained get
  // released.
  if (pf) pf->Release();
  if (link) link->Release();
  CoUninitialize();
  return info;
}

// Reads only under HKEY_CURRENT_USER and returns false when the key is missing, the query fails or
// the type isn't REG_SZ; in those cases value and bytes are left untouched.
bool readRegText(const wchar_t* key, const wchar_t* name, std::wstring* value, DWORD* bytes) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  wchar_t buf[1024] = {};
  // One wchar_t of the zeroed buffer is held back, so the text is always terminated: the buffer is
  // 2048 bytes, the query may fill at most 2046, and the last character stays zero.
  DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
  LONG rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  // The stored byte count: asked without a buffer, so that no terminator is added to it.
  DWORD stored = 0;
  RegQueryValueExW(k, name, nullptr, nullptr, nullptr, &stored);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  *value = buf;
  *bytes = stored;
  return true;
}

// The tests join file names straight onto the result, so the folder is expected to end in a
// backslash.
std::wstring makeInstallDir(const std::wstring& name) {
  std::wstring dir = scratchFolder(name);
  return dir;
}

// A trailing backslash is added where it is missing, and a bare drive gets Tandrel added:
// L"D:\\\\\\\\", which is D: followed by four backslashes, settles to D:\Tandrel\.
TEST(SettleInstallPath, Table) {
  struct { const wchar_t* in; const wchar_t* out; } cases[] = {
      {L"C:\\x", L"C:\\x\\"},
      {L"C:\\x\\", L"C:\\x\\"},
      {L"D:\\\\\\\\", L"D:\\Tandrel\\"},
      {L"D:", L"D:\\Tandrel\\"},
      {L"D:\\", L"D:\\Tandrel\\"},
      {L"C:\\Program Files\\ZAVire\\Tandrel", L"C:\\Program Files\\ZAVire\\Tandrel\\"},
  };
  for (auto& c : cases) EXPECT_EQ(settleInstallPath(c.in), c.out) << c.in;
}

// The values land in the real per-user keys. The uninstall command is quoted so that a path with
// blanks, such as Program Files, stays a single program path.
TEST(ProductRegistry, ValuesHoldTheTextsAndTheUninstallStringIsQuoted) {
  const std::wstring install = L"C:\\Program Files\\ZAVire\\Tandrel\\";
  ASSERT_TRUE(writeProductRegistry(install));
  struct { const wchar_t* key; const wchar_t* name; std::wstring data; } cases[] = {
      {kProductKey, L"InstallDir", install},
      {kProductKey, L"RootDir", install},
      {kUninstallKey, L"UninstallString", L"\"" + install + L"uninstall.exe\""},
      {kUninstallKey, L"DisplayName", L"岚铃助手"},
      {kUninstallKey, L"Publisher", L"岚铃科技"},
      {kUninstallKey, L"URLInfoAbout", kMakerWebAddress},
      {kUninstallKey, L"DisplayVersion", L"unknown"},
      {kUninstallKey, L"DisplayIcon", install + L"Tandrel.exe"},
  };
  for (auto& c : cases) {
    std::wstring value;
    DWORD bytes = 0;
    ASSERT_TRUE(readRegText(c.key, c.name, &value, &bytes)) << c.name;
    EXPECT_EQ(value, c.data) << c.name;
    // The text's own characters were passed; the system adds a terminator to the stored count
    // itself when the buffer has one right after the text (NT does, and Wine copies it).
    EXPECT_GE(bytes, c.data.size() * sizeof(wchar_t)) << c.name;
    // For example, "unknown" has 7 characters, so from 14 to 16 bytes are accepted.
    EXPECT_LE(bytes, (c.data.size() + 1) * sizeof(wchar_t)) << c.name;
  }
}

// The Run key is created first, so setAutoRunValue only has to set or delete the value. Once it is
// off, readRegText fails because the value is gone, not the key.
TEST(AutoRun, OnWritesTheClientPathAndOffDeletesIt) {
  HKEY run = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kRunKey, &run), ERROR_SUCCESS);
  RegCloseKey(run);
  const std::wstring install = L"D:\\Apps\\Tandrel\\";
  ASSERT_TRUE(setAutoRunValue(install, true));
  std::wstring value;
  DWORD bytes = 0;
  ASSERT_TRUE(readRegText(kRunKey, kRunValueName, &value, &bytes));
  EXPECT_EQ(value, L"D:\\Apps\\Tandrel\\Tandrel.exe");
  ASSERT_TRUE(setAutoRunValue(install, false));
  EXPECT_FALSE(readRegText(kRunKey, kRunValueName, &value, &bytes));
}

// Both files must exist before createShortcuts runs; "MZ" is enough content for that.
TEST(Shortcuts, FourLinksToTheClientAndUninstallerWithTheDataFolderAsWorkingFolder) {
  std::wstring install = makeInstallDir(L"links");
  ASSERT_TRUE(writeAll(install + L"Tandrel.exe", "MZ"));
  ASSERT_TRUE(writeAll(install + L"uninstall.exe", "MZ"));
  createShortcuts(install);
  const std::wstring group = special(CSIDL_PROGRAMS) + L"\\岚铃助手";
  struct { std::wstring link; std::wstring target; } cases[] = {
      {special(CSIDL_DESKTOPDIRECTORY) + L"\\岚铃助手.lnk", install + L"Tandrel.exe"},
      {group + L"\\岚铃助手.lnk", install + L"Tandrel.exe"},
      {group + L"\\卸载岚铃助手.lnk", install + L"uninstall.exe"},
      {special(CSIDL_STARTMENU) + L"\\岚铃助手.lnk", install + L"Tandrel.exe"},
  };
  for (auto& c : cases) {
    LinkInfo info = readLink(c.link);
    ASSERT_TRUE(info.ok) << toMultiByte(c.link.c_str(), -1, CP_UTF8);
    // Targets are compared without regard to case.
    EXPECT_EQ(compareNoCase(info.target, c.target), 0)
        << toMultiByte(info.target.c_str(), -1, CP_UTF8);
    // Every link starts in the product data folder, not in the install folder.
    EXPECT_EQ(info.workDir, productDataPath());
  }
  int count = 0;
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW((group + L"\\*.lnk").c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do ++count; while (FindNextFileW(f, &fd));
    FindClose(f);
  }
  // Exactly two links in the group means nothing beyond the client and uninstaller links was added
  // there.
  EXPECT_EQ(count, 2);
}

TEST(PinnedShortcuts, OnlyLinksToTheClientInTheInstallFolderAreRewritten) {
  std::wstring install = makeInstallDir(L"pinned_install");
  std::wstring other = makeInstallDir(L"pinned_other");
  ASSERT_TRUE(writeAll(install + L"Tandrel.exe", "MZ"));
  ASSERT_TRUE(writeAll(other + L"Tandrel.exe", "MZ"));
  ASSERT_TRUE(writeAll(install + L"notes.exe", "MZ"));
  const std::wstring taskBar =
      special(CSIDL_APPDATA) + L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";
  ASSERT_TRUE(ensureDirectory(taskBar));
  ASSERT_TRUE(createLink(install + L"Tandrel.exe", taskBar + L"\\mine.lnk", L"C:\\"));
  ASSERT_TRUE(createLink(other + L"Tandrel.exe", taskBar + L"\\elsewhere.lnk", L"C:\\"));
  ASSERT_TRUE(createLink(install + L"notes.exe", taskBar + L"\\notes.lnk", L"C:\\"));
  retargetPinnedShortcuts(install);
  EXPECT_EQ(readLink(taskBar + L"\\mine.lnk").workDir, productDataPath());
  EXPECT_EQ(readLink(taskBar + L"\\elsewhere.lnk").workDir, L"C:\\");
  EXPECT_EQ(readLink(taskBar + L"\\notes.lnk").workDir, L"C:\\");
}

TEST(FirewallRules, NetshFromSystem32GetsTwoQuotedAddRuleLines) {
  // Wine runs the recorder placed over its netsh stub only when told to prefer the native
  // file; its per-user override list is read by every new process.
  HKEY overrides = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", &overrides),
            ERROR_SUCCESS);
  // sizeof includes the terminator: 7 wide characters, so 14 bytes.
  RegSetValueExW(overrides, L"netsh.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"native"),
                 sizeof(L"native"));
  RegCloseKey(overrides);
  // Deleting the old record means the comparison sees only this run's lines.
  DeleteFileW(L"C:\\netsh_record.txt");
  const std::wstring exe = L"C:\\Program Files (x86)\\My Apps\\Tandrel\\Tandrel.exe";
  addFirewallRules(exe);
  const std::string netsh = toMultiByte(systemNetshPath().c_str(), -1, CP_UTF8);
  const std::string prog = toMultiByte(exe.c_str(), -1, CP_UTF8);
  // Two CRLF-ended lines are expected, inbound first: netsh's full path in quotes, and the program
  // path quoted as both the rule name and the program.
  const std::string expected =
      "\"" + netsh + "\" advfirewall firewall add rule name=\"" + prog + "\" program=\"" + prog +
      "\" action=allow dir=in\r\n" + "\"" + netsh + "\" advfirewall firewall add rule name=\"" +
      prog + "\" program=\"" + prog + "\" action=allow dir=out\r\n";
  EXPECT_EQ(readAll(L"C:\\netsh_record.txt"), expected);
}

TEST(FirewallRules, ProgramPathThatCouldLeaveItsQuotesIsRefused) {
  std::wstring cmd;
  // These are refused: a quote that would close the name and add arguments, a line break, a
  // percent sign and an empty path. Blanks are accepted because the path is wrapped in quotes.
  for (const wchar_t* bad : {L"C:\\a\" dir=in name=\"x\\Tandrel.exe", L"C:\\a\r\nb\\Tandrel.exe",
                             L"C:\\%TEMP%\\Tandrel.exe", L""})
    EXPECT_FALSE(firewallAddArguments(bad, L"in", &cmd));
  EXPECT_TRUE(firewallAddArguments(L"C:\\x y\\Tandrel.exe", L"out", &cmd));
  EXPECT_EQ(cmd, L"advfirewall firewall add rule name=\"C:\\x y\\Tandrel.exe\" "
                 L"program=\"C:\\x y\\Tandrel.exe\" action=allow dir=out");
}

// Ignores every callback, so WQSetupCore runs without any interface.
class NullListener : public ISetupListener {
public:
  void onCheckResult(int) override {}
  void onWQRunning() override {}
  void onProgress(int, int) override {}
  void onDecompressFail(const std::wstring&) override {}
  void onDecompressFinish(bool) override {}
};

TEST(SetupCore, RunAppStartsTheClientQuotedInTheDataFolder) {
  NullListener listener;
  WQSetupCore core(&listener);
  // The folder name contains a blank and has no trailing backslash; setInstallPath is expected to
  // add one.
  std::wstring install = makeInstallDir(L"run app") + L"with blank";
  core.setInstallPath(install);
  EXPECT_EQ(core.installPath(), install + L"\\");
  // The program at standinPath() is copied over the client, so runApp starts it and it writes its
  // record.
  ASSERT_TRUE(CopyFileW(standinPath().c_str(), core.clientPath().c_str(), FALSE));
  DeleteFileW(L"C:\\standin_record.txt");
  ASSERT_TRUE(core.runApp());
  std::string record;
  // Polls for up to 3000 times 10 ms, about 30 seconds, while readAll still reports "<missing>".
  for (int i = 0; i < 3000 && (record = readAll(L"C:\\standin_record.txt")) == "<missing>"; ++i)
    Sleep(10);
  std::wstring data = productDataPath();
  data.pop_back();  // GetCurrentDirectory has no trailing backslash
  // The record holds the current folder, then the command line, which proves the client was
  // started in the data folder with its path in quotes.
  EXPECT_EQ(record, toMultiByte(data.c_str(), -1, CP_UTF8) + "\n\"" +
                        toMultiByte(core.clientPath().c_str(), -1, CP_UTF8) + "\"");
  // Ends the started program so it doesn't keep holding the client file or its folder.
  EXPECT_TRUE(quitAllClients(core.installPath(), nullptr));
}

}  // namespace
