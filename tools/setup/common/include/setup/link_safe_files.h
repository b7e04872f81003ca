// Deleting below folders the user can change, never through a junction or symbolic link.
#pragma once
#include <windows.h>
#include <string>

// Deletes everything inside folder that can be deleted; the folder itself stays. Junctions and
// symbolic links are removed as links and never entered, so their targets are untouched.
void emptyDirectory(const std::wstring& folder);
// True when a folder on the way from base to base + relative (the last element excluded) is a
// junction or symbolic link: a path through it may land anywhere.
bool passesThroughLink(const std::wstring& base, const std::wstring& relative);
// DeleteFileW with one log line saying whether it worked; true when the file is gone.
bool deleteFileLogged(const std::wstring& path);
