// Starting a program by its full path: the one way both setup programs start another program.
#pragma once
#include <windows.h>
#include <string>

// The longest command line runProcess passes on: a cut one could lose a closing quote and
// change what the program is told.
constexpr size_t kRunProcessCommandMax = 4096;

// Starts program (a full path, used as the application name so nothing is searched for) with
// the command line "\"program\"" followed by a blank and arguments when there are any. The
// current folder is workingFolder, or the caller's when empty. waitMs 0: don't wait; otherwise
// waits at most that long for the end. False when it could not be started or the command line
// does not fit.
bool runProcess(const std::wstring& program, const std::wstring& arguments,
                const std::wstring& workingFolder, DWORD waitMs, bool hidden);
