// The log-line builder and this module's file name.
#include "LogStream.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <new>

namespace {

// Static storage, so it starts zero-filled. It is returned unchanged whenever the module lookup
// fails.
char g_moduleFileName[512];

// Finds the module from an address inside this very file, so the answer is the module this
// copy of the code was linked into (not the program, not vqcommon).
const char* ComputeModuleFileName() {
  HMODULE self = nullptr;
  // The address of a function in this file identifies the module containing it. UNCHANGED_REFCOUNT
  // takes no reference, so nothing has to be freed.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&ComputeModuleFileName), &self)) {
    return g_moduleFileName;
  }
  char path[512] = {0};
  DWORD n = GetModuleFileNameA(self, path, sizeof path);
  // A result equal to the buffer size means the path was truncated, so it is not used.
  if (n == 0 || n >= sizeof path) return g_moduleFileName;
  const char* base = path;
  // Keeps what follows the last slash or backslash. For example, "C:\app\vqnetwork.dll" gives
  // "vqnetwork.dll".
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  // At most 511 characters are copied, leaving room for the terminator.
  size_t len = strnlen(base, sizeof g_moduleFileName - 1);
  memcpy(g_moduleFileName, base, len);
  g_moduleFileName[len] = 0;
  return g_moduleFileName;
}

// Computes the name while the module loads, before any line of it can be logged.
struct ModuleFileNameAtLoad {
  // A global constructor forces the computation at load, so later calls only read the cached
  // pointer.
  ModuleFileNameAtLoad() { moduleFileName(); }
} g_atLoad;

}  // namespace

const char* moduleFileName() {
  // A function-local static is initialised once, even when threads race on the first call.
  static const char* const name = ComputeModuleFileName();
  return name;
}

LogStream::LogStream(const char* module, unsigned short level, const char* file,
                     unsigned short line, const char* function)
    : buf_(inline_),
      length_(0),
      capacity_(kInlineChars - 1),
      module_(module),
      level_(level),
      file_(file),
      line_(line),
      function_(function),
      enabled_(JZ::log::IsLogLevelEnabled(level)) {
  inline_[0] = 0;
}

LogStream::~LogStream() {
  // Runs for disabled lines too, passing the empty text.
  JZ::log::DoLog2(level_, module_, file_, line_, function_, buf_, moduleFileName());
  if (buf_ != inline_) delete[] buf_;
}

wchar_t* LogStream::reserve(size_t n) {
  // n is checked alone first, so the sum length_ + n cannot wrap before it is compared.
  if (n > kMaxChars || length_ + n > kMaxChars) return nullptr;
  if (length_ + n <= capacity_) return buf_ + length_;
  size_t size = kInlineChars;
  while (size < length_ + n + 1) size *= 2;
  wchar_t* grown = new (std::nothrow) wchar_t[size];
  if (grown == nullptr) return nullptr;
  wmemcpy(grown, buf_, length_);
  grown[length_] = 0;
  if (buf_ != inline_) delete[] buf_;
  buf_ = grown;
  capacity_ = size - 1;
  return buf_ + length_;
}

void LogStream::advance(size_t n) {
  length_ += n;
  // The clamp keeps the terminator inside the buffer even if a caller counts more than it
  // reserved.
  if (length_ > capacity_) length_ = capacity_;
  buf_[length_] = 0;
}

LogStream& LogStream::appendAnsi(const char* text, size_t n) {
  if (!enabled_ || text == nullptr || n == 0) return *this;
  n = strnlen(text, n);
  if (n == 0 || n > kMaxChars) return *this;
  // One ANSI byte gives at most one UTF-16 unit.
  wchar_t* at = reserve(n);
  if (at == nullptr) return *this;
  // A conversion failure returns 0, so nothing is appended.
  int got = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), at, static_cast<int>(n));
  advance(got > 0 ? static_cast<size_t>(got) : 0);
  return *this;
}

LogStream& LogStream::appendWide(const wchar_t* text, size_t n) {
  if (!enabled_ || text == nullptr || n == 0) return *this;
  n = wcsnlen(text, n);
  wchar_t* at = reserve(n);
  if (at == nullptr) return *this;
  wmemcpy(at, text, n);
  advance(n);
  return *this;
}

LogStream& LogStream::appendFormatted(const wchar_t* format, ...) {
  if (!enabled_) return *this;
  // 32 units hold any 64-bit integer in decimal (at most 20 digits and a sign). A negative result
  // from _vsnwprintf appends nothing.
  wchar_t* at = reserve(32);
  if (at == nullptr) return *this;
  va_list args;
  va_start(args, format);
  int n = _vsnwprintf(at, 32, format, args);
  va_end(args);
  advance(n > 0 ? static_cast<size_t>(n) : 0);
  return *this;
}

LogStream& LogStream::operator<<(int v) { return appendFormatted(L"%d", v); }
LogStream& LogStream::operator<<(unsigned int v) { return appendFormatted(L"%u", v); }
LogStream& LogStream::operator<<(long v) { return appendFormatted(L"%ld", v); }
LogStream& LogStream::operator<<(unsigned long v) { return appendFormatted(L"%lu", v); }
LogStream& LogStream::operator<<(long long v) { return appendFormatted(L"%lld", v); }
LogStream& LogStream::operator<<(unsigned long long v) { return appendFormatted(L"%llu", v); }
