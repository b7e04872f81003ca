/*
 * Backs PathFileExistsW with a process-wide set that the fuzz target fills and clears, while every
 * file open, size and read call fails.
 */
#include <set>
#include <string>

#include <shlwapi.h>

#include "native_files.h"

namespace {
std::set<std::wstring>& existing() {
  static std::set<std::wstring> paths;
  return paths;
}
}  // namespace

void native_files_clear() { existing().clear(); }
void native_files_add(const std::wstring& path) { existing().insert(path); }

// Exact, case-sensitive match against the added strings; a null path gives FALSE.
BOOL PathFileExistsW(LPCWSTR path) { return path && existing().count(path) ? TRUE : FALSE; }

HANDLE CreateFileW(LPCWSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  return INVALID_HANDLE_VALUE;
}
BOOL GetFileSizeEx(HANDLE, LARGE_INTEGER*) { return FALSE; }
BOOL ReadFile(HANDLE, void*, DWORD, DWORD*, void*) { return FALSE; }
BOOL CloseHandle(HANDLE) { return FALSE; }
