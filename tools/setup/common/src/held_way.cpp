#include "setup/held_way.h"

#include <shlobj.h>
#include <string.h>

#include "nt_file.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A held folder can be listed, passed through and asked what it is; no delete sharing, so that
// it cannot be renamed or removed while held.
const DWORD kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

using ntfile::handleAttributes;

void (*g_newFolderMade)(const std::wstring& path) = nullptr;

// Whether both handles name one object (same volume and file index).
bool sameObject(HANDLE a, HANDLE b) {
  ULONGLONG volumeA = 0, indexA = 0, volumeB = 0, indexB = 0;
  return ntfile::identity(a, &volumeA, &indexA) && ntfile::identity(b, &volumeB, &indexB) &&
         volumeA == volumeB && indexA == indexB;
}

// Removes an empty folder this way made through the handle that made it, which is then closed.
// What stands at its name is never looked at: the folder may have been moved away from it.
// False, with the system's error code, when it cannot be opened for deletion (someone holds it
// open without delete sharing) or marked for it.
bool removeMadeFolder(HANDLE maker) {
  ntfile::Opened item;
  bool marked = ntfile::openBelow(maker, std::wstring(), DELETE, kShareAll, FILE_OPEN,
                                  FILE_DIRECTORY_FILE, nullptr, &item);
  if (marked) marked = ntfile::markForDeletion(item.handle);
  const DWORD error = marked ? 0 : GetLastError();
  if (item.handle != INVALID_HANDLE_VALUE) CloseHandle(item.handle);
  CloseHandle(maker);
  SetLastError(error);
  return marked;
}

// A new folder that failed its hold or its checks goes; one that cannot stays where nothing of
// this program holds it, so the log names it.
void dropMadeFolder(HANDLE maker, const std::wstring& path) {
  if (removeMadeFolder(maker)) return;
  printLog(L"Removing the new folder %ls failed, it is left behind (system error %lu).",
           path.c_str(), GetLastError());
}

// Whether name inside above leads to the folder held. Both are entries of one folder, so their
// file indexes tell them apart.
bool standsAt(HANDLE above, const std::wstring& name, HANDLE held) {
  ntfile::Opened there;
  if (!ntfile::openBelow(above, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, nullptr,
                         &there))
    return false;
  ULONGLONG thereIndex = 0, heldIndex = 0;
  const bool same = ntfile::fileIndex(there.handle, &thereIndex) &&
                    ntfile::fileIndex(held, &heldIndex) && thereIndex == heldIndex;
  CloseHandle(there.handle);
  if (!same) SetLastError(ERROR_CANT_ACCESS_FILE);
  return same;
}

bool isFolderAttributes(DWORD attrs) {
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\" or "\\server\share\" of a full path; empty for any other form.
std::wstring volumeRoot(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return path.substr(0, 3);
  if (path.compare(0, 2, L"\\\\") != 0 || path.compare(0, 3, L"\\\\?") == 0 ||
      path.compare(0, 3, L"\\\\.") == 0)
    return std::wstring();
  const size_t server = path.find(L'\\', 2);
  if (server == std::wstring::npos || server == 2) return std::wstring();
  const size_t share = path.find(L'\\', server + 1);
  if (share == server + 1) return std::wstring();
  return share == std::wstring::npos ? path + L"\\" : path.substr(0, share + 1);
}

const wchar_t* describe(int error) {
  switch (error) {
    case kHeldWayOutsideBase: return L"not below the folder it must stay in";
    case kHeldWayLink: return L"a junction or symbolic link";
    case kHeldWayNotFolder: return L"a file where a folder belongs";
    case kHeldWayMissing: return L"missing";
    case kHeldWayExists: return L"taken already";
    default: return L"a folder that cannot be opened";
  }
}

}  // namespace

void setNewFolderMadeHook(void (*hook)(const std::wstring& path)) { g_newFolderMade = hook; }

bool isLinkAttributes(DWORD attrs) {
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool splitPath(const std::wstring& path, std::wstring* folder, std::wstring* name) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash == 0 || slash + 1 >= path.size()) return false;
  *folder = path.substr(0, slash + 1);
  *name = path.substr(slash + 1);
  return true;
}

std::wstring userOwnedBase(const std::wstring& path) {
  const std::wstring profile = withBackslash(specialFolder(CSIDL_PROFILE));
  if (!profile.empty() && path.size() >= profile.size() &&
      compareNoCase(path.substr(0, profile.size()), profile) == 0)
    return profile;
  return volumeRoot(path);
}

HeldWay::HeldWay(const std::wstring& base, const std::wstring& folder, bool create) {
  std::wstring path = folder;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  const std::wstring root = withBackslash(base);
  folder_ = withBackslash(path);
  if (root.empty() || volumeRoot(root).empty() || folder_.size() < root.size() ||
      compareNoCase(folder_.substr(0, root.size()), root) != 0) {
    stop(kHeldWayOutsideBase, folder_, 0);
    return;
  }
  // The base is trusted to be where it is; it is held so that it stays so. It is the only path
  // this way opens.
  HANDLE h = CreateFileW(root.c_str(), kFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    stop(GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES ? kHeldWayMissing
                                                                      : kHeldWayOpenFailed,
         root, code);
    return;
  }
  handles_.push_back(h);
  // folder_ ends in a backslash: what lies between the base and it, without that backslash.
  if (folder_.size() > root.size())
    holdBelow(root, folder_.substr(root.size(), folder_.size() - root.size() - 1),
              create ? kOpenOrMake : kOpen, nullptr);
}

HeldWay::HeldWay(const HeldWay& parent, const std::wstring& relative, bool create)
    : folder_(parent.folder_ + relative + L"\\") {
  if (!parent.held()) {
    stop(parent.error_, parent.stoppedAt_, parent.systemError_);
    return;
  }
  if (relative.empty()) {
    stop(kHeldWayOutsideBase, folder_, 0);
    return;
  }
  holdBelow(parent.folder_, relative, create ? kOpenOrMake : kOpen, nullptr,
            parent.heldHandle());
}

HeldWay::HeldWay(const HeldWay& parent, const std::wstring& name, const NewFolder& made)
    : folder_(parent.folder_ + name + L"\\") {
  if (!parent.held()) {
    stop(parent.error_, parent.stoppedAt_, parent.systemError_);
    return;
  }
  // One name only: the folder made new is the held one itself.
  if (refusesName(name, folder_)) return;
  holdBelow(parent.folder_, name, kMakeNew, made.security, parent.heldHandle());
}

bool HeldWay::holdBelow(const std::wstring& above, const std::wstring& relative, Make make,
                        SECURITY_ATTRIBUTES* security, HANDLE start) {
  for (size_t s = 0; s <= relative.size();) {
    size_t end = relative.find(L'\\', s);
    if (end == std::wstring::npos) end = relative.size();
    const std::wstring element = relative.substr(s, end - s);
    const std::wstring path = above + relative.substr(0, end);
    if (refusesName(element, path)) return false;
    // Only the held folder itself is made new; the folders above it are made when missing.
    const bool last = end == relative.size();
    const Make step = make == kMakeNew && !last ? kOpenOrMake : make;
    if (!holdElement(handles_.empty() ? start : handles_.back(), element, path, step,
                     last ? security : nullptr))
      return false;
    s = end + 1;
  }
  return true;
}

bool HeldWay::refusesName(const std::wstring& name, const std::wstring& path) {
  const DWORD error = ntfile::plainNameError(name);
  if (!error) return false;
  // A name too long for the system's counted strings names no folder anywhere: the way ends
  // with the system's name error, as an item step does. Any other is refused as a way out of
  // the held folders: "." and ".." step out of them, an empty part means "\\".
  if (error == ERROR_FILENAME_EXCED_RANGE) stop(kHeldWayOpenFailed, path, error);
  else stop(kHeldWayOutsideBase, path, 0);
  return true;
}

HeldWay::~HeldWay() {
  for (HANDLE h : handles_) CloseHandle(h);
}

void HeldWay::stop(int error, const std::wstring& at, DWORD systemError) {
  error_ = error;
  stoppedAt_ = at;
  systemError_ = systemError;
}

HANDLE HeldWay::heldHandle() const {
  return held() && !handles_.empty() ? handles_.back() : INVALID_HANDLE_VALUE;
}

bool HeldWay::holdElement(HANDLE above, const std::wstring& name, const std::wstring& path,
                          Make make, SECURITY_ATTRIBUTES* security) {
  const ULONG disposition =
      make == kOpen ? FILE_OPEN : make == kOpenOrMake ? FILE_OPEN_IF : FILE_CREATE;
  // A folder made new is the program's own: its maker shares deletion so that, should the folder
  // fail its checks, it can be removed through the maker's handle rather than by its name. The
  // hold is then a second handle opened through the maker's.
  const ULONG share = make == kMakeNew ? kShareAll : FILE_SHARE_READ | FILE_SHARE_WRITE;
  ntfile::Opened opened;
  if (!ntfile::openBelow(above, name, kFolderAccess, share, disposition, FILE_DIRECTORY_FILE,
                         security ? security->lpSecurityDescriptor : nullptr, &opened)) {
    const DWORD code = GetLastError();
    const DWORD listed = ntfile::listedAttributes(above, name);
    if (isLinkAttributes(listed)) {
      stop(kHeldWayLink, path, 0);
    } else if (make == kMakeNew && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)) {
      stop(kHeldWayExists, path, code);
    } else if (listed != INVALID_FILE_ATTRIBUTES && !isFolderAttributes(listed)) {
      stop(kHeldWayNotFolder, path, code);
    } else if (make == kOpen && listed == INVALID_FILE_ATTRIBUTES &&
               (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) {
      stop(kHeldWayMissing, path, code);
    } else {
      stop(kHeldWayOpenFailed, path, code);
    }
    return false;
  }
  HANDLE maker = INVALID_HANDLE_VALUE;
  if (make == kMakeNew) {
    maker = opened.handle;
    if (g_newFolderMade) g_newFolderMade(path);
    ntfile::Opened hold;
    // Refused when anyone opened the new folder to delete or rename it before this.
    if (!ntfile::openBelow(maker, std::wstring(), kFolderAccess,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, FILE_DIRECTORY_FILE,
                           nullptr, &hold)) {
      stop(kHeldWayOpenFailed, path, GetLastError());
      dropMadeFolder(maker, path);
      return false;
    }
    opened.handle = hold.handle;
  }
  // Judged once held, so that the answer stays true: by the handle, and by the listing of the
  // folder above for a system whose handles follow links even when told not to.
  const DWORD byHandle = handleAttributes(opened.handle);
  const DWORD code = GetLastError();
  const DWORD listed = ntfile::listedAttributes(above, name);
  if (isLinkAttributes(byHandle) || isLinkAttributes(listed)) {
    stop(kHeldWayLink, path, 0);
  } else if (!isFolderAttributes(byHandle)) {
    stop(kHeldWayOpenFailed, path, byHandle == INVALID_FILE_ATTRIBUTES ? code : 0);
  } else if (!isFolderAttributes(listed)) {
    // The name no longer shows the folder held: a new folder moved away before its hold (its
    // maker shares deletion), or a held one moved by something that ignores sharing.
    stop(kHeldWayOpenFailed, path, GetLastError());
  } else if (maker != INVALID_HANDLE_VALUE && !standsAt(above, name, opened.handle)) {
    // Moved away, and something else put at its name, before it was held.
    stop(kHeldWayOpenFailed, path, GetLastError());
  }
  if (error_ != kHeldWayOk) {
    CloseHandle(opened.handle);
    if (maker != INVALID_HANDLE_VALUE) dropMadeFolder(maker, path);
    return false;
  }
  if (maker != INVALID_HANDLE_VALUE) CloseHandle(maker);
  handles_.push_back(opened.handle);
  created_ = opened.created;
  return true;
}

bool HeldWay::heldFor(const wchar_t* step) const {
  if (held()) return true;
  if (systemError_)
    printLog(L"%ls skipped: %ls is %ls (system error %lu).", step, stoppedAt_.c_str(),
             describe(error_), systemError_);
  else
    printLog(L"%ls skipped: %ls is %ls.", step, stoppedAt_.c_str(), describe(error_));
  return false;
}

namespace {

// The common refusals of an item step: no held folder, or a name that would leave it.
bool mayReach(bool held, const std::wstring& name) {
  if (!held) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (const DWORD error = ntfile::plainNameError(name)) {
    SetLastError(error);
    return false;
  }
  return true;
}

// Closes h, keeping the error code of the step that failed before it.
void closeKeepingError(HANDLE h, DWORD error) {
  CloseHandle(h);
  SetLastError(error);
}

// Writes all of data at h's position; false, with the system's error, when any write fails or
// falls short.
bool writeWhole(HANDLE h, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > (1u << 22) ? (1u << 22) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(h, p, chunk, &written, nullptr)) return false;
    if (written != chunk) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    p += chunk;
    size -= chunk;
  }
  return true;
}

}  // namespace

DWORD HeldWay::attributes(const std::wstring& name) const {
  return held() ? ntfile::listedAttributes(heldHandle(), name) : INVALID_FILE_ATTRIBUTES;
}

bool HeldWay::stillNamedByPath() const {
  // Opened only to learn what the path names now, never to act through it.
  HANDLE h = CreateFileW(folder_.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                         OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  const bool same = h != INVALID_HANDLE_VALUE && sameObject(h, heldHandle());
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!same) SetLastError(ERROR_CANT_ACCESS_FILE);
  return same;
}

bool HeldWay::removeLinkItself(const std::wstring& name) const {
  ntfile::Opened link;
  if (!ntfile::openBelow(heldHandle(), name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                         0, nullptr, &link))
    return false;
  // A handle that does not show the link followed it: deleting through it would delete the
  // target.
  const bool removed = isLinkAttributes(handleAttributes(link.handle)) && stillNamedByPath() &&
                       ntfile::markForDeletion(link.handle);
  CloseHandle(link.handle);
  if (!removed) SetLastError(ERROR_CANT_ACCESS_FILE);
  return removed;
}

HANDLE HeldWay::openForWrite(const std::wstring& name, DWORD share, bool keepContent) const {
  return openItemForWrite(name, share, keepContent, 0);
}

HANDLE HeldWay::openItemForWrite(const std::wstring& name, DWORD share, bool keepContent,
                                 ACCESS_MASK extra) const {
  if (!mayReach(held(), name)) return INVALID_HANDLE_VALUE;
  // Twice at most: once as found, once more after a link that turned up at the name was
  // removed; a new file is then made only where nothing stands.
  bool mustBeNew = false;
  for (int round = 0; round < 2; ++round) {
    const DWORD listed = attributes(name);
    if (isLinkAttributes(listed)) {
      if (!removeLinkItself(name)) return INVALID_HANDLE_VALUE;
      mustBeNew = true;
    } else if (isFolderAttributes(listed)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    ntfile::Opened file;
    if (!ntfile::openBelow(heldHandle(), name, GENERIC_WRITE | FILE_READ_ATTRIBUTES | extra,
                           share, mustBeNew ? FILE_CREATE : FILE_OPEN_IF, FILE_NON_DIRECTORY_FILE,
                           nullptr, &file))
      return INVALID_HANDLE_VALUE;
    const DWORD byHandle = handleAttributes(file.handle);
    if (isLinkAttributes(byHandle)) {
      // A link put there after the look, opened as itself: it goes, and a new file is made.
      CloseHandle(file.handle);
      if (!removeLinkItself(name)) return INVALID_HANDLE_VALUE;
      mustBeNew = true;
      continue;
    }
    if (byHandle == INVALID_FILE_ATTRIBUTES || isFolderAttributes(byHandle) ||
        (!keepContent && !file.created && !SetEndOfFile(file.handle))) {
      const DWORD error = GetLastError();
      closeKeepingError(file.handle, error ? error : ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    return file.handle;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

bool HeldWay::writeFile(const std::wstring& name, const void* data, size_t size) const {
  HANDLE h = openForWrite(name, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = writeWhole(h, data, size);
  closeKeepingError(h, ok ? 0 : GetLastError());
  return ok;
}

bool HeldWay::replaceByRename(HANDLE item, const std::wstring& name) const {
  for (int tryNumber = 1;; ++tryNumber) {
    // A system that renames by the path the item was opened by would act wherever that path
    // leads now, hence the check, on every try.
    if (!stillNamedByPath()) return false;
    if (ntfile::renameInto(item, heldHandle(), name, true)) return true;
    const DWORD error = GetLastError();
    // A file anyone holds open, even for its attributes only (file browsers, indexers, virus
    // scanners and sync clients do so for a moment), cannot be replaced by a rename: the system
    // answers access denied or a sharing violation until that handle is closed.
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        tryNumber == kReplaceInUseTries)
      return false;
    if (tryNumber == 1)
      printLog(L"%ls%ls is in use, waiting up to %lu ms to replace it (system error %lu).",
               folder_.c_str(), name.c_str(),
               static_cast<unsigned long>((kReplaceInUseTries - 1) * kReplaceInUsePauseMs),
               error);
    Sleep(kReplaceInUsePauseMs);
  }
}

bool HeldWay::replaceFile(const std::wstring& name, const std::wstring& spare, const void* data,
                          size_t size) const {
  if (!mayReach(held(), name)) return false;
  // Opened with DELETE so that the very file written is the one renamed (or removed), whatever
  // stands at the spare name by then.
  HANDLE h = openItemForWrite(spare, 0, false, DELETE);
  if (h == INVALID_HANDLE_VALUE) return false;
  // On disk before it replaces anything: a crash after the rename must not leave a record the
  // disk never got.
  bool ok = writeWhole(h, data, size) && FlushFileBuffers(h);
  ok = ok && replaceByRename(h, name);
  DWORD error = ok ? 0 : GetLastError();
  if (!ok) {
    if (!error) error = ERROR_CANT_ACCESS_FILE;
    if (stillNamedByPath()) ntfile::markForDeletion(h);
  }
  closeKeepingError(h, error);
  return ok;
}

HANDLE HeldWay::openForRead(const std::wstring& name, DWORD share) const {
  if (!mayReach(held(), name)) return INVALID_HANDLE_VALUE;
  const DWORD listed = attributes(name);
  if (listed == INVALID_FILE_ATTRIBUTES) return INVALID_HANDLE_VALUE;
  if (isLinkAttributes(listed) || isFolderAttributes(listed)) {
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
  }
  ntfile::Opened file;
  if (!ntfile::openBelow(heldHandle(), name, GENERIC_READ | FILE_READ_ATTRIBUTES, share,
                         FILE_OPEN, FILE_NON_DIRECTORY_FILE, nullptr, &file))
    return INVALID_HANDLE_VALUE;
  const DWORD byHandle = handleAttributes(file.handle);
  if (byHandle == INVALID_FILE_ATTRIBUTES || isLinkAttributes(byHandle) ||
      isFolderAttributes(byHandle)) {
    closeKeepingError(file.handle, ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
  }
  return file.handle;
}

bool HeldWay::readFile(const std::wstring& name, std::string* data, size_t limit) const {
  data->clear();
  HANDLE h = openForRead(name, FILE_SHARE_READ);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(h, &size)) {
    closeKeepingError(h, GetLastError());
    return false;
  }
  if (static_cast<ULONGLONG>(size.QuadPart) > limit) {
    closeKeepingError(h, ERROR_FILE_TOO_LARGE);
    return false;
  }
  data->resize(static_cast<size_t>(size.QuadPart));
  size_t at = 0;
  DWORD error = 0;
  while (at < data->size()) {
    const size_t left = data->size() - at;
    const DWORD chunk = left > (1u << 22) ? (1u << 22) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::ReadFile(h, &(*data)[at], chunk, &n, nullptr)) {
      error = GetLastError();
      break;
    }
    // Fewer bytes than the file said it holds: cut short under the reader.
    if (n == 0) {
      error = ERROR_HANDLE_EOF;
      break;
    }
    at += n;
  }
  closeKeepingError(h, error);
  if (error) data->clear();
  return error == 0;
}

int HeldWay::openToRemove(const std::wstring& name, HANDLE* item) const {
  if (!mayReach(held(), name)) return kRemoveFailed;
  if (isLinkAttributes(attributes(name)))
    return removeLinkItself(name) ? kRemoveDone : kRemoveFailed;
  ntfile::Opened opened;
  if (!ntfile::openBelow(heldHandle(), name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                         0, nullptr, &opened))
    return GetLastError() == ERROR_FILE_NOT_FOUND ? kRemoveDone : kRemoveFailed;
  *item = opened.handle;
  return kRemoveOpened;
}

bool HeldWay::deleteFile(const std::wstring& name) const {
  HANDLE item = INVALID_HANDLE_VALUE;
  const int start = openToRemove(name, &item);
  if (start != kRemoveOpened) return start == kRemoveDone;
  // Opened as itself: a link put there after the look goes as the link.
  const DWORD byHandle = handleAttributes(item);
  bool removed = false;
  DWORD error = ERROR_ACCESS_DENIED;
  if (byHandle != INVALID_FILE_ATTRIBUTES && !isFolderAttributes(byHandle)) {
    removed = stillNamedByPath() && ntfile::markForDeletion(item);
    error = removed ? 0 : GetLastError();
  }
  closeKeepingError(item, error);
  return removed;
}

bool HeldWay::removeFolder(const std::wstring& name) const {
  HANDLE item = INVALID_HANDLE_VALUE;
  const int start = openToRemove(name, &item);
  if (start != kRemoveOpened) return start == kRemoveDone;
  if (!isFolderAttributes(handleAttributes(item))) {
    closeKeepingError(item, ERROR_DIRECTORY);
    return false;
  }
  // Refused by the system while the folder holds anything (some systems only find that out
  // when the handle closes, so the listing has the last word).
  const bool marked = stillNamedByPath() && ntfile::markForDeletion(item);
  closeKeepingError(item, marked ? 0 : GetLastError());
  if (!marked) return false;
  if (attributes(name) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
    return true;
  SetLastError(ERROR_DIR_NOT_EMPTY);
  return false;
}

bool HeldWay::rename(const std::wstring& from, const std::wstring& to) const {
  if (!mayReach(held(), from) || !mayReach(held(), to)) return false;
  const DWORD listed = attributes(from);
  if (listed == INVALID_FILE_ATTRIBUTES) return false;
  if (isLinkAttributes(listed)) {
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return false;
  }
  ntfile::Opened item;
  if (!ntfile::openBelow(heldHandle(), from, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                         0, nullptr, &item))
    return false;
  // The new name is given relative to the held folder; a system that renames by the path the
  // item was opened by would still act wherever that path leads now, hence the check.
  const bool moved = !isLinkAttributes(handleAttributes(item.handle)) && stillNamedByPath() &&
                     ntfile::renameInto(item.handle, heldHandle(), to);
  closeKeepingError(item.handle, moved ? 0 : (GetLastError() ? GetLastError()
                                                               : ERROR_CANT_ACCESS_FILE));
  return moved;
}

std::vector<HeldWay::Entry> HeldWay::list() const {
  std::vector<Entry> entries;
  std::vector<ntfile::Listed> listed;
  if (!held() || !ntfile::listFolder(heldHandle(), &listed)) return entries;
  for (const ntfile::Listed& item : listed) entries.push_back({item.name, item.attributes});
  return entries;
}
