#include "setup/held_way.h"

#include <shlobj.h>
#include <string.h>

#include "setup/setup_log.h"
#include "setup/setup_paths.h"

namespace {

const DWORD kNoFollow = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A held folder can be listed, passed through and asked what it is; no delete sharing, so that
// it cannot be renamed or removed while held.
const DWORD kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// What the handle itself is; INVALID_FILE_ATTRIBUTES when the system cannot say.
DWORD handleAttributes(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO info = {};
  if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info))
    return INVALID_FILE_ATTRIBUTES;
  return info.FileAttributes;
}

bool markForDeletion(HANDLE h) {
  FILE_DISPOSITION_INFO dispose = {TRUE};
  return SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose) != FALSE;
}

HANDLE openNoFollow(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | kNoFollow, nullptr);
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
    default: return L"a folder that cannot be opened";
  }
}

}  // namespace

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
    error_ = kHeldWayOutsideBase;
    stoppedAt_ = folder_;
    return;
  }
  // The base is trusted to be where it is; it is held so that it stays so.
  HANDLE h = openNoFollow(root, kFolderAccess,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES ? kHeldWayMissing
                                                                         : kHeldWayOpenFailed;
    stoppedAt_ = root;
    return;
  }
  handles_.push_back(h);
  for (size_t s = root.size(); s < folder_.size();) {
    const size_t end = folder_.find(L'\\', s);
    const std::wstring element = folder_.substr(s, end - s);
    // "." and ".." would step out of the held folders; an empty part means "\\".
    if (element.empty() || element == L"." || element == L"..") {
      error_ = kHeldWayOutsideBase;
      stoppedAt_ = folder_.substr(0, end);
      return;
    }
    if (!holdElement(folder_.substr(0, end), create)) return;
    s = end + 1;
  }
}

HeldWay::HeldWay(const HeldWay& parent, const std::wstring& name, bool create)
    : folder_(parent.folder_ + name + L"\\") {
  if (!parent.held()) {
    error_ = parent.error_;
    stoppedAt_ = parent.stoppedAt_;
    return;
  }
  if (name.empty() || name == L"." || name == L".." ||
      name.find_first_of(L"\\/") != std::wstring::npos) {
    error_ = kHeldWayOutsideBase;
    stoppedAt_ = folder_;
    return;
  }
  holdElement(parent.folder_ + name, create);
}

HeldWay::~HeldWay() {
  for (HANDLE h : handles_) CloseHandle(h);
}

bool HeldWay::holdElement(const std::wstring& path, bool create) {
  // The folder above is held already: what is created or opened here stays inside it.
  if (create && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    CreateDirectoryW(path.c_str(), nullptr);
  HANDLE h = openNoFollow(path, kFolderAccess,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  // Judged once held, so that the answer stays true: by the handle, and by the path for a
  // system whose handles follow links even when told not to.
  const DWORD byPath = GetFileAttributesW(path.c_str());
  const DWORD byHandle = h == INVALID_HANDLE_VALUE ? INVALID_FILE_ATTRIBUTES : handleAttributes(h);
  if (isLinkAttributes(byPath) || isLinkAttributes(byHandle)) {
    error_ = kHeldWayLink;
  } else if (byPath == INVALID_FILE_ATTRIBUTES) {
    error_ = kHeldWayMissing;
  } else if (!isFolderAttributes(byPath)) {
    error_ = kHeldWayNotFolder;
  } else if (h == INVALID_HANDLE_VALUE || !isFolderAttributes(byHandle)) {
    error_ = kHeldWayOpenFailed;
  }
  if (error_ != kHeldWayOk) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    stoppedAt_ = path;
    return false;
  }
  handles_.push_back(h);
  return true;
}

bool HeldWay::heldFor(const wchar_t* step) const {
  if (held()) return true;
  printLog(L"%ls skipped: %ls is %ls.", step, stoppedAt_.c_str(), describe(error_));
  return false;
}

DWORD HeldWay::attributes(const std::wstring& name) const {
  return held() ? GetFileAttributesW((folder_ + name).c_str()) : INVALID_FILE_ATTRIBUTES;
}

bool HeldWay::removeLinkItself(const std::wstring& path) const {
  HANDLE h = openNoFollow(path, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                          OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  // A handle that does not show the link followed it: deleting through it would delete the
  // target.
  const bool removed = isLinkAttributes(handleAttributes(h)) && markForDeletion(h);
  CloseHandle(h);
  if (!removed) SetLastError(ERROR_CANT_ACCESS_FILE);
  return removed;
}

HANDLE HeldWay::openForWrite(const std::wstring& name, DWORD share, bool keepContent) const {
  if (!held()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring path = folder_ + name;
  // Twice at most: once as found, once more after a link that turned up at the name was
  // removed; a new file is then made only where nothing stands.
  bool mustBeNew = false;
  for (int round = 0; round < 2; ++round) {
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (isLinkAttributes(attrs)) {
      if (!removeLinkItself(path)) return INVALID_HANDLE_VALUE;
      mustBeNew = true;
    } else if (isFolderAttributes(attrs)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    const bool fresh = mustBeNew || attrs == INVALID_FILE_ATTRIBUTES;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, share, nullptr,
                           fresh ? CREATE_NEW : OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      // Gone between the look and the open: made anew in the next round.
      if (!fresh && GetLastError() == ERROR_FILE_NOT_FOUND) continue;
      return INVALID_HANDLE_VALUE;
    }
    const DWORD byHandle = handleAttributes(h);
    if (isLinkAttributes(byHandle)) {
      // A link put there after the look, opened as itself: it goes, and a new file is made.
      CloseHandle(h);
      if (!removeLinkItself(path)) return INVALID_HANDLE_VALUE;
      mustBeNew = true;
      continue;
    }
    if (byHandle == INVALID_FILE_ATTRIBUTES || isFolderAttributes(byHandle) ||
        (!keepContent && !SetEndOfFile(h))) {
      const DWORD error = GetLastError();
      CloseHandle(h);
      SetLastError(error ? error : ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    return h;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

bool HeldWay::writeFile(const std::wstring& name, const void* data, size_t size) const {
  HANDLE h = openForWrite(name, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  const char* p = static_cast<const char*>(data);
  bool ok = true;
  while (ok && size > 0) {
    const DWORD chunk = size > (1u << 22) ? (1u << 22) : static_cast<DWORD>(size);
    DWORD written = 0;
    ok = ::WriteFile(h, p, chunk, &written, nullptr) && written == chunk;
    p += chunk;
    size -= chunk;
  }
  CloseHandle(h);
  return ok;
}

bool HeldWay::readFile(const std::wstring& name, std::string* data, size_t limit) const {
  const std::wstring path = folder_ + name;
  const DWORD attrs = attributes(name);
  if (attrs == INVALID_FILE_ATTRIBUTES || isLinkAttributes(attrs) || isFolderAttributes(attrs))
    return false;
  HANDLE h = openNoFollow(path, GENERIC_READ | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                          OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  const DWORD byHandle = handleAttributes(h);
  bool ok = byHandle != INVALID_FILE_ATTRIBUTES && !isLinkAttributes(byHandle) &&
            !isFolderAttributes(byHandle);
  char buf[8192];
  DWORD n = 0;
  while (ok && data->size() < limit && ::ReadFile(h, buf, sizeof buf, &n, nullptr) && n)
    data->append(buf, n);
  CloseHandle(h);
  return ok;
}

bool HeldWay::deleteFile(const std::wstring& name) const {
  if (!held()) return false;
  const std::wstring path = folder_ + name;
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return true;
  if (isLinkAttributes(attrs)) return removeLinkItself(path);
  if (isFolderAttributes(attrs)) return false;
  HANDLE h = openNoFollow(path, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                          OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  // Opened as itself: a link put there after the look goes as the link.
  const bool removed = !isFolderAttributes(handleAttributes(h)) && markForDeletion(h);
  const DWORD error = GetLastError();
  CloseHandle(h);
  SetLastError(error);
  return removed;
}

bool HeldWay::createFolder(const std::wstring& name, SECURITY_ATTRIBUTES* sa) const {
  if (!held() || name.empty() || name == L"." || name == L".." ||
      name.find_first_of(L"\\/") != std::wstring::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // The folder above is held: the new one is made inside it and nowhere else.
  return CreateDirectoryW((folder_ + name).c_str(), sa) != FALSE;
}

bool HeldWay::removeFolder(const std::wstring& name) const {
  if (!held()) return false;
  const std::wstring path = folder_ + name;
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return true;
  if (isLinkAttributes(attrs)) return removeLinkItself(path);
  if (!isFolderAttributes(attrs)) return false;
  HANDLE h = openNoFollow(path, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                          OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Refused by the system while the folder holds anything.
  const bool removed = markForDeletion(h);
  const DWORD error = GetLastError();
  CloseHandle(h);
  SetLastError(error);
  return removed;
}

bool HeldWay::rename(const std::wstring& from, const std::wstring& to) const {
  if (!held() || to.empty() || to.find_first_of(L"\\/") != std::wstring::npos) return false;
  const std::wstring path = folder_ + from;
  const DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || isLinkAttributes(attrs)) {
    SetLastError(attrs == INVALID_FILE_ATTRIBUTES ? ERROR_FILE_NOT_FOUND : ERROR_CANT_ACCESS_FILE);
    return false;
  }
  HANDLE h = openNoFollow(path, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                          OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  if (isLinkAttributes(handleAttributes(h))) {
    CloseHandle(h);
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return false;
  }
  const std::wstring target = folder_ + to;
  const size_t bytes = target.size() * sizeof(wchar_t);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + bytes, 0);
  FILE_RENAME_INFO* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  memcpy(info->FileName, target.c_str(), bytes);
  const bool moved = SetFileInformationByHandle(h, FileRenameInfo, info,
                                                static_cast<DWORD>(buffer.size())) != FALSE;
  const DWORD error = GetLastError();
  CloseHandle(h);
  SetLastError(error);
  return moved;
}

std::vector<HeldWay::Entry> HeldWay::list() const {
  std::vector<Entry> entries;
  if (!held()) return entries;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder_ + L"*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = fd.cFileName;
    if (name != L"." && name != L"..") entries.push_back({name, fd.dwFileAttributes});
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  return entries;
}
