// Folder and file operations of the setup programs.
#pragma once
#include <windows.h>
#include <string>

// Deletes everything inside folder that can be deleted; the folder itself stays. Junctions and
// symbolic links are removed as links and never entered, so their targets are untouched.
void emptyDirectory(const std::wstring& folder);
// Shell rename, then MoveFileW; 0 on success, else the move's error code (1 when that is 0).
int renameFile(const std::wstring& from, const std::wstring& to);
// First top-level window of the process whose class name equals className (no case).
HWND findProcessWindow(DWORD processId, const std::wstring& className);
