// Hexadecimal and code-page conversions.
#include "vqcommon/text.h"

namespace JZ {
namespace text {

namespace {
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}
}  // namespace

// Each pair of hex digits becomes one byte, high digit first: L"0aFF" gives bytes 0x0A and 0xFF.
// An odd length or any non-hex digit returns an empty string, the same as for empty input.
std::string HexToBin(const std::wstring& hex) {
  if (hex.size() % 2 != 0) return std::string();
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexValue(hex[i]);
    int lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::string();
    out.push_back(static_cast<char>((hi << 4) | lo));
  }
  return out;
}

// Two uppercase digits per byte, high nibble first: 0xAB gives "AB". The byte is read as unsigned,
// so values above 0x7F still index within the table.
std::wstring BinToHex(const std::string& bin) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring out;
  out.reserve(bin.size() * 2);
  for (unsigned char b : bin) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

std::wstring toWideString(const char* text, int length, unsigned int codePage) {
  if (text == nullptr || length == 0) return std::wstring();
  // A negative length means the input is zero-terminated. The counted size then includes the
  // terminator, which is removed at the end.
  if (length < 0) length = -1;
  // The first call only measures; the second fills a buffer of exactly that size. Zero length or a
  // failed call gives an empty string.
  int n = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  n = MultiByteToWideChar(codePage, 0, text, length, &out[0], n);
  if (n <= 0) return std::wstring();
  out.resize(static_cast<size_t>(n));
  if (length < 0 && !out.empty() && out.back() == L'\0') out.pop_back();
  return out;
}

std::string toNarrowString(const wchar_t* text, int length, unsigned int codePage) {
  if (text == nullptr || length == 0) return std::string();
  if (length < 0) length = -1;
  // Same two-call pattern as toWideString, with the terminator handled the same way.
  int n = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  n = WideCharToMultiByte(codePage, 0, text, length, &out[0], n, nullptr, nullptr);
  if (n <= 0) return std::string();
  out.resize(static_cast<size_t>(n));
  if (length < 0 && !out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

}  // namespace text
}  // namespace JZ
