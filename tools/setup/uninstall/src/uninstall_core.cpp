#include "setup/uninstall_core.h"

#include <objbase.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <cstring>
#include <vector>

#include "setup/firewall_rules.h"
#include "setup/link_safe_files.h"
#include "setup/product_registry.h"
#include "setup/run_process.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"
#include "setup/shortcuts.h"

namespace {

// Administrators and SYSTEM may change the copy's folder, everyone else may only read and run:
// the copy runs elevated from below the user's own data folder.
const wchar_t kCopyFolderSddl[] =
    L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;WD)";

bool createCopyFolder(const std::wstring& folder) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kCopyFolderSddl, SDDL_REVISION_1,
                                                            &sd, nullptr))
    return false;
  SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
  bool ok = CreateDirectoryW(folder.c_str(), &sa) != FALSE;
  LocalFree(sd);
  return ok;
}

std::wstring runningProgram() {
  wchar_t exe[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return (n == 0 || n >= MAX_PATH) ? std::wstring() : std::wstring(exe);
}

// The DLLs this process loaded from the program's own folder (the compiler's runtime): the copy
// runs from a folder of its own and would not start without them.
void copyOwnFolderModules(const std::wstring& program, const std::wstring& target) {
  const size_t slash = program.rfind(L'\\');
  if (slash == std::wstring::npos) return;
  const std::wstring folder = program.substr(0, slash + 1);
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  if (snap == INVALID_HANDLE_VALUE) return;
  MODULEENTRY32W me = {};
  me.dwSize = sizeof me;
  for (BOOL more = Module32FirstW(snap, &me); more; more = Module32NextW(snap, &me)) {
    std::wstring path = me.szExePath;
    size_t s = path.rfind(L'\\');
    if (s == std::wstring::npos || compareNoCase(path.substr(0, s + 1), folder) != 0) continue;
    std::wstring name = path.substr(s + 1);
    if (name.size() < 4 || compareNoCase(name.substr(name.size() - 4), L".dll") != 0) continue;
    if (!CopyFileW(path.c_str(), (target + L"\\" + name).c_str(), FALSE))
      printLog(L"WQUninstallCore::prepareUninstall, copy %ls fail, last error is %d",
               name.c_str(), static_cast<int>(GetLastError()));
  }
  CloseHandle(snap);
}

// True when the open copy holds exactly the bytes of the program file.
bool sameContent(const std::wstring& program, HANDLE copy) {
  HANDLE original = CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  if (original == INVALID_HANDLE_VALUE) return false;
  SetFilePointer(copy, 0, nullptr, FILE_BEGIN);
  bool same = true;
  std::vector<char> a(65536), b(65536);
  for (;;) {
    DWORD na = 0, nb = 0;
    if (!ReadFile(original, a.data(), 65536, &na, nullptr) ||
        !ReadFile(copy, b.data(), 65536, &nb, nullptr) || na != nb ||
        memcmp(a.data(), b.data(), na) != 0) {
      same = false;
      break;
    }
    if (na == 0) break;
  }
  CloseHandle(original);
  return same;
}

}  // namespace

bool copyArguments(const std::wstring& installPath, bool silent, std::wstring* arguments) {
  std::wstring folder = installPath;
  // A trailing backslash would escape the closing quote for the copy's argument parsing.
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  if (folder.empty() || folder.find_first_of(L"\"\r\n") != std::wstring::npos) return false;
  *arguments = std::wstring(silent ? L"-silencedelete" : L"-delete") + L" -path \"" + folder +
               L"\"";
  return true;
}

WQUninstallCore::WQUninstallCore(IUninstallListener* listener)
    : cleaner_(new WQFileCleaner), check_(new WQUninstallCheck) {
  check_->setListener(listener);
  cleaner_->setListener(listener);
}

WQUninstallCore::~WQUninstallCore() {
  check_->stop();
  check_.reset();
  cleaner_->stop();
  cleaner_.reset();
}

void WQUninstallCore::setPath(const std::wstring& path) {
  printLog(L"WQUninstallCore::setPath, path is %ls", path.c_str());
  path_ = withBackslash(path);
}

void WQUninstallCore::setSilent(bool on) {
  silent_ = on;
  if (on) {
    check_->setListener(nullptr);
    cleaner_->setListener(nullptr);
  }
}

void WQUninstallCore::startCheck(bool async) {
  check_->setPath(path_);
  check_->runWorker(async);
}

void WQUninstallCore::startClean(bool async) {
  cleaner_->setPath(path_);
  cleaner_->runWorker(async);
}

int WQUninstallCore::prepareUninstall(std::wstring* copyPath) {
  const std::wstring program = program_.empty() ? runningProgram() : program_;
  // Refused before anything is emptied or copied: a refusal changes nothing.
  std::wstring arguments;
  if (!copyArguments(path_, silent_, &arguments)) {
    printLog(L"WQUninstallCore::prepareUninstall, refused install path %ls", path_.c_str());
    return UR_BadInstallPath;
  }
  printLog(L"para is %ls", arguments.c_str());
  GUID guid = {};
  wchar_t guidText[64] = {};
  if (FAILED(CoCreateGuid(&guid)) || !StringFromGUID2(guid, guidText, 64)) {
    printLog(L"WQUninstallCore::prepareUninstall, no GUID for the copy's folder.");
    return UR_NoCopyName;
  }
  const std::wstring trusted = dataBase_.empty() ? userDataBase() : dataBase_;
  const std::wstring base = productDataFolder(trusted) + L"setup\\uninstall";
  // The copy that runs elevated goes below the user's own data folder: never through a link
  // planted there. Earlier copies go; links inside are removed, never followed.
  if (!mayChangeBelow(trusted, base, L"WQUninstallCore::prepareUninstall, the copy"))
    return UR_LinkInDataFolder;
  emptyDirectory(base);
  ensureDirectory(base);
  // Asked again: a link may have been planted between the clean-up and the folder's creation.
  if (!mayChangeBelow(trusted, base, L"WQUninstallCore::prepareUninstall, the copy"))
    return UR_LinkInDataFolder;
  const std::wstring target = base + L"\\" + guidText;
  if (!createCopyFolder(target))
    printLog(L"WQUninstallCore::prepareUninstall, create folder %ls fail, last error is %d",
             target.c_str(), static_cast<int>(GetLastError()));
  const std::wstring copy = target + L"\\uninstall.exe";
  if (copyPath) *copyPath = copy;
  if (!CopyFileW(program.c_str(), copy.c_str(), FALSE))
    printLog(L"WQUninstallCore::prepareUninstall, copy file fail dest file is %ls, last error "
             L"is %d", copy.c_str(), static_cast<int>(GetLastError()));
  copyOwnFolderModules(program, target);
  // Held open without write or delete sharing until the copy runs, so that it cannot be
  // swapped for another program, nor its folder renamed, in between; and checked against the
  // program it was copied from, since it will run with the same rights.
  HANDLE pin = CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
  if (pin == INVALID_HANDLE_VALUE || !sameContent(program, pin)) {
    printLog(L"WQUninstallCore::prepareUninstall, the copy %ls is not the program, not started.",
             copy.c_str());
    if (pin != INVALID_HANDLE_VALUE) CloseHandle(pin);
    return UR_CopyNotProgram;
  }
  const bool started = runProcess(copy, arguments, std::wstring(), 0, false);
  CloseHandle(pin);
  return started ? UR_Started : UR_CopyNotStarted;
}

void WQUninstallCore::_deleteRegedit() { deleteProductRegistry(); }

void WQUninstallCore::_deleteShortcut() { deleteShortcuts(); }

void WQUninstallCore::_deleteFirewallRule() { deleteFirewallRules(path_); }
