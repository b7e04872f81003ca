// Locks, memory, the command line and report boxes of the stand-in.
#include <stdio.h>
#include <stdlib.h>

#include <time.h>
#include <unistd.h>

#include <mutex>

#include <windows.h>

// Recursive, so a thread may enter a section it already holds, as with a Windows critical section.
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

// calloc returns zeroed memory, as freshly committed pages are; the address, type and protection
// are ignored, and VirtualFree frees the block whatever the type.
void* VirtualAlloc(void*, size_t size, DWORD, DWORD) { return calloc(1, size); }
BOOL VirtualFree(void* address, size_t, DWORD) {
  free(address);
  return TRUE;
}
void Sleep(DWORD) {}
BOOL IsBadReadPtr(const void*, size_t) { return FALSE; }

LPWSTR GetCommandLineW(void) {
  // A writable static array, since the result is a non-const LPWSTR.
  static wchar_t line[] = L"fuzz /disablemempool";
  return line;
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
  fprintf(stderr, "%ls: %ls\n", caption ? caption : L"", text ? text : L"");
  abort();
}
void DebugBreak(void) { abort(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  // Nanoseconds, matching the frequency of 1e9 below, so counter divided by frequency gives
  // seconds; GetTickCount64 divides by 1e6 for milliseconds.
  counter->QuadPart = static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  return TRUE;
}
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000000000;
  return TRUE;
}
uint64_t GetTickCount64(void) {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<uint64_t>(c.QuadPart) / 1000000;
}
DWORD GetCurrentThreadId(void) { return static_cast<DWORD>(gettid()); }
