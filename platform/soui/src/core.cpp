// Parsing helpers for layout attributes and text conversion.
#include "soui/core.h"

#include <cwchar>
#include <cwctype>

namespace SOUI {

bool ParseColor(const std::wstring& text, COLORREF* out) {
  // Accepts "#RRGGBB" or a nine-character form. On any failure out is left unchanged.
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != L'#') return false;
  unsigned v[4] = {0, 0, 0, 0};
  for (size_t i = 1; i < text.size(); i++) {
    wchar_t c = text[i];
    unsigned d;
    if (c >= L'0' && c <= L'9') d = c - L'0';
    else if (c >= L'a' && c <= L'f') d = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F') d = c - L'A' + 10;
    else return false;
    // Each pair of hex digits fills one slot: "#FF8000" gives v = {0xFF, 0x80, 0x00}. With nine
    // characters the fourth pair lands in v[3], which the result does not use.
    v[(i - 1) / 2] = v[(i - 1) / 2] * 16 + d;
  }
  *out = RGB(v[0], v[1], v[2]);
  return true;
}

int ParseInts(const std::wstring& text, int* out, int max) {
  int n = 0;
  const wchar_t* p = text.c_str();
  // Spaces and commas separate the numbers, and parsing stops at the first token that is not a
  // number, so "8, x" yields 1. Slots past the returned count keep their old values.
  while (*p && n < max) {
    while (*p == L' ' || *p == L',') p++;
    if (!*p) break;
    wchar_t* end = nullptr;
    long v = std::wcstol(p, &end, 10);
    if (end == p) break;
    out[n++] = static_cast<int>(v);
    p = end;
  }
  return n;
}

std::wstring Utf8ToWide(const char* s) {
  if (!s || !*s) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  // The count from the sizing call includes the terminator, which the string's length excludes. A
  // count of 1 or less, as for invalid UTF-8, returns an empty string.
  std::wstring w(static_cast<size_t>(n - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  return w;
}

std::string WideToUtf8(const std::wstring& s) {
  if (s.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string r(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), &r[0], n, nullptr,
                      nullptr);
  return r;
}

}  // namespace SOUI
