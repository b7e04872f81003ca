// The one way an elevated setup program reaches a place below a folder the user owns (the
// profile and its shell folders, the data folder, TEMP, the install folder): both programs run
// with rights the user lacks, and a junction or symbolic link the user plants on the way would
// aim a create, write, rename or delete at any file of the machine.
//
// A HeldWay opens the trusted base by its path and then every folder below it down to the
// folder it is asked for, each one by name relative to the handle of the one above, without
// following a link, and holds each open without delete sharing until the HeldWay goes. A link
// on the way is never followed and never removed (it may be the user's own junction): the way
// is not held and the caller skips its step. A folder the way makes on its way (any but the one
// a NewFolder way makes) is made by one create relative to the folder above, and the handle
// that made it is its hold: there is no moment at which its name leads anywhere else. The
// folder a NewFolder way makes is made with delete sharing and held by a second handle opened
// through the maker's, never by its name; until that hold, anyone may open it to delete or
// rename it. Should the hold be refused (someone opened the new folder to delete or rename it
// first) or its checks fail (among them that its name still leads to it), it is removed through
// the maker's handle rather than left behind; should that removal fail too (someone holds it
// open without delete sharing), it stays and one log line names it.
//
// Every item step (create, overwrite, read, delete, rename, list) names the item relative to
// the held folder's handle, so it acts inside the folder held even if its path now leads
// elsewhere. An item name holding a separator, ".", "..", a stream colon, a wildcard or a
// control character is refused with ERROR_INVALID_NAME, one too long for the system's counted
// strings with ERROR_FILENAME_EXCED_RANGE. No step acts through a path below the base; the one
// such path still opened is folder() itself, only to read what it names (see below).
//
// The checks, and where each matters:
// - Everywhere: every folder on the way and every item is judged by the handle that opened it
//   without following a link, and the hold keeps the held folders from being renamed or deleted
//   by anyone who respects sharing.
// - Where handles follow links even when told not to: the listing of the folder above is asked
//   as well, since it still shows a link as a link.
// - Where a delete or a rename is carried out by the path the item was opened by rather than on
//   the item opened: before either, folder() is opened to read what it names, and the step fails
//   unless that is the held folder (same volume and file index), so it never acts on whatever
//   stands at that path now. Where the system acts on the item opened, this check only refuses
//   steps in a held folder whose name now leads elsewhere.
//
// What the hold does not stop: a held folder given a reparse point in place, or moved by
// something that ignores sharing. Steps by handle still act inside the folder held; folder() (a
// path, for logs and for programs that must be started by path) may then lead elsewhere.
//
// A link at an item's own name is removed as the link itself, never its target, and a write
// then makes a new file with a create that fails if anything stands there again. Where the
// system cannot remove a link as itself (its handles follow the link), the item is left alone
// and the step fails (ERROR_CANT_ACCESS_FILE).
//
// Quiet but for heldFor, the line on a new folder left behind and the line on a file replaced
// only after a wait: the setup log itself is written through a HeldWay (never a NewFolder one,
// never by replaceFile).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// How long HeldWay::replaceFile waits out another program's hold on the file it replaces: this
// many tries of the rename, with a pause of kReplaceInUsePauseMs before each but the first.
constexpr int kReplaceInUseTries = 50;
constexpr DWORD kReplaceInUsePauseMs = 100;

enum HeldWayError {
  kHeldWayOk = 0,
  kHeldWayOutsideBase = -1,  // the folder is not at or below the base, or is no full path
  kHeldWayLink = -2,         // a junction or symbolic link stands on the way
  kHeldWayNotFolder = -3,    // a file stands where a folder should be
  kHeldWayMissing = -4,      // a folder on the way does not exist (and was not to be created)
  kHeldWayOpenFailed = -5,   // a folder on the way could not be created or opened
  kHeldWayExists = -6,       // a folder to be made new stands there already
};

class HeldWay {
 public:
  // Holds base (trusted: opened and held, not judged) and every folder below it down to folder.
  // With create, missing folders below base are made on the way and then held like the rest.
  HeldWay(const std::wstring& base, const std::wstring& folder, bool create);
  // Holds the folder relative (one name, or names joined by backslashes) inside parent's folder,
  // each opened through the one above and created when asked, while parent, which must outlive
  // it, holds the rest of the way.
  HeldWay(const HeldWay& parent, const std::wstring& relative, bool create);
  // Makes the folder name new inside parent's folder with security's descriptor (null: the
  // inherited one) and holds it by a second handle opened through the one that made it;
  // kHeldWayExists when anything stands at name already, kHeldWayOpenFailed (and the folder
  // removed again) when the hold is refused or name no longer leads to the folder made.
  struct NewFolder {
    SECURITY_ATTRIBUTES* security;
  };
  HeldWay(const HeldWay& parent, const std::wstring& name, const NewFolder& made);
  ~HeldWay();
  HeldWay(const HeldWay&) = delete;
  HeldWay& operator=(const HeldWay&) = delete;

  bool held() const { return error_ == kHeldWayOk; }
  int error() const { return error_; }
  // True when the held folder itself was made by this way (known from the create that made it).
  bool created() const { return created_; }
  // The system's error code where the way stopped (0 when the way found a link, a file or a
  // name outside the base rather than a failing call).
  DWORD systemError() const { return systemError_; }
  // The held folder with a trailing backslash.
  const std::wstring& folder() const { return folder_; }
  // The path at which the way stopped (the link, the file, the missing folder); empty when held.
  const std::wstring& stoppedAt() const { return stoppedAt_; }
  // held(), with one log line naming the skipped step and where the way stopped when not.
  bool heldFor(const wchar_t* step) const;

  // What stands at name inside the held folder, as its listing reports it
  // (INVALID_FILE_ATTRIBUTES when nothing does, or name is no plain name).
  DWORD attributes(const std::wstring& name) const;
  // Opens name for writing: a plain file is opened as itself (its content emptied unless
  // keepContent), a link at name is removed as itself and a new file made, a missing one is
  // made. INVALID_HANDLE_VALUE on failure, with GetLastError() set (a sharing violation for a
  // running program's image, which the caller may move aside and try again).
  HANDLE openForWrite(const std::wstring& name, DWORD share, bool keepContent = false) const;
  // Writes data as the whole content of name (openForWrite, then the bytes).
  bool writeFile(const std::wstring& name, const void* data, size_t size) const;
  // Replaces name by a file holding data, whole or not at all: data is written to spare (a name
  // the caller keeps for this; a file or link left there goes as writeFile's would), flushed, and
  // put over name by one rename inside the held folder. While name is in use (held open by
  // anyone, whatever its sharing) the rename is tried again after short pauses, kReplaceInUseTries
  // times in all, with one log line when the wait begins. On failure name keeps what it held,
  // the spare written is removed, and GetLastError() tells why (ERROR_DISK_FULL, or
  // ERROR_ACCESS_DENIED or ERROR_SHARING_VIOLATION for a name held past the wait).
  bool replaceFile(const std::wstring& name, const std::wstring& spare, const void* data,
                   size_t size) const;
  // Opens the plain file at name for reading, never through a link; INVALID_HANDLE_VALUE when
  // it is none, with GetLastError() set.
  HANDLE openForRead(const std::wstring& name, DWORD share) const;
  // Reads the whole of a plain file at name, never through a link, into *data. False when it is
  // none, when a read fails, or when it holds more than limit bytes or fewer than it said.
  bool readFile(const std::wstring& name, std::string* data, size_t limit) const;
  // Deletes the plain file at name, or the link at name as itself. True when it is deleted or
  // the system says nothing stands at name; a folder at name is left alone (false).
  bool deleteFile(const std::wstring& name) const;
  // Removes the empty folder at name, or the link at name as itself. True when it is removed or
  // the system says nothing stands at name.
  bool removeFolder(const std::wstring& name) const;
  // Renames the plain file or folder at from to the free name to, both inside the held folder.
  // A link at from is not moved (a move through it would move its target).
  bool rename(const std::wstring& from, const std::wstring& to) const;
  // The names inside the held folder with what the listing says of each ("." and ".." left out);
  // empty when the listing fails.
  struct Entry {
    std::wstring name;
    DWORD attributes;
  };
  std::vector<Entry> list() const;

 private:
  enum Make { kOpen, kOpenOrMake, kMakeNew };
  // Holds each folder of relative (names joined by backslashes, each below the path above)
  // through the one before it, the first through start (the last handle held when null).
  bool holdBelow(const std::wstring& above, const std::wstring& relative, Make make,
                 SECURITY_ATTRIBUTES* security, HANDLE start = nullptr);
  bool holdElement(HANDLE above, const std::wstring& name, const std::wstring& path, Make make,
                   SECURITY_ATTRIBUTES* security);
  void stop(int error, const std::wstring& at, DWORD systemError);
  // Renames item (opened with DELETE) over name, waiting out a hold on name within the bound.
  bool replaceByRename(HANDLE item, const std::wstring& name) const;
  // openForWrite, with extra access on the handle it opens (DELETE to rename through it).
  HANDLE openItemForWrite(const std::wstring& name, DWORD share, bool keepContent,
                          ACCESS_MASK extra) const;
  // Stops the way at path when name is no plain name (ntfile::plainNameError).
  bool refusesName(const std::wstring& name, const std::wstring& path);
  HANDLE heldHandle() const;
  bool stillNamedByPath() const;
  bool removeLinkItself(const std::wstring& name) const;
  // The start of a delete or a removal: kRemoveDone when a link at name went as itself or the
  // system says nothing stands there, kRemoveOpened with *item opened as itself for deletion.
  enum { kRemoveOpened = 0, kRemoveDone = 1, kRemoveFailed = -1 };
  int openToRemove(const std::wstring& name, HANDLE* item) const;

  std::wstring folder_;
  std::wstring stoppedAt_;
  int error_ = kHeldWayOk;
  DWORD systemError_ = 0;
  bool created_ = false;
  std::vector<HANDLE> handles_;
};

// The folder below which a path's elements are the user's to change: the user's profile when
// the path lies below it, else the path's volume root ("C:\"). What a HeldWay of such a path is
// given as its base.
std::wstring userOwnedBase(const std::wstring& path);
// path split at its last backslash (or slash) into the folder, with its backslash, and the
// name after it; false when path has no folder part or no name.
bool splitPath(const std::wstring& path, std::wstring* folder, std::wstring* name);
// The one test of a junction or symbolic link in attributes (false for INVALID_FILE_ATTRIBUTES).
bool isLinkAttributes(DWORD attrs);
// For tests: called with the path of each folder a NewFolder way has made, before it is held
// (null: nothing is called). Lets a test act in the moment between the two.
void setNewFolderMadeHook(void (*hook)(const std::wstring& path));
