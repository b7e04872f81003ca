// Small helpers of the setup tests: scratch folders and whole-file reads and writes.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "process_start.h"
#include "setup/install_manifest.h"
#include "setup/link_safe_files.h"
#include "setup/own_program.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

inline std::wstring scratchFolder(const std::wstring& name) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + L"setuptest_" + name + L"\\";
  emptyDirectory(dir);
  ensureDirectory(dir);
  return dir;
}

// The text of the product's install record: its first line, then body.
inline std::string recordText(const std::string& body) {
  return std::string(kManifestHeaderLine) + "\r\n" + body;
}

// For test messages.
inline std::string utf8(const std::wstring& s) { return toMultiByte(s.c_str(), -1, CP_UTF8); }

inline std::string readAll(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE |
                         FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string("<missing>");
  std::string out;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
  CloseHandle(h);
  return out;
}

inline bool writeAll(const std::wstring& path, const std::string& data) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr) &&
            n == data.size();
  CloseHandle(h);
  return ok;
}

inline bool fileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::wstring asWide(const std::string& bytes) {
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

// What this process's setup log holds, without its byte order mark.
inline std::wstring processLog() {
  const std::string bytes = readAll(SetupLogFile::instance().filePath());
  return bytes.size() < 2 ? std::wstring() : asWide(bytes.substr(2));
}

// Points this process's setup log at a file of its own, begun afresh: a case that reads the log
// runs beside others that write theirs.
inline void useOwnLog(const std::wstring& name) {
  setLogFileName(name);
  DeleteFileW(SetupLogFile::instance().filePath().c_str());
}

// text split at its line ends ("\r\n"); *rest (when given) gets what follows the last one.
inline std::vector<std::wstring> textLines(const std::wstring& text, std::wstring* rest = nullptr) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (rest) *rest = text.substr(start);
  return lines;
}

// Points this process's TEMP at a folder of its own: payload items under "TEMP\" land there,
// and test cases run as parallel processes.
inline std::wstring useOwnTemp(const std::wstring& name) {
  std::wstring dir = scratchFolder(name + L"_temp");
  SetEnvironmentVariableW(L"TEMP", dir.c_str());
  return dir;
}

// The stand-in client built beside the tests.
inline std::wstring standinPath() { return ownProgramFolder() + L"setup_standin_client.exe"; }

// Starts a copy of the stand-in client as <folder><name> and waits until it runs.
inline HANDLE startProgramAs(const std::wstring& folder, const std::wstring& name) {
  std::wstring exe = folder + name;
  if (!CopyFileW(standinPath().c_str(), exe.c_str(), FALSE)) {
    const DWORD error = GetLastError();
    ADD_FAILURE() << "cannot copy the stand-in to " << toMultiByte(exe.c_str(), -1, CP_UTF8)
                  << ", error " << error;
    return nullptr;
  }
  wchar_t eventName[64];
  static LONG serial = 0;
  wsprintfW(eventName, L"setup_standin_ready_%lu_%ld", GetCurrentProcessId(),
            InterlockedIncrement(&serial));
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName);
  std::wstring cmd = L"\"" + exe + L"\" " + eventName;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!testsupport::startProcess(exe.c_str(), cmd, FALSE, &si, &pi)) {
    const DWORD error = GetLastError();
    ADD_FAILURE() << "cannot start " << toMultiByte(exe.c_str(), -1, CP_UTF8) << ", error "
                  << error;
    CloseHandle(ready);
    return nullptr;
  }
  CloseHandle(pi.hThread);
  WaitForSingleObject(ready, 10000);
  CloseHandle(ready);
  return pi.hProcess;
}

// Starts a copy of the stand-in as <folder>Tandrel.exe and waits until it runs.
inline HANDLE startClient(const std::wstring& folder) {
  return startProgramAs(folder, L"Tandrel.exe");
}

// The descriptor of the folder at path as security descriptor text, its DACL only.
inline std::wstring folderDacl(const std::wstring& path) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr, &sd) != ERROR_SUCCESS)
    return std::wstring();
  wchar_t* text = nullptr;
  std::wstring out;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1,
                                                           DACL_SECURITY_INFORMATION, &text,
                                                           nullptr))
    out = text;
  LocalFree(text);
  LocalFree(sd);
  return out;
}

// Whether this system keeps a folder's descriptor as set: this Wine derives every descriptor
// from the Unix mode bits and keeps none that is set, so a descriptor check can only be made
// where it does.
inline bool systemKeepsDescriptors() {
  static const wchar_t kProbe[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
  const std::wstring dir = scratchFolder(L"descriptor_probe") + L"probe";
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProbe, SDDL_REVISION_1, &sd,
                                                            nullptr))
    return false;
  SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
  const bool made = CreateDirectoryW(dir.c_str(), &sa) != FALSE;
  LocalFree(sd);
  return made && folderDacl(dir) == kProbe;
}

// Checks the folder's DACL text where the system keeps descriptors; says so in the test's
// output where it does not.
inline void expectFolderDacl(const std::wstring& folder, const std::wstring& dacl) {
  if (systemKeepsDescriptors()) {
    EXPECT_EQ(folderDacl(folder), dacl) << utf8(folder);
  } else {
    std::printf("descriptor of %s not checked: this system keeps no descriptor set on a file\n",
                utf8(folder).c_str());
  }
}
