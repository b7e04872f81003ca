/* A stand-in program for process-start tests. Every start appends one line, "<own path>\t<command
   line>", UTF-8, to the file named by VQTEST_MARKER_FILE. Plain C on kernel32 only, so copies of
   it run from any folder. */
#include <windows.h>

static void append_utf8(HANDLE f, const wchar_t* text) {
  char buf[4096];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, sizeof buf, NULL, NULL);
  DWORD put = 0;
  if (n > 1) WriteFile(f, buf, (DWORD)(n - 1), &put, NULL);
}

int main(void) {
  wchar_t marker[MAX_PATH];
  wchar_t self[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"VQTEST_MARKER_FILE", marker, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 2;
  if (GetModuleFileNameW(NULL, self, MAX_PATH) == 0) return 3;
  HANDLE f = CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (f == INVALID_HANDLE_VALUE) return 4;
  append_utf8(f, self);
  append_utf8(f, L"\t");
  append_utf8(f, GetCommandLineW());
  append_utf8(f, L"\n");
  CloseHandle(f);
  return 0;
}
