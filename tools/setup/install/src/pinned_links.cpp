/*
 * Repoints the user's Quick Launch and pinned Start menu and taskbar shortcuts at the newly
 * installed client. retargetPinnedShortcuts builds the three folders, and retargetLinksIn holds
 * each folder and walks its .lnk entries. retargetLink changes only a link whose target is the
 * product's exe in the same folder as the new client, setting its path and working folder. A
 * failure affects just that one link and never stops the walk.
 */
#include <shlwapi.h>

#include "setup/client_process.h"
#include "setup/held_way.h"
#include "setup/pinned_links.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"
#include "setup/shell_link.h"

namespace {
bool isSameFolder(const std::wstring& a, const std::wstring& b) {
  wchar_t fa[MAX_PATH] = {}, fb[MAX_PATH] = {};
  // The buffers are zero-filled, so each copy stays terminated; PathRemoveFileSpecW then drops the
  // file name, and the two folders compare without case.
  a.copy(fa, MAX_PATH - 1);
  b.copy(fb, MAX_PATH - 1);
  PathRemoveFileSpecW(fa);
  PathRemoveFileSpecW(fb);
  return compareNoCase(fa, fb) == 0;
}

// Read, changed and written back through the held folder: the link object's own file form
// would open the file by path.
bool retargetLink(const HeldWay& folder, const std::wstring& name, const std::wstring& clientExe) {
  std::string bytes;
  if (!folder.readFile(name, &bytes, kShellLinkMaxBytes)) return false;
  ShellLink link;
  if (!link.ready() || !link.load(bytes)) return false;
  wchar_t target[MAX_PATH] = {};
  // A link to another program, or to the product in a different folder, is left untouched and not
  // counted.
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY)) ||
      compareNoCase(PathFindFileNameW(target), std::wstring(kProductName) + L".exe") != 0 ||
      !isSameFolder(target, clientExe))
    return false;
  link->SetPath(clientExe.c_str());
  link->SetWorkingDirectory(productDataPath().c_str());
  return link.save(&bytes) && folder.writeFile(name, bytes.data(), bytes.size());
}
}  // namespace

int retargetLinksIn(const std::wstring& folder, const std::wstring& clientExe) {
  HeldWay way(userOwnedBase(folder), folder, false);
  if (!way.held()) {
    // A folder the user never made is no news; anything else on the way is.
    if (way.error() != kHeldWayMissing) way.heldFor(L"retargeting pinned links");
    return 0;
  }
  int changed = 0;
  for (const HeldWay::Entry& entry : way.list()) {
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !PathMatchSpecW(entry.name.c_str(), L"*.lnk"))
      continue;
    // Each rewritten link adds one to the count; links that fail to read, parse or write are
    // simply skipped.
    if (retargetLink(way, entry.name, clientExe)) ++changed;
  }
  return changed;
}

void retargetPinnedShortcuts(const std::wstring& installDir) {
  const std::wstring appData = specialFolder(CSIDL_APPDATA);
  if (appData.empty()) return;
  const std::wstring base = appData + L"\\Microsoft\\Internet Explorer\\Quick Launch";
  const std::wstring clientExe = clientExePath(installDir);
  for (const std::wstring& folder :
       {base, base + L"\\User Pinned\\StartMenu", base + L"\\User Pinned\\TaskBar"})
    retargetLinksIn(folder, clientExe);
}
