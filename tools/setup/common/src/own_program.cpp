/*
 * Finds the running program's full path from its module file name, and its folder by splitting
 * that path; both give an empty string on failure.
 */
#include "setup/own_program.h"

#include <windows.h>

#include "setup/held_way.h"

std::wstring ownProgramPath() {
  wchar_t exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // A path cut at MAX_PATH names another file.
  return (n == 0 || n >= MAX_PATH) ? std::wstring() : std::wstring(exe, n);
}

std::wstring ownProgramFolder() {
  std::wstring folder, name;
  return splitPath(ownProgramPath(), &folder, &name) ? folder : std::wstring();
}
