// Locks, memory, the command line and report boxes of the stand-in.
#include <stdio.h>
#include <stdlib.h>

#include <mutex>

#include <windows.h>

void InitializeCriticalSection(CRITICAL_SECTION* cs) { cs->mutex = new std::recursive_mutex; }
void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  delete static_cast<std::recursive_mutex*>(cs->mutex);
  cs->mutex = nullptr;
}
void EnterCriticalSection(CRITICAL_SECTION* cs) {
  static_cast<std::recursive_mutex*>(cs->mutex)->lock();
}
void LeaveCriticalSection(CRITICAL_SECTION* cs) {
  static_cast<std::recursive_mutex*>(cs->mutex)->unlock();
}

void* VirtualAlloc(void*, size_t size, DWORD, DWORD) { return calloc(1, size); }
BOOL VirtualFree(void* address, size_t, DWORD) {
  free(address);
  return TRUE;
}
void Sleep(DWORD) {}
BOOL IsBadReadPtr(const void*, size_t) { return FALSE; }

LPWSTR GetCommandLineW(void) {
  static wchar_t line[] = L"fuzz /disablemempool";
  return line;
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
  fprintf(stderr, "%ls: %ls\n", caption ? caption : L"", text ? text : L"");
  abort();
}
void DebugBreak(void) { abort(); }
