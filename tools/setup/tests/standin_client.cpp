// A stand-in for the client program: records its current folder and command line (UTF-8) in
// C:\standin_record.txt, which appears whole or not at all, signals the event named by its first
// argument when there is one, then waits to be ended.
#include <windows.h>

static void record() {
  wchar_t text[2048] = {};
  DWORD n = GetCurrentDirectoryW(1024, text);
  lstrcatW(text + n, L"\n");
  lstrcpynW(text + n + 1, GetCommandLineW(), 1000);
  char utf8[6144] = {};
  int len = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  // Written beside the record and moved into place whole: the tests poll for the record and read
  // it as soon as it exists, which must never be between its creation and its write.
  HANDLE h = CreateFileW(L"C:\\standin_record.txt.part", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE || len <= 0) return;
  DWORD written = 0;
  BOOL whole = WriteFile(h, utf8, len - 1, &written, nullptr) && written == DWORD(len - 1);
  CloseHandle(h);
  if (whole)
    MoveFileExW(L"C:\\standin_record.txt.part", L"C:\\standin_record.txt",
                MOVEFILE_REPLACE_EXISTING);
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
