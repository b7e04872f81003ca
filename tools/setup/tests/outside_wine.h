// What the setup tests do to the prefix's files from outside Wine, where Windows sharing rules
// do not hold: the way another program of the machine could move a folder a setup program
// holds open. Wine starts a Unix program given by its Z: path.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "setup/setup_paths.h"

// The Unix path of a Windows path under Wine; empty when there is none.
inline std::string unixPathOf(const std::wstring& path) {
  typedef char*(__cdecl * ToUnix)(const wchar_t*);
  const auto toUnix = reinterpret_cast<ToUnix>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
  if (!unix) return std::string();
  std::string out(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

// Starts the Unix program at the absolute path argv[0] with argv, then waits, 30 s at most,
// until done() says its work is seen (Wine gives no process to wait on for a Unix program).
// Arguments with a blank or a quote are refused.
inline bool runUnixProgram(const std::vector<std::string>& argv,
                           const std::function<bool()>& done) {
  std::wstring command;
  for (const std::string& arg : argv) {
    if (arg.empty() || arg.find_first_of(" \t\"") != std::string::npos) return false;
    if (!command.empty()) command += L' ';
    command += toWideChar(arg.c_str(), static_cast<int>(arg.size()), CP_UTF8);
  }
  std::wstring program = L"Z:" + command.substr(0, command.find(L' '));
  for (wchar_t& c : program)
    if (c == L'/') c = L'\\';
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    Sleep(50);
  }
  return false;
}

// Moves folder aside to folder + "_moved" and puts a symbolic link to target at its name, from
// outside Wine. Empty when done, else what failed.
inline std::string swapForLinkFromOutside(const std::wstring& folder, const std::wstring& target) {
  std::wstring trimmed = folder;
  while (!trimmed.empty() && trimmed.back() == L'\\') trimmed.pop_back();
  const std::string from = unixPathOf(trimmed);
  const std::string to = unixPathOf(target);
  if (from.empty() || to.empty()) return "no Unix path";
  const std::wstring moved = trimmed + L"_moved";
  if (!runUnixProgram({"/bin/mv", from, from + "_moved"},
                      [&] { return GetFileAttributesW(moved.c_str()) != INVALID_FILE_ATTRIBUTES; }))
    return "mv " + from + " failed";
  if (!runUnixProgram({"/bin/ln", "-s", to, from}, [&] {
        const DWORD attrs = GetFileAttributesW(trimmed.c_str());
        return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
      }))
    return "ln -s " + to + " " + from + " failed";
  return std::string();
}
