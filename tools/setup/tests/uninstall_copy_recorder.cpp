// Stands in for the uninstaller's temporary copy: writes its command line and program path
// (UTF-16, one per line) to "started.txt" beside itself and exits.
#include <windows.h>

int wmain() {
  wchar_t exe[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  wchar_t record[MAX_PATH + 16] = {};
  lstrcpyW(record, exe);
  wchar_t* slash = record + lstrlenW(record);
  while (slash > record && *slash != L'\\') --slash;
  lstrcpyW(slash + 1, L"started.txt");
  HANDLE h = CreateFileW(record, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  const wchar_t* cmd = GetCommandLineW();
  WriteFile(h, cmd, lstrlenW(cmd) * sizeof(wchar_t), &written, nullptr);
  WriteFile(h, L"\n", sizeof(wchar_t), &written, nullptr);
  WriteFile(h, exe, lstrlenW(exe) * sizeof(wchar_t), &written, nullptr);
  CloseHandle(h);
  return 0;
}
