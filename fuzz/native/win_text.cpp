// UTF-8 conversions of the stand-in, with the system's counting rules: a length of -1 takes the
// text up to and including its terminating zero; a null or zero-sized output asks for the size;
// an output too small fails with 0.
#include <string.h>

#include <string>

#include <windows.h>

namespace {

// Stands in for any byte sequence that does not decode to a valid code point.
const uint32_t kReplacement = 0xFFFD;

// Decodes one code point at s (n bytes left); returns the bytes it takes (at least 1).
int decode(const unsigned char* s, int n, uint32_t* cp) {
  const unsigned char c = s[0];
  int len;
  uint32_t v, min;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    // Example: bytes C3 A9 give v = 0x03, then (0x03 << 6) | 0x29 = 0xE9 after two bytes.
    len = 2, v = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, v = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, v = c & 0x07, min = 0x10000;
  } else {
    *cp = kReplacement;
    return 1;
  }
  // After the loop, overlong forms (v below min), values past 0x10FFFF and surrogates also become
  // the replacement.
  for (int i = 1; i < len; ++i) {
    // A sequence cut off by the end of input or by a non-continuation byte consumes only the bytes
    // before that point, so the breaking byte starts the next decode.
    if (i >= n || (s[i] & 0xC0) != 0x80) {
      *cp = kReplacement;
      return i;
    }
    v = (v << 6) | (s[i] & 0x3F);
  }
  *cp = (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) ? kReplacement : v;
  return len;
}

void encode(uint32_t cp, std::string& out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

int MultiByteToWideChar(UINT, DWORD, const char* text, int bytes, wchar_t* out, int units) {
  if (!text || bytes == 0 || bytes < -1 || units < 0) return 0;
  // The added 1 counts the terminating zero, which decodes to one more unit, so the count includes
  // it.
  if (bytes == -1) bytes = static_cast<int>(strlen(text)) + 1;
  std::wstring wide;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  // Each decode advances by at least one byte, so the loop always ends.
  for (int at = 0; at < bytes;) {
    uint32_t cp;
    at += decode(s + at, bytes - at, &cp);
    wide += static_cast<wchar_t>(cp);
  }
  // The full text is converted before any size check, so a size query returns the same count a
  // conversion writes.
  if (!out || units == 0) return static_cast<int>(wide.size());
  // Example: "é" with -1 needs 2 units; an output of 1 unit returns 0 and nothing is written.
  if (static_cast<int>(wide.size()) > units) return 0;
  wmemcpy(out, wide.data(), wide.size());
  return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT, DWORD, const wchar_t* text, int units, char* out, int bytes,
                        const char*, BOOL* usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  if (!text || units == 0 || units < -1 || bytes < 0) return 0;
  // As above, -1 also encodes the terminating zero, adding one byte.
  if (units == -1) units = static_cast<int>(wcslen(text)) + 1;
  std::string narrow;
  for (int i = 0; i < units; ++i) encode(static_cast<uint32_t>(text[i]), narrow);
  if (!out || bytes == 0) return static_cast<int>(narrow.size());
  if (static_cast<int>(narrow.size()) > bytes) return 0;
  memcpy(out, narrow.data(), narrow.size());
  return static_cast<int>(narrow.size());
}
