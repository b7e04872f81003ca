#include "setup/client_process.h"

#include <tlhelp32.h>

#include "setup/process_window.h"
#include "setup/setup_log.h"
#include "setup/setup_paths.h"

namespace {
const int kQuitRounds = 20;
const DWORD kQuitPauseMs = 100;
const DWORD kEndWaitMs = 60000;
}  // namespace

std::wstring clientExeName() { return std::wstring(kProductName) + L".exe"; }

std::wstring clientExePath(const std::wstring& installDir) { return installDir + clientExeName(); }

bool processProgramPath(DWORD pid, std::wstring* path) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snap == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32W me = {};
  me.dwSize = sizeof me;
  bool ok = Module32FirstW(snap, &me) != FALSE;
  if (ok) *path = me.szExePath;
  CloseHandle(snap);
  return ok;
}

bool findClientProcess(const std::wstring& installDir, DWORD* processId) {
  const std::wstring exeName = std::wstring(kProductName) + L".exe";
  const std::wstring exePath = clientExePath(installDir);
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W pe = {};
  pe.dwSize = sizeof pe;
  bool found = false;
  for (BOOL more = Process32FirstW(snap, &pe); more && !found; more = Process32NextW(snap, &pe)) {
    if (compareNoCase(pe.szExeFile, exeName) != 0) continue;
    std::wstring path;
    if (processProgramPath(pe.th32ProcessID, &path) && compareNoCase(path, exePath) == 0) {
      if (processId) *processId = pe.th32ProcessID;
      found = true;
    }
  }
  CloseHandle(snap);
  return found;
}

void quitApp(DWORD processId) {
  if (HWND w = findProcessWindow(processId, kClientQuitWindowClass)) {
    PostMessageW(w, kClientQuitMessage, 0, 0);
    printLog(L"WQSetupDecompressor::_quitApp, post message (WM_APP + 601) to app for quit.");
  }
  HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
  if (!h) {
    printLog(L"WQSetupDecompressor::_quitApp, OpenProcess return NULL, app already quit.");
    return;
  }
  if (WaitForSingleObject(h, 500) == WAIT_TIMEOUT) {
    printLog(L"WQSetupDecompressor::_quitApp, WaitForSingleObject time-out, will terminate "
             L"process.");
    // The client's single-instance mutex goes only with its process, and the module snapshot
    // stops seeing a process that is still ending: wait for the end itself, or a client started
    // right after the install finds the old one's mutex and leaves at once.
    if (TerminateProcess(h, 0)) WaitForSingleObject(h, kEndWaitMs);
  }
  CloseHandle(h);
}

bool quitAllClients(const std::wstring& installDir, const ICancelCheck* cancel) {
  // Bounded: a client that can be neither opened nor ended must not keep the installer spinning;
  // its locked files then take the ".old" path.
  for (int round = 0; round < kQuitRounds; ++round) {
    DWORD pid = 0;
    if (!findClientProcess(installDir, &pid)) return true;
    if (cancel && cancel->isCancelled()) return false;
    quitApp(pid);
    if (round > 0) Sleep(kQuitPauseMs);
  }
  return !findClientProcess(installDir, nullptr);
}
