// The one way an elevated setup program reaches a place below a folder the user owns (the
// profile and its shell folders, the data folder, TEMP, the install folder): both programs run
// with rights the user lacks, and a junction or symbolic link the user plants on the way would
// aim a create, write, rename or delete at any file of the machine.
//
// A HeldWay opens every folder from a trusted base down to the folder it is asked for without
// following a link, finds each one a real folder (by the handle, and by the path for systems
// whose handles follow links regardless), and holds each open without delete sharing until the
// HeldWay goes: none of them can be renamed, deleted or swapped for a link meanwhile. A link
// on the way is never followed and never removed (it may be the user's own junction): the way
// is not held and the caller skips its step.
//
// Items directly inside the held folder are then created, written, renamed and deleted by name
// without following a link at that name either: a link there is removed as the link itself,
// never its target, and a write then makes a new file with a create that fails if anything
// stands there again. Where the system cannot remove a link as itself (its handles follow the
// link), the item is left alone and the step fails (ERROR_CANT_ACCESS_FILE).
//
// Quiet but for heldFor: the setup log itself is written through a HeldWay.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

enum HeldWayError {
  kHeldWayOk = 0,
  kHeldWayOutsideBase = -1,  // the folder is not at or below the base, or is no full path
  kHeldWayLink = -2,         // a junction or symbolic link stands on the way
  kHeldWayNotFolder = -3,    // a file stands where a folder should be
  kHeldWayMissing = -4,      // a folder on the way does not exist (and was not to be created)
  kHeldWayOpenFailed = -5,   // a folder on the way could not be created or opened
};

class HeldWay {
 public:
  // Holds base (trusted: opened and held, not judged) and every folder below it down to folder.
  // With create, missing folders below base are made on the way and then held like the rest.
  HeldWay(const std::wstring& base, const std::wstring& folder, bool create);
  // Holds the folder name inside parent's folder (one element; created when asked) while
  // parent, which must outlive it, holds the rest of the way.
  HeldWay(const HeldWay& parent, const std::wstring& name, bool create);
  ~HeldWay();
  HeldWay(const HeldWay&) = delete;
  HeldWay& operator=(const HeldWay&) = delete;

  bool held() const { return error_ == kHeldWayOk; }
  int error() const { return error_; }
  // The held folder with a trailing backslash.
  const std::wstring& folder() const { return folder_; }
  // The path at which the way stopped (the link, the file, the missing folder); empty when held.
  const std::wstring& stoppedAt() const { return stoppedAt_; }
  // held(), with one log line naming the skipped step and where the way stopped when not.
  bool heldFor(const wchar_t* step) const;

  // What stands at name inside the held folder, as the path reports it (INVALID_FILE_ATTRIBUTES
  // when nothing does).
  DWORD attributes(const std::wstring& name) const;
  // Opens name for writing: a plain file is opened as itself (its content emptied unless
  // keepContent), a link at name is removed as itself and a new file made, a missing one is
  // made. INVALID_HANDLE_VALUE on failure, with GetLastError() set (a sharing violation for a
  // running program's image, which the caller may move aside and try again).
  HANDLE openForWrite(const std::wstring& name, DWORD share, bool keepContent = false) const;
  // Writes data as the whole content of name (openForWrite, then the bytes).
  bool writeFile(const std::wstring& name, const void* data, size_t size) const;
  // Reads the whole of a plain file at name, never through a link; false when it is none.
  bool readFile(const std::wstring& name, std::string* data, size_t limit) const;
  // Deletes the plain file at name, or the link at name as itself. True when nothing stands
  // there afterwards; a folder at name is left alone (false).
  bool deleteFile(const std::wstring& name) const;
  // Makes a new folder at name inside the held folder with sa's security (null: the default);
  // false when anything stands there already.
  bool createFolder(const std::wstring& name, SECURITY_ATTRIBUTES* sa) const;
  // Removes the empty folder at name, or the link at name as itself. True when it is gone.
  bool removeFolder(const std::wstring& name) const;
  // Renames the plain file or folder at from to the free name to, both inside the held folder.
  // A link at from is not moved (a move through it would move its target).
  bool rename(const std::wstring& from, const std::wstring& to) const;
  // The names inside the held folder with what the listing says of each ("." and ".." left out).
  struct Entry {
    std::wstring name;
    DWORD attributes;
  };
  std::vector<Entry> list() const;

 private:
  bool holdElement(const std::wstring& path, bool create);
  bool removeLinkItself(const std::wstring& path) const;

  std::wstring folder_;
  std::wstring stoppedAt_;
  int error_ = kHeldWayOk;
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
