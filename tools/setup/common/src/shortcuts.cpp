#include "setup/shortcuts.h"

#include <memory>

#include "setup/client_process.h"
#include "setup/held_way.h"
#include "setup/link_safe_files.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"
#include "setup/shell_link.h"

namespace {

// Where each link lives and what it starts; the one list both the install and the removal
// read.
struct ProductLink {
  int csidl;
  bool inGroup;      // below the Programs group named after the product
  bool uninstaller;  // starts uninstall.exe instead of the client
  const wchar_t* what;
};
const ProductLink kProductLinks[] = {
    {CSIDL_DESKTOPDIRECTORY, false, false, L"desktop link"},
    {CSIDL_PROGRAMS, true, false, L"Programs group's link"},
    {CSIDL_STARTMENU, false, false, L"Start menu link"},
    {CSIDL_PROGRAMS, true, true, L"uninstall link"},
};

std::wstring linkName(const ProductLink& link) {
  return std::wstring(link.uninstaller ? L"卸载" : L"") + kProductDisplayName + L".lnk";
}

// The held way to the folder a link lives in: its special folder, and for a link of the group
// the group below it (made when asked). None when the special folder cannot be resolved (rather
// than a link in the current folder) or a link stands on the way; either is logged, and so is a
// missing folder unless the step expects it.
class LinkFolder {
 public:
  LinkFolder(const ProductLink& link, bool createGroup, const wchar_t* verb) {
    const std::wstring folder = specialFolder(link.csidl);
    if (folder.empty()) {
      printLog(L"shortcuts, special folder %d cannot be resolved.", link.csidl);
      return;
    }
    special_.reset(new HeldWay(userOwnedBase(folder), folder, false));
    if (link.inGroup) group_.reset(new HeldWay(*special_, kProductDisplayName, createGroup));
    HeldWay* way = group_ ? group_.get() : special_.get();
    // Nothing to take away where the folder is gone.
    if (!createGroup && way->error() == kHeldWayMissing) return;
    if (way->heldFor(formatWide(L"%ls the %ls", verb, link.what).c_str())) way_ = way;
  }
  const HeldWay* way() const { return way_; }

 private:
  std::unique_ptr<HeldWay> special_;
  std::unique_ptr<HeldWay> group_;
  const HeldWay* way_ = nullptr;
};

// The product's group goes when the links' removal left it empty. A link standing at its name
// was on the links' way: it stays, as whatever it leads to does.
void removeProgramsGroup() {
  const std::wstring programs = specialFolder(CSIDL_PROGRAMS);
  if (programs.empty()) return;
  HeldWay way(userOwnedBase(programs), programs, false);
  if (!way.heldFor(L"removing the Programs group")) return;
  {
    HeldWay group(way, kProductDisplayName, false);
    if (group.error() == kHeldWayMissing || !group.heldFor(L"removing the Programs group"))
      return;
  }
  // Released for the removal, which the system refuses while the folder holds anything; a link
  // put there meanwhile goes as the link itself.
  way.removeFolder(kProductDisplayName);
}

// Writes name in the held folder as a shell link with a target and a working folder.
bool writeLink(const HeldWay& folder, const std::wstring& name, const std::wstring& target,
               const std::wstring& workingFolder) {
  ShellLink link;
  if (!link.ready()) {
    printLog(L"createLink, CoCreateInstance fail.");
    return false;
  }
  link->SetPath(target.c_str());
  link->SetWorkingDirectory(workingFolder.c_str());
  std::string bytes;
  if (!link.save(&bytes)) {
    printLog(L"createLink, the link cannot be saved.");
    return false;
  }
  if (folder.writeFile(name, bytes.data(), bytes.size())) return true;
  printLog(L"createLink, %ls%ls cannot be written, last error is %lu.", folder.folder().c_str(),
           name.c_str(), GetLastError());
  return false;
}

}  // namespace

bool createLink(const std::wstring& target, const std::wstring& linkFile,
                const std::wstring& workingFolder) {
  std::wstring folder, name;
  if (!splitPath(linkFile, &folder, &name)) return false;
  HeldWay way(userOwnedBase(folder), folder, false);
  return way.heldFor(L"creating a link") && writeLink(way, name, target, workingFolder);
}

void createShortcuts(const std::wstring& installDir) {
  const std::wstring data = productDataPath();
  for (const ProductLink& link : kProductLinks) {
    LinkFolder folder(link, true, L"creating");
    if (!folder.way()) continue;
    writeLink(*folder.way(), linkName(link),
              link.uninstaller ? installDir + L"uninstall.exe" : clientExePath(installDir), data);
  }
}

void deleteShortcuts() {
  for (const ProductLink& link : kProductLinks) {
    LinkFolder folder(link, false, L"deleting");
    if (folder.way()) deleteFileLogged(*folder.way(), linkName(link));
  }
  removeProgramsGroup();
  printLog(L"deleteShortcuts, done.");
}
