/*
 * Implements the shared test helpers with plain Win32 calls: a uniquely named temp folder removed
 * recursively on destruction, whole-file reading and writing, an existence check, the running
 * program's folder, and starting a program and waiting for its exit code. Failures show only
 * through return values, and TempDir ignores errors from creating and removing.
 */
#include "test_support.h"

#include <shellapi.h>

#include "process_start.h"

namespace vqtest {

namespace {
// Depth-first: files are set to normal so read-only ones can be deleted, subfolders are emptied by
// recursion, and the folder goes last, failing quietly if anything inside stayed.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring full = dir + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}
}  // namespace

TempDir::TempDir(const wchar_t* tag) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  // Process id, tick count and an interlocked per-process counter keep two folders made in the
  // same millisecond apart.
  static LONG counter = 0;
  wchar_t name[128];
  _snwprintf(name, 128, L"%ls_%lu_%lu_%ld", tag, GetCurrentProcessId(), GetTickCount(),
             InterlockedIncrement(&counter));
  // _snwprintf does not terminate a truncated result, hence the explicit zero.
  name[127] = 0;
  path_ = std::wstring(base) + name;
  CreateDirectoryW(path_.c_str(), nullptr);
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string ReadFileBytes(const std::wstring& path) {
  // FILE_SHARE_WRITE lets the file be read while another handle still has it open for writing.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string data;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
  CloseHandle(f);
  return data;
}

bool WriteFileBytes(const std::wstring& path, const std::string& data) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &put, nullptr) &&
            put == data.size();
  CloseHandle(f);
  return ok;
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH * 2] = {0};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring p = path;
  // Cuts at the last separator, dropping it and the file name.
  return p.substr(0, p.find_last_of(L"\\/"));
}

long RunAndWait(const std::wstring& exe, const std::wstring& args) {
  std::wstring cmd = L"\"" + exe + L"\" " + args;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!testsupport::startProcess(exe.c_str(), cmd, FALSE, &si, &pi)) return -1;
  // Waits at most 60 seconds; a program still running then reports STILL_ACTIVE as its code.
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(code);
}

}  // namespace vqtest
