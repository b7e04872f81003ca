// One log line under construction, built on the caller's stack and handed to the common
// library's log when the statement ends:
//
//   LOG_LINE(1) << "connect to " << host << ":" << port;
//
// Narrow text is taken from the ANSI code page. The line checks once, at construction, whether
// its level is enabled; a disabled line collects no text but still ends with one (empty) call
// to JZ::log::DoLog2.
//
// Every module compiles this code in (the logstream object library), so each has its own
// moduleFileName() and its lines name the module that wrote them.
#pragma once

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string>

#include "vqcommon/log.h"

// File-name part of this module's path ("vqnetwork.dll"), computed while the module loads.
const char* moduleFileName();

class LogStream {
 public:
  static constexpr size_t kInlineChars = 512;
  // reserve() refuses to grow a line beyond this many characters.
  static constexpr size_t kMaxChars = size_t(1) << 24;

  LogStream(const char* module, unsigned short level, const char* file, unsigned short line,
            const char* function);
  ~LogStream();
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;

  bool enabled() const { return enabled_; }
  size_t length() const { return length_; }
  size_t capacity() const { return capacity_; }
  const wchar_t* text() const { return buf_; }

  // Room for n more characters: returns the end of the text, growing the buffer when
  // length + n exceeds the capacity (to the first of 512, 1024, 2048, ... characters that
  // holds length + n + 1; capacity is that size minus one). The caller writes there and then
  // calls advance(). Null when the line would exceed kMaxChars or memory is short.
  wchar_t* reserve(size_t n);
  // Counts n characters written at reserve()'s position and terminates the text.
  void advance(size_t n);

  // Appends n bytes of ANSI text (stopping at a zero byte) or n wide characters. No effect
  // when the line is disabled.
  LogStream& appendAnsi(const char* text, size_t n);
  LogStream& appendWide(const wchar_t* text, size_t n);

  // Character arrays (literals and fixed buffers) contribute their text up to the first zero,
  // never more than the array holds.
  template <size_t N>
  LogStream& operator<<(const char (&text)[N]) {
    return appendAnsi(text, strnlen(text, N));
  }
  template <size_t N>
  LogStream& operator<<(char (&text)[N]) {
    return appendAnsi(text, strnlen(text, N));
  }
  template <size_t N>
  LogStream& operator<<(const wchar_t (&text)[N]) {
    return appendWide(text, wcsnlen(text, N));
  }
  template <size_t N>
  LogStream& operator<<(wchar_t (&text)[N]) {
    return appendWide(text, wcsnlen(text, N));
  }
  // Zero-terminated text through a pointer (arrays prefer the overloads above).
  struct CStr {
    CStr(const char* p) : s(p) {}  // NOLINT: implicit on purpose
    const char* s;
  };
  struct WStr {
    WStr(const wchar_t* p) : s(p) {}  // NOLINT: implicit on purpose
    const wchar_t* s;
  };
  LogStream& operator<<(CStr text) { return appendAnsi(text.s, text.s ? strlen(text.s) : 0); }
  LogStream& operator<<(WStr text) { return appendWide(text.s, text.s ? wcslen(text.s) : 0); }
  // Strings (templates, so pointers never convert to them).
  template <class Traits, class Alloc>
  LogStream& operator<<(const std::basic_string<char, Traits, Alloc>& text) {
    return appendAnsi(text.data(), text.size());
  }
  template <class Traits, class Alloc>
  LogStream& operator<<(const std::basic_string<wchar_t, Traits, Alloc>& text) {
    return appendWide(text.data(), text.size());
  }

  LogStream& operator<<(int v);
  LogStream& operator<<(unsigned int v);
  LogStream& operator<<(long v);
  LogStream& operator<<(unsigned long v);
  LogStream& operator<<(long long v);
  LogStream& operator<<(unsigned long long v);

 private:
  LogStream& appendFormatted(const wchar_t* format, ...);

  wchar_t inline_[kInlineChars];
  wchar_t* buf_;
  size_t length_;
  size_t capacity_;
  const char* module_;
  unsigned short level_;
  const char* file_;
  unsigned short line_;
  const char* function_;
  bool enabled_;
};

// The file-name part of a source path, at compile time.
constexpr const char* LogBaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

// A line with module "Main" at the given place. The temporary lives until the end of the
// statement, so everything streamed into it lands in one line.
#define LOG_LINE_AT(level, file, line, function) \
  LogStream("Main", (level), (file), static_cast<unsigned short>(line), (function))
#define LOG_LINE(level) LOG_LINE_AT((level), LogBaseName(__FILE__), __LINE__, __FUNCTION__)
