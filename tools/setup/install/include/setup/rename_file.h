// Moving a file aside, as the extraction does with a file it cannot overwrite.
#pragma once
#include <string>

#include "setup/held_way.h"

// Renames from to the free name to, both inside the held folder and never through a link; 0 on
// success, else the system's error code (1 when it gave none).
int renameFile(const HeldWay& way, const std::wstring& from, const std::wstring& to);
