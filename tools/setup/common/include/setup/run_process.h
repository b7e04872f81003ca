// Starting a program by its full path.
#pragma once
#include <windows.h>
#include <string>

// Starts application (full path, never searched for) with the given command line. waitMs 0:
// don't wait. Returns false when the process could not be started.
bool runProcess(const std::wstring& application, const std::wstring& commandLine,
                const std::wstring& workingFolder, DWORD waitMs, bool hidden);
