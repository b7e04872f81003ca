// Reads back what an install left outside its folder, for the installer's end-to-end tests:
//   setup_readback reg KEY VALUE     -> "<text>\t<stored byte count>" (HKCU, REG_SZ)
//   setup_readback link FILE         -> "<target>\t<working folder>"
//   setup_readback folder CSIDL      -> the special folder's path
//   setup_readback key KEY           -> "present" or "absent" (HKCU)
//   setup_readback processes FOLDER  -> "<pid>\t<program file>" for each process started from
//                                       FOLDER or a folder below it (no line when none)
// UTF-8 lines on success (exit 0); exit 1 when the item cannot be read.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

// Converts in two calls: the first returns the UTF-8 byte count including the terminator, so the
// string is sized n - 1 and the second call puts the terminator in the std::string's own trailing
// slot. When the first call fails, n is 0 and an empty line is printed.
static void printLine(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  printf("%s\n", out.c_str());
}

// The value is read twice: once for its text and type, and once with no buffer, which only reports
// the byte count as stored. Example: L"abc" stored with its terminator prints "abc\t8", and stored
// without it prints "abc\t6". A missing key or value, a value too long for the buffer, or any type
// other than REG_SZ gives exit 1.
static int readReg(const wchar_t* key, const wchar_t* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return 1;
  wchar_t buf[2048] = {};
  // Holding back the last wchar_t keeps a zero after the data even when the value was stored
  // without a terminator, so std::wstring(buf) stops inside the buffer.
  DWORD size = sizeof buf - sizeof(wchar_t), type = 0, stored = 0;
  LONG rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegQueryValueExW(k, name, nullptr, nullptr, nullptr, &stored);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return 1;
  printLine(std::wstring(buf) + L"\t" + std::to_wstring(stored));
  return 0;
}

// Loads the .lnk through the shell link object inside an apartment entered and left by this call.
// A failed creation, interface query or load gives exit 1. The results of GetPath and
// GetWorkingDirectory are not checked, so either field can print empty.
static int readLink(const wchar_t* file) {
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  IPersistFile* pf = nullptr;
  int rc = 1;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf))) &&
      SUCCEEDED(pf->Load(file, STGM_READ))) {
    wchar_t t[MAX_PATH] = {}, w[MAX_PATH] = {};
    link->GetPath(t, MAX_PATH, nullptr, SLGP_UNCPRIORITY);
    link->GetWorkingDirectory(w, MAX_PATH);
    printLine(std::wstring(t) + L"\t" + w);
    rc = 0;
  }
  // Both interfaces are released before CoUninitialize, because they must not outlive the
  // apartment they were made in.
  if (pf) pf->Release();
  if (link) link->Release();
  CoUninitialize();
  return rc;
}

// Only "not found" counts as absent. Other open errors, such as access denied, give exit 1 rather
// than a misleading "absent".
static int readKey(const wchar_t* key) {
  HKEY k = nullptr;
  LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k);
  if (rc == ERROR_SUCCESS) RegCloseKey(k);
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return 1;
  printLine(rc == ERROR_SUCCESS ? L"present" : L"absent");
  return 0;
}

static int listProcesses(const wchar_t* folder) {
  std::wstring prefix = folder;
  if (prefix.empty() || prefix.back() != L'\\') prefix += L'\\';
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W entry = {};
  // Process32FirstW fails unless dwSize is set first.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry)) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!h) continue;
    wchar_t path[MAX_PATH] = {};
    DWORD n = MAX_PATH;
    // The length check keeps CompareStringOrdinal from reading past the end of a path shorter than
    // the prefix.
    if (QueryFullProcessImageNameW(h, 0, path, &n) && n >= prefix.size() &&
        CompareStringOrdinal(path, static_cast<int>(prefix.size()), prefix.c_str(),
                             static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL)
      printLine(std::to_wstring(entry.th32ProcessID) + L"\t" + path);
    CloseHandle(h);
  }
  CloseHandle(snap);
  return 0;
}

// Each command checks its own argument count. Anything else prints the usage and exits 2, which is
// kept apart from exit 1 for an item that cannot be read.
int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && wcscmp(argv[1], L"key") == 0) return readKey(argv[2]);
  if (argc == 3 && wcscmp(argv[1], L"processes") == 0) return listProcesses(argv[2]);
  if (argc == 4 && wcscmp(argv[1], L"reg") == 0) return readReg(argv[2], argv[3]);
  if (argc == 3 && wcscmp(argv[1], L"link") == 0) return readLink(argv[2]);
  if (argc == 3 && wcscmp(argv[1], L"folder") == 0) {
    wchar_t p[MAX_PATH] = {};
    // _wtoi yields 0 for text that is not a number, so a bad argument asks for CSIDL 0 instead of
    // failing. FALSE means a folder that does not exist is not created.
    if (!SHGetSpecialFolderPathW(nullptr, p, _wtoi(argv[2]), FALSE)) return 1;
    printLine(p);
    return 0;
  }
  fprintf(stderr, "usage: setup_readback reg KEY VALUE | link FILE | folder CSIDL | key KEY | "
                  "processes FOLDER\n");
  return 2;
}
