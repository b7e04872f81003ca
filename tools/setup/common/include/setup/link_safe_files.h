// Emptying and deleting below folders the user can change, through the held way (held_way.h):
// both setup programs run elevated, and a link planted there would aim a delete anywhere. The
// installer's clean-up, the uninstaller's removal and the install record's item removal all
// delete through this module.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

#include "setup/held_way.h"

// Called with each file's path after its delete was tried.
using DeletedFileFn = std::function<void(const std::wstring&)>;

// True when path lies at or below base and neither path nor any folder between base and path
// is a junction or symbolic link (a missing element is no link). base itself is the caller's
// to trust. Quiet.
bool reachedWithoutLink(const std::wstring& base, const std::wstring& path);
// reachedWithoutLink, with a log line naming the step that is skipped when it fails.
bool mayChangeBelow(const std::wstring& base, const std::wstring& path, const wchar_t* step);
// True when a folder on the way from base to base + relative (the last element excluded) is a
// junction or symbolic link: a path through it may land anywhere.
bool passesThroughLink(const std::wstring& base, const std::wstring& relative);
// Deletes name inside the held folder with one log line saying whether it worked; true when
// nothing stands there afterwards.
bool deleteFileLogged(const HeldWay& way, const std::wstring& name);
// Deletes everything inside the held folder that can be deleted; the folder itself stays, and
// so do the folders on the way to a file that could not be deleted. Junctions and symbolic
// links inside are removed as links and never entered, so their targets are untouched.
void emptyHeldFolder(const HeldWay& way, const DeletedFileFn& onFile = nullptr);
// emptyHeldFolder of folder, reached from base; skipped (and logged) when the way to it
// cannot be held. An empty folder name deletes nothing.
void emptyDirectoryBelow(const std::wstring& base, const std::wstring& folder,
                         const DeletedFileFn& onFile = nullptr);
// emptyDirectoryBelow from the folder's userOwnedBase.
void emptyDirectory(const std::wstring& folder, const DeletedFileFn& onFile = nullptr);
// deleteFileLogged of the file at path, reached from base; skipped (and logged) when the way
// to it cannot be held.
bool deleteFileBelow(const std::wstring& base, const std::wstring& path);
