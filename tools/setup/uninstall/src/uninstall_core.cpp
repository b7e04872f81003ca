#include "setup/uninstall_core.h"

#include <objbase.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <cstring>
#include <vector>

#include "setup/firewall_rules.h"
#include "setup/held_way.h"
#include "setup/link_safe_files.h"
#include "setup/own_program.h"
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

// The whole of a program file to be copied; false when it cannot be read whole.
bool readProgramFile(const std::wstring& path, std::string* data) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (1 << 28);
  if (ok && size.QuadPart > 0) {
    data->resize(static_cast<size_t>(size.QuadPart));
    DWORD n = 0;
    ok = ReadFile(h, &(*data)[0], static_cast<DWORD>(data->size()), &n, nullptr) &&
         n == data->size();
  }
  CloseHandle(h);
  return ok;
}

// True when the open copy holds exactly the bytes copied from the program.
bool sameContent(const std::string& program, HANDLE copy) {
  SetFilePointer(copy, 0, nullptr, FILE_BEGIN);
  std::vector<char> buf(65536);
  for (size_t at = 0;;) {
    DWORD n = 0;
    if (!ReadFile(copy, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr)) return false;
    if (n == 0) return at == program.size();
    if (n > program.size() - at || memcmp(buf.data(), program.data() + at, n) != 0) return false;
    at += n;
  }
}

// The files of the copy's folder, each held open for reading without write or delete sharing
// until the copy has started: the copy and the modules beside it run with the uninstaller's
// rights, so none of them may be swapped or changed between the check and the start.
class HeldCopies {
 public:
  HeldCopies() = default;
  HeldCopies(const HeldCopies&) = delete;
  HeldCopies& operator=(const HeldCopies&) = delete;
  ~HeldCopies() {
    for (HANDLE h : held_) CloseHandle(h);
  }
  void hold(HANDLE h) { held_.push_back(h); }

 private:
  std::vector<HANDLE> held_;
};

enum CopyResult {
  kCopied = 0,
  kSourceUnreadable = -1,  // nothing was written
  kCopyNotHeld = -2,       // written, but not held with the source's bytes
};

// Copies the file at source into the held folder as name: read, then written through the way,
// so that nothing planted at the name or on the way receives it; then held read-only and
// checked against the bytes it was written from.
int copyInto(const HeldWay& folder, const std::wstring& source, const std::wstring& name,
             HeldCopies* copies) {
  std::string data;
  const bool read = readProgramFile(source, &data);
  HANDLE pin = INVALID_HANDLE_VALUE;
  if (read && folder.writeFile(name, data.data(), data.size())) {
    pin = folder.openForRead(name, FILE_SHARE_READ);
    if (pin != INVALID_HANDLE_VALUE && sameContent(data, pin)) {
      copies->hold(pin);
      return kCopied;
    }
  }
  printLog(L"WQUninstallCore::prepareUninstall, copy %ls to %ls%ls fail, last error is %d",
           source.c_str(), folder.folder().c_str(), name.c_str(),
           static_cast<int>(GetLastError()));
  if (pin != INVALID_HANDLE_VALUE) CloseHandle(pin);
  return read ? kCopyNotHeld : kSourceUnreadable;
}

// The DLLs this process loaded from the program's own folder (the compiler's runtime): the copy
// runs from a folder of its own and would not start without them. False when one was written
// but could not be held as copied; one that cannot be read is left out, as the copy may not
// need it.
bool copyOwnFolderModules(const std::wstring& program, const HeldWay& target,
                          HeldCopies* copies) {
  std::wstring folder, programName;
  if (!splitPath(program, &folder, &programName)) return true;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  if (snap == INVALID_HANDLE_VALUE) return true;
  MODULEENTRY32W me = {};
  me.dwSize = sizeof me;
  bool held = true;
  for (BOOL more = Module32FirstW(snap, &me); more; more = Module32NextW(snap, &me)) {
    std::wstring moduleFolder, name;
    if (!splitPath(me.szExePath, &moduleFolder, &name) ||
        compareNoCase(moduleFolder, folder) != 0)
      continue;
    if (name.size() < 4 || compareNoCase(name.substr(name.size() - 4), L".dll") != 0) continue;
    if (copyInto(target, me.szExePath, name, copies) == kCopyNotHeld) held = false;
  }
  CloseHandle(snap);
  return held;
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
  const std::wstring program = program_.empty() ? ownProgramPath() : program_;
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
  // The copy that runs elevated goes below the user's own data folder: its folders are made,
  // and earlier copies go, only through a way held from where the user's folders begin, so no
  // link planted on it is followed. Links inside are removed, never followed.
  // A link on the way is told apart from a folder that could not be made for another reason.
  auto refusal = [](const HeldWay& way) {
    return way.error() == kHeldWayLink ? UR_LinkInDataFolder : UR_CopyFolderNotMade;
  };
  HeldWay copies(userOwnedBase(base), base, true);
  if (!copies.heldFor(L"WQUninstallCore::prepareUninstall, the copy")) return refusal(copies);
  emptyHeldFolder(copies);
  // Made new with a descriptor that keeps the user out, and held by a second handle opened
  // through the one that made it: a folder someone opened or moved before that hold is refused
  // (removed where it can be, else named in the log), so the copy never goes into a folder of
  // anyone else's.
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kCopyFolderSddl, SDDL_REVISION_1,
                                                            &sd, nullptr))
    return UR_CopyFolderNotMade;
  SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
  HeldWay target(copies, guidText, HeldWay::NewFolder{&sa});
  LocalFree(sd);
  if (!target.heldFor(L"WQUninstallCore::prepareUninstall, the copy")) return refusal(target);
  const std::wstring copy = target.folder() + L"uninstall.exe";
  if (copyPath) *copyPath = copy;
  HeldCopies held;
  const bool copied = copyInto(target, program, L"uninstall.exe", &held) == kCopied;
  if (!copied || !copyOwnFolderModules(program, target, &held)) {
    printLog(L"WQUninstallCore::prepareUninstall, the copy %ls is not the program, not started.",
             copy.c_str());
    return UR_CopyNotProgram;
  }
  const bool started =
      starter_ ? starter_(copy, arguments) : runProcess(copy, arguments, std::wstring(), 0, false);
  return started ? UR_Started : UR_CopyNotStarted;
}

void WQUninstallCore::_deleteRegedit() { deleteProductRegistry(); }

void WQUninstallCore::_deleteShortcut() { deleteShortcuts(); }

void WQUninstallCore::_deleteFirewallRule() { deleteFirewallRules(path_); }
