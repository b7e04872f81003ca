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

// Deletes name inside the held folder with one log line saying whether it worked; true when
// nothing stands there afterwards.
bool deleteFileLogged(const HeldWay& way, const std::wstring& name);
// Deletes everything inside the held folder that can be deleted; the folder itself stays, and
// so do the folders on the way to a file that could not be deleted. Junctions and symbolic
// links inside are removed as links and never entered, so their targets are untouched.
void emptyHeldFolder(const HeldWay& way, const DeletedFileFn& onFile = nullptr);
// emptyHeldFolder of folder, held from its userOwnedBase (a shell folder such as %APPDATA% on
// the way is judged like any other: the user can make it a link); skipped (and logged) when the
// way to it cannot be held. An empty folder name deletes nothing.
void emptyDirectory(const std::wstring& folder, const DeletedFileFn& onFile = nullptr);
// deleteFileLogged of the file at path, held from its folder's userOwnedBase; skipped (and
// logged) when the way to it cannot be held.
bool deleteUserFile(const std::wstring& path);
