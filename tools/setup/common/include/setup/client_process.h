// Finding and ending the client when it runs from the install folder.
#pragma once
#include <windows.h>
#include <string>

#include "setup/cancel_check.h"

// The window class the client may create for being asked to quit, and the message it takes.
constexpr const wchar_t kClientQuitWindowClass[] =
    L"Quillmoor_IPC_{864F3EDB-FA21-40ce-95A4-A480AB06C923}";
constexpr UINT kClientQuitMessage = WM_APP + 601;

// The program file of a process (its first module), as a full path; false when the process
// cannot be read.
bool processProgramPath(DWORD processId, std::wstring* program);
// installDir + "Tandrel.exe".
std::wstring clientExePath(const std::wstring& installDir);
// The client program's name in the install folder, "Tandrel.exe".
std::wstring clientExeName();
// A process named Tandrel.exe whose executable is the install folder's client.
bool findClientProcess(const std::wstring& installDir, DWORD* processId);
// Asks the client to quit, waits 500 ms, then terminates it with exit code 0.
void quitApp(DWORD processId);
// Ends clients of the install folder for a bounded number of rounds; true when none is left.
bool quitAllClients(const std::wstring& installDir, const ICancelCheck* cancel);
