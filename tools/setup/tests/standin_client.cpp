// A stand-in for the client program: records its current folder and command line (UTF-8) in
// C:\standin_record.txt, signals the event named by its first argument when there is one, then
// waits to be ended.
#include <windows.h>

static void record() {
  wchar_t text[2048] = {};
  DWORD n = GetCurrentDirectoryW(1024, text);
  lstrcatW(text + n, L"\n");
  lstrcpynW(text + n + 1, GetCommandLineW(), 1000);
  char utf8[6144] = {};
  int len = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  HANDLE h = CreateFileW(L"C:\\standin_record.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE || len <= 0) return;
  DWORD written = 0;
  WriteFile(h, utf8, len - 1, &written, nullptr);
  CloseHandle(h);
}

int wmain(int argc, wchar_t** argv) {
  if (argc > 1) {
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (ready) SetEvent(ready);
  } else {
    record();
  }
  Sleep(60000);
  return 7;
}
