// Loading a DLL from the launcher's own folder only.
#pragma once

#include <windows.h>

// Loads file from the folder of the running program by its full path, so that neither the
// working folder nor PATH can supply it (the installer starts the client elevated with the
// per-user data folder as working folder). The DLL's own imports are searched from its folder
// first. Null on failure with GetLastError set as LoadLibrary sets it (126 for a missing file).
HMODULE loadBesideProgram(const wchar_t* file);
