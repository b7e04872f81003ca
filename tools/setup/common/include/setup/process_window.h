// Finding a window of another process.
#pragma once
#include <windows.h>
#include <string>

// First top-level window of the process whose class name equals className (no case).
HWND findProcessWindow(DWORD processId, const std::wstring& className);
