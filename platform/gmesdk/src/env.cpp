/*
 * Converts text between UTF-8 and UTF-16 through Win32 and reads environment variables either as
 * UTF-8 text or as decimal ints. Both conversions first ask for the needed length with a null
 * buffer, then fill a buffer of exactly that size. Variables are fetched anew on every call, and
 * every failure falls back to empty text, false or the given default rather than an error.
 */
#include "env.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace gmesdk {

std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The count query returns 0 on failure, so such input gives empty text.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], n);
  return out;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr,
                              nullptr);
  if (n <= 0) return std::string();
  std::string out((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], n, nullptr, nullptr);
  return out;
}

// The first call returns the size including the terminator, and 0 when the variable is unset.
bool envText(const char* name, std::string* value) {
  std::wstring wname = widen(name);
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) return false;
  std::wstring buf(n, L'\0');
  DWORD got = GetEnvironmentVariableW(wname.c_str(), &buf[0], n);
  // If the value grew in between, the second call returns the larger required size instead of a
  // length.
  if (got >= n) return false;  // changed between the two calls
  buf.resize(got);
  *value = narrow(buf);
  return true;
}

// The whole text must be the number: "3000" gives 3000, while "3s" or an out-of-range value gives
// the fallback.
int envInt(const char* name, int fallback) {
  std::string text;
  if (!envText(name, &text) || text.empty()) return fallback;
  errno = 0;
  char* end = nullptr;
  long v = strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return fallback;
  return (int)v;
}

}  // namespace gmesdk
