// Native stand-in for the few Windows declarations that the fuzzed readers use: the types, the
// UTF-8 text conversions and file calls that fail. Only what the fuzzed code calls is here.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <malloc.h>
#include <string.h>
#include <time.h>
#include <wchar.h>
#include <wctype.h>

typedef int BOOL;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HWND;
typedef const char* LPCSTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef char* LPSTR;
typedef union {
  struct { uint32_t LowPart; int32_t HighPart; };
  int64_t QuadPart;
} LARGE_INTEGER;
typedef union {
  struct { uint32_t LowPart; uint32_t HighPart; };
  uint64_t QuadPart;
} ULARGE_INTEGER;

#define WINAPI
#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
#define CP_ACP 0
#define CP_UTF8 65001
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 1u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define ZeroMemory(p, n) memset((p), 0, (n))

// UTF-8 both ways (CP_ACP is read as UTF-8 too). wchar_t here holds one code point; invalid
// input becomes U+FFFD, as the system's conversion does with no flags.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, wchar_t* out,
                        int units);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* text, int units, char* out,
                        int bytes, const char* defaultChar, BOOL* usedDefault);

// Critical sections on a recursive mutex of the stand-in.
typedef struct { void* mutex; } CRITICAL_SECTION;
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

#define MEM_COMMIT 0x1000u
#define MEM_RESERVE 0x2000u
#define MEM_RELEASE 0x8000u
#define PAGE_READWRITE 0x04u
void* VirtualAlloc(void* address, size_t size, DWORD type, DWORD protect);
BOOL VirtualFree(void* address, size_t size, DWORD type);
void Sleep(DWORD ms);
// Every pointer the stand-in is asked about is readable; the address checks catch the rest.
BOOL IsBadReadPtr(const void* p, size_t n);
#define _msize(p) malloc_usable_size(p)

// The clocks: a monotonic counter in nanoseconds and milliseconds since it started.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
uint64_t GetTickCount64(void);
#define _time64(t) time(t)
DWORD GetCurrentThreadId(void);

// The command line of a fuzz target: "/disablemempool" hands every framework block to the C
// heap, where the address checks see each one.
LPWSTR GetCommandLineW(void);

#define MB_SERVICE_NOTIFICATION 0x00200000u
// A report box of the stand-in prints the text and aborts, which the fuzzer counts as a finding.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
void DebugBreak(void);

// No files: every open fails.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL CloseHandle(HANDLE handle);
