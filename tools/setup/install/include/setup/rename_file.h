// Moving a file aside, as the extraction does with a file it cannot overwrite.
#pragma once
#include <string>

// Shell rename, then MoveFileW; 0 on success, else the move's error code (1 when that is 0).
int renameFile(const std::wstring& from, const std::wstring& to);
