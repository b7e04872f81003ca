/*
 * Deletes user files and empties folders through HeldWay handles, so that a link met on the way or
 * inside a folder is dealt with as itself and never followed. emptyDirectory and deleteUserFile
 * first hold the target folder from the base the user owns, and return quietly when it is missing.
 * emptyHeldFolder then walks the listing and hands each entry to deleteEntry, which goes down into
 * real subfolders before removing them. deleteFileLogged writes one log line for each delete, with
 * the error code when it fails.
 */
#include "setup/link_safe_files.h"

#include "setup/setup_log.h"
#include "setup/setup_paths.h"

namespace {

// A link inside is removed as itself and never entered.
void deleteEntry(const HeldWay& way, const HeldWay::Entry& entry, const DeletedFileFn& onFile) {
  const bool isFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A link is taken off with the call that fits its kind, folder or file, so the target behind it
  // is left alone.
  if (isLinkAttributes(entry.attributes)) {
    const bool removed = isFolder ? way.removeFolder(entry.name) : way.deleteFile(entry.name);
    printLog(removed ? L"removed link %ls" : L"the link %ls cannot be removed as itself and stays.",
             (way.folder() + entry.name).c_str());
    return;
  }
  if (isFolder) {
    {
      HeldWay inner(way, entry.name, false);
      // A subfolder that cannot be held is skipped whole, with its contents, rather than emptied
      // through a path.
      if (!inner.heldFor(L"emptying a folder")) return;
      emptyHeldFolder(inner, onFile);
    }  // let go before the folder itself is removed
    way.removeFolder(entry.name);
    return;
  }
  deleteFileLogged(way, entry.name);
  if (onFile) onFile(way.folder() + entry.name);
}

}  // namespace

bool deleteFileLogged(const HeldWay& way, const std::wstring& name) {
  const std::wstring path = way.folder() + name;
  if (way.deleteFile(name)) {
    printLog(L"delete file %ls success", path.c_str());
    return true;
  }
  printLog(L"delete file %ls fail, last error is %d", path.c_str(),
           static_cast<int>(GetLastError()));
  return false;
}

void emptyHeldFolder(const HeldWay& way, const DeletedFileFn& onFile) {
  for (const HeldWay::Entry& entry : way.list()) deleteEntry(way, entry, onFile);
}

void emptyDirectory(const std::wstring& folder, const DeletedFileFn& onFile) {
  if (folder.empty()) {
    printLog(L"emptyDirectory, no folder given.");
    return;
  }
  HeldWay way(userOwnedBase(folder), folder, false);
  if (way.error() == kHeldWayMissing) return;
  if (way.heldFor(L"emptying a folder")) emptyHeldFolder(way, onFile);
}

bool deleteUserFile(const std::wstring& path) {
  std::wstring folder, name;
  if (!splitPath(path, &folder, &name)) return false;
  HeldWay way(userOwnedBase(folder), folder, false);
  // A folder that is not there holds no file, so the delete counts as done.
  if (way.error() == kHeldWayMissing) return true;
  return way.heldFor(L"deleting a file") && deleteFileLogged(way, name);
}
