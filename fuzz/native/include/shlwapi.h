// Native stand-in: which paths exist is set by the fuzz target (native_files.h).
#pragma once
#include <windows.h>

BOOL PathFileExistsW(LPCWSTR path);
