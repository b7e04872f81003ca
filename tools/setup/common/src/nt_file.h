// File steps named relative to an open folder handle (the native API's RootDirectory), so that
// what they reach is decided by the folder the handle holds, not by a path that may lead
// elsewhere by the time it is used. Used by HeldWay only.
//
// Every call leaves the system's error code (a Win32 code) in GetLastError() when it fails.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace ntfile {

// 0 for a name that stays inside the folder it is given to: not empty, not "." or "..", no
// longer than a counted string can carry (kLongestItemName), and holding no separator, stream
// colon, wildcard or control character. Otherwise the name error that refuses it:
// ERROR_FILENAME_EXCED_RANGE for a name too long, ERROR_INVALID_NAME for any other.
DWORD plainNameError(const std::wstring& name);
bool isPlainName(const std::wstring& name);

struct Opened {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool created = false;  // made by this very call
};

// NtCreateFile of name inside folder (empty name: the folder itself again), never following a
// link at name (FILE_OPEN_REPARSE_POINT). disposition is the native FILE_OPEN, FILE_CREATE or
// FILE_OPEN_IF; options add FILE_DIRECTORY_FILE or FILE_NON_DIRECTORY_FILE; sd is the
// security a created item gets (null: inherited). Synchronous I/O.
bool openBelow(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
               ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR sd, Opened* out);

// What the handle itself is (INVALID_FILE_ATTRIBUTES when the system cannot say).
DWORD handleAttributes(HANDLE h);
// The volume and file index that name the object behind the handle; false when unknown.
bool identity(HANDLE h, ULONGLONG* volume, ULONGLONG* index);
// The file index alone, as the handle's own file system keeps it: enough to tell apart the
// entries of one folder, and known on systems that look the volume up by the handle's path,
// which may be stale once the item was moved.
bool fileIndex(HANDLE h, ULONGLONG* index);

// What folder's own listing says stands at name (INVALID_FILE_ATTRIBUTES with
// ERROR_FILE_NOT_FOUND when nothing does). The listing names a link as a link on systems whose
// handles follow links even when told not to.
DWORD listedAttributes(HANDLE folder, const std::wstring& name);

struct Listed {
  std::wstring name;
  DWORD attributes;
};
// Everything in folder's listing but "." and "..". False when the listing failed.
bool listFolder(HANDLE folder, std::vector<Listed>* out);

// Marks the open item for deletion when its last handle closes.
bool markForDeletion(HANDLE h);
// Renames the open item to name inside folder. Without replace, anything standing at name
// refuses the rename; with it, a file at name is replaced in the same step (a folder there, or a
// file someone has open, still refuses it).
bool renameInto(HANDLE item, HANDLE folder, const std::wstring& name, bool replace = false);

}  // namespace ntfile
