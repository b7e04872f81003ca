// The log: one UTF-8 line per DoLog2 call, appended to a daily file and sent to the debugger.
#include "vqcommon/log.h"

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <mutex>

#include "internal.h"

namespace JZ {
namespace log {

namespace {

// Reads the starting level cap as a decimal number. Unset, non-numeric or above 0xFFFF leaves
// every level on: "abc" leaves end at the start, so the result is 0xFFFF. "3" enables levels 0 to
// 3, and "12x" gives 12 because wcstoul stops at the x.
unsigned short InitialMaxLevel() {
  std::wstring v = vqcommon::EnvW(L"VQCOMMON_LOG_MAX_LEVEL");
  if (v.empty()) return 0xFFFF;
  wchar_t* end = nullptr;
  unsigned long n = wcstoul(v.c_str(), &end, 10);
  if (end == v.c_str() || n > 0xFFFF) return 0xFFFF;
  return static_cast<unsigned short>(n);
}

// Atomic so IsLogLevelEnabled can test the cap without taking g_mutex.
std::atomic<unsigned> g_maxLevel{InitialMaxLevel()};

// Everything below is guarded by g_mutex: lines from many threads never interleave.
std::mutex g_mutex;
// Read once at static initialisation; SetLogDirectory replaces it later.
std::wstring g_dirOverride = vqcommon::EnvW(L"VQCOMMON_LOG_DIR");
HANDLE g_file = INVALID_HANDLE_VALUE;
std::wstring g_openPath;
LogCaptureFn g_capture = nullptr;
void* g_captureUser = nullptr;

// Gives <dir>\<product>_YYYYMMDD.log with the local date zero-padded, so a new file starts each
// local day. An empty result makes OpenLocked fail, and the line then goes only to the debugger.
std::wstring CurrentPathLocked(const SYSTEMTIME& now) {
  std::wstring dir = g_dirOverride;
  if (dir.empty()) {
    dir = vqcommon::ProductDataFolder();
    if (dir.empty()) return std::wstring();
    dir += L"\\log";
  }
  wchar_t name[64];
  _snwprintf(name, 64, L"_%04u%02u%02u.log", now.wYear, now.wMonth, now.wDay);
  name[63] = 0;
  return dir + L"\\" + vqcommon::ProductName() + name;
}

// Opens (or keeps) the file for path. Appends only, and shares with other processes that log
// to the same file.
bool OpenLocked(const std::wstring& path) {
  // The handle is kept while the path stays the same. When the date or folder changes, the old
  // file is closed and the new one opened.
  if (g_file != INVALID_HANDLE_VALUE && path == g_openPath) return true;
  if (g_file != INVALID_HANDLE_VALUE) CloseHandle(g_file);
  g_file = INVALID_HANDLE_VALUE;
  g_openPath.clear();
  if (path.empty()) return false;
  // The folder is created first; if that fails, CreateFileW fails too and nothing is written.
  vqcommon::EnsureFolder(vqcommon::FolderOf(path));
  g_file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g_file == INVALID_HANDLE_VALUE) return false;
  g_openPath = path;
  return true;
}

// Turns CR and LF into blanks so the names cannot break the one-line format.
void AppendNarrow(std::string& out, const char* s) {
  if (s == nullptr) return;
  for (; *s; ++s) out.push_back((*s == '\r' || *s == '\n') ? ' ' : *s);
}

}  // namespace

void SetProductName(const wchar_t* name) {
  vqcommon::SetProduct(name);
}

bool IsLogLevelEnabled(unsigned short level) {
  return level <= g_maxLevel.load(std::memory_order_relaxed);
}

void DoLog2(unsigned short level, const char* module, const char* file, unsigned short line,
            const char* function, const wchar_t* text, const char* moduleFile) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The capture hook sees every call, even for disabled levels; only the file and debugger output
  // depend on enabled.
  const bool enabled = IsLogLevelEnabled(level);

  std::string out;
  if (enabled) {
    char head[96];
    // The line starts as "YYYY-MM-DD hh:mm:ss.mmm pid/tid Llevel ", followed by module,
    // moduleFile, file:line, function, " | " and the text.
    snprintf(head, sizeof head, "%04u-%02u-%02u %02u:%02u:%02u.%03u %lu/%lu L%u ", now.wYear,
             now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
             static_cast<unsigned long>(GetCurrentProcessId()),
             static_cast<unsigned long>(GetCurrentThreadId()), level);
    out = head;
    AppendNarrow(out, module);
    out.push_back(' ');
    AppendNarrow(out, moduleFile);
    out.push_back(' ');
    AppendNarrow(out, file);
    snprintf(head, sizeof head, ":%u ", line);
    out += head;
    AppendNarrow(out, function);
    out += " | ";
    if (text != nullptr) {
      // One line per call: line breaks inside the text become blanks.
      std::string body = vqcommon::ToUtf8(text, wcslen(text));
      for (char& c : body) {
        if (c == '\r' || c == '\n') c = ' ';
      }
      out += body;
    }
    out += "\r\n";
  }

  // Formatting runs before the lock, so threads wait for each other only for the hook, the file
  // write and the debugger output.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_capture != nullptr) {
    LogRecord rec{level, module, file, line, function, text, moduleFile};
    g_capture(g_captureUser, rec);
  }
  if (!enabled) return;
  if (OpenLocked(CurrentPathLocked(now))) {
    DWORD written = 0;
    WriteFile(g_file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
  }
  // The debugger gets the same finished line, converted back to wide text.
  std::wstring wide = vqcommon::FromUtf8(out.data(), out.size());
  OutputDebugStringW(wide.c_str());
}

void SetMaxLogLevel(unsigned short maxLevel) {
  g_maxLevel.store(maxLevel, std::memory_order_relaxed);
}

void SetLogDirectory(const wchar_t* folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A change takes effect on the next DoLog2: the new path differs from g_openPath, so OpenLocked
  // reopens.
  g_dirOverride = folder != nullptr ? folder : L"";
}

std::wstring GetLogFilePath() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::lock_guard<std::mutex> lock(g_mutex);
  return CurrentPathLocked(now);
}

// The hook is called with g_mutex held, so logging from inside it would lock the same std::mutex
// again on the same thread.
void SetLogCapture(LogCaptureFn fn, void* user) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_capture = fn;
  g_captureUser = user;
}

}  // namespace log
}  // namespace JZ
