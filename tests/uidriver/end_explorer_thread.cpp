// end_explorer_thread.exe [WAIT_MS]: ends one thread of each desktop explorer of the Wine prefix,
// as an explorer's own threads end now and then (its clipboard thread at start-up under the null
// graphics driver), then waits up to WAIT_MS (default 5000) for that explorer to end, which it
// does when Wine closes its desktop. Prints a line per explorer: "PID ended" or "PID runs".
// Exit code 0 when it found an explorer, 1 when none, 2 on a failure.
//
// It uses no window function, so it is on no desktop and leaves every desktop's count alone.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  const DWORD waitMs = argc > 1 ? static_cast<DWORD>(wcstoul(argv[1], nullptr, 10)) : 5000;
  // A thread that returns at once: Sleep(0) has the thread routine's shape, and kernel32 is at
  // the same address in every process of the prefix.
  auto quick = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "Sleep")));
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (!quick || snap == INVALID_HANDLE_VALUE) return 2;
  PROCESSENTRY32W pe = {};
  pe.dwSize = sizeof pe;
  int found = 0;
  for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
    if (_wcsicmp(pe.szExeFile, L"explorer.exe") != 0) continue;
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                     PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ |
                                     SYNCHRONIZE,
                                 FALSE, pe.th32ProcessID);
    if (!process) continue;
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, quick, nullptr, 0, nullptr);
    if (!thread) {
      std::printf("%lu: cannot start a thread: %lu\n", pe.th32ProcessID, GetLastError());
      CloseHandle(process);
      return 2;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    const bool ended = WaitForSingleObject(process, waitMs) == WAIT_OBJECT_0;
    std::printf("%lu %s\n", pe.th32ProcessID, ended ? "ended" : "runs");
    CloseHandle(process);
    found++;
  }
  CloseHandle(snap);
  std::fflush(stdout);
  return found ? 0 : 1;
}
