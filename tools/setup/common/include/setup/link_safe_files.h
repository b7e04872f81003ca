// Deleting below folders the user can change, never through a junction or symbolic link: both
// setup programs run elevated, and a link planted there would aim a delete anywhere. The
// installer's clean-up, the uninstaller's removal and the install record's item removal all
// delete through this module.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

// Called with each file's path after its delete was tried.
using DeletedFileFn = std::function<void(const std::wstring&)>;

// True for the attributes of a junction or symbolic link (false for INVALID_FILE_ATTRIBUTES).
bool isLinkAttributes(DWORD attrs);
// The one rule for every file or folder an elevated setup program empties, deletes, writes or
// truncates below a place the user can change: true only when path lies at or below base and
// neither path nor any folder between base and path is a junction or symbolic link (a missing
// element is no link). base itself is the caller's to trust. Quiet: the log file uses it too.
bool reachedWithoutLink(const std::wstring& base, const std::wstring& path);
// reachedWithoutLink, with a log line naming the step that is skipped when it fails.
bool mayChangeBelow(const std::wstring& base, const std::wstring& path, const wchar_t* step);
// True when a folder on the way from base to base + relative (the last element excluded) is a
// junction or symbolic link: a path through it may land anywhere.
bool passesThroughLink(const std::wstring& base, const std::wstring& relative);
// DeleteFileW with one log line saying whether it worked; true when the file is gone.
bool deleteFileLogged(const std::wstring& path);
// Deletes everything inside folder that can be deleted (trailing backslash or not); the folder
// itself stays, and so do the folders on the way to a file that could not be deleted. Junctions
// and symbolic links inside are removed as links and never entered, so their targets are
// untouched. An empty folder name deletes nothing.
void emptyDirectory(const std::wstring& folder, const DeletedFileFn& onFile = nullptr);
// emptyDirectory of a folder below base, skipped (and logged) unless mayChangeBelow allows it.
void emptyDirectoryBelow(const std::wstring& base, const std::wstring& folder,
                         const DeletedFileFn& onFile = nullptr);
// deleteFileLogged of a file below base, skipped (and logged) unless mayChangeBelow allows it.
bool deleteFileBelow(const std::wstring& base, const std::wstring& path);
