// printf-style debugger output.
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "internal.h"
#include "vqcommon/util.h"

namespace JZ {
namespace util {

namespace {
std::mutex g_mirrorMutex;

// Appends the text to the file named by VQCOMMON_DEBUG_FILE, so tests and field diagnostics
// can read what went to the debugger.
void Mirror(const char* text, size_t length) {
  std::wstring path = vqcommon::EnvW(L"VQCOMMON_DEBUG_FILE");
  if (path.empty()) return;
  std::lock_guard<std::mutex> lock(g_mirrorMutex);
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(f);
}
}  // namespace

void OutputDebugStringExA(const char* format, ...) {
  if (format == nullptr) return;
  char buf[4096];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) return;
  size_t length = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
  buf[length] = 0;
  OutputDebugStringA(buf);
  Mirror(buf, length);
}

}  // namespace util
}  // namespace JZ
