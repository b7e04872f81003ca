// Stands in for System32\netsh.exe in the test prefix: appends its whole command line (UTF-8)
// to C:\netsh_record.txt and exits 0.
#include <windows.h>

int wmain() {
  const wchar_t* cmd = GetCommandLineW();
  int n = WideCharToMultiByte(CP_UTF8, 0, cmd, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return 1;
  char* buf = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, n + 2));
  WideCharToMultiByte(CP_UTF8, 0, cmd, -1, buf, n, nullptr, nullptr);
  buf[n - 1] = '\r';
  buf[n] = '\n';
  HANDLE h = CreateFileW(L"C:\\netsh_record.txt", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(h, buf, n + 1, &written, nullptr);
  CloseHandle(h);
  return 0;
}
