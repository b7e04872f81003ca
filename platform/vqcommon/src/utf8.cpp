// UTF-8 to and from the wide text of the system calls.
#include "internal.h"

namespace vqcommon {

std::string ToUtf8(const wchar_t* text, size_t length) {
  // The length is counted in wchar_t and must fit the API's int. The result has no terminator
  // because the length is explicit, and failure or empty input gives an empty string.
  if (text == nullptr || length == 0 || length > 0x7fffffff) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                              nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], n, nullptr,
                      nullptr);
  return out;
}

std::wstring FromUtf8(const char* text, size_t length) {
  // Same checks and two-call pattern as ToUtf8, in the other direction.
  if (text == nullptr || length == 0 || length > 0x7fffffff) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), &out[0], n);
  return out;
}

}  // namespace vqcommon
