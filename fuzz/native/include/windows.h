// Native stand-in for the few Windows declarations that the fuzzed readers use: the types, the
// UTF-8 text conversions and file calls that fail. Only what the fuzzed code calls is here.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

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
#define __declspec(x)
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

// No files: every open fails.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL CloseHandle(HANDLE handle);
