// exitcode.exe [--hold-event NAME | --hold-mutex NAME] PROGRAM [ARGS...]: runs the program, waits for it and prints its whole exit code
// as a signed decimal line (Wine hands Linux only the low 8 bits). Its own result is 0 when the
// program ran, 1 when it could not be started. A line "kill" on its input, or the end of its
// input, terminates the program (exit code 99), so a test never leaves a client behind.
// --hold-event NAME keeps a named event of that name while the program runs (a kernel object
// that is not a mutex, taking the name the program wants for its own mutex); --hold-mutex NAME
// keeps a mutex of that name, as another instance of the program would.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "process_start.h"

static HANDLE g_process = nullptr;

static DWORD WINAPI watchInput(void*) {
  char line[64];
  while (fgets(line, sizeof line, stdin)) {
    if (strncmp(line, "kill", 4) == 0) break;
  }
  TerminateProcess(g_process, 99);
  return 0;
}

static std::wstring quote(const wchar_t* arg) {
  std::wstring out = L"\"";
  for (const wchar_t* p = arg; *p; ++p) {
    if (*p == L'"') out += L'\\';
    out += *p;
  }
  return out + L"\"";
}

int wmain(int argc, wchar_t** argv) {
  HANDLE held = nullptr;
  const bool holdEvent = argc >= 3 && wcscmp(argv[1], L"--hold-event") == 0;
  const bool holdMutex = argc >= 3 && wcscmp(argv[1], L"--hold-mutex") == 0;
  if (holdEvent || holdMutex) {
    held = holdEvent ? CreateEventW(nullptr, TRUE, FALSE, argv[2])
                     : CreateMutexW(nullptr, FALSE, argv[2]);
    if (!held) {
      printf("start failed %lu\n", GetLastError());
      return 1;
    }
    argc -= 2;
    argv += 2;
  }
  if (argc < 2) {
    fprintf(stderr, "usage: exitcode [--hold-event NAME | --hold-mutex NAME] PROGRAM [ARGS...]\n");
    return 1;
  }
  std::wstring line = quote(argv[1]);
  for (int i = 2; i < argc; ++i) line += L" " + quote(argv[i]);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // A start that died in Wine's own start-up is tried once more; every other failure is the
  // program's own.
  if (!testsupport::startProcess(argv[1], line, FALSE, &si, &pi)) {
    printf("start failed %lu\n", GetLastError());
    return 1;
  }
  printf("pid %lu\n", pi.dwProcessId);
  fflush(stdout);
  g_process = pi.hProcess;
  CloseHandle(CreateThread(nullptr, 0, watchInput, nullptr, 0, nullptr));
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  printf("exit %d\n", static_cast<int>(code));
  fflush(stdout);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (held) CloseHandle(held);
  return 0;
}
