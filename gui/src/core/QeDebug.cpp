/*
 * Builds one log line from streamed values, each followed by a space. On destruction it writes the
 * line to stdout, to the debugger output and to an optional process-wide sink.
 */
#include "qegui/QeDebug.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<QeDebug::Sink> g_sink{nullptr};
}

QeDebug::QeDebug() {}

QeDebug::~QeDebug() {
  wprintf(L"Debug: %ls\n", line_.c_str());
  fflush(stdout);
  QeString out(line_);
  out.append(L'\n');
  OutputDebugStringW(out.c_str());
  if (Sink s = g_sink.load()) s(line_);
}

// Swaps the sink atomically and returns the previous one, so a caller can restore it.
QeDebug::Sink QeDebug::setSink(Sink sink) { return g_sink.exchange(sink); }

QeDebug& QeDebug::operator<<(const char* text) {
  // Each byte becomes the UTF-16 unit of the same value, with no code-page conversion.
  if (text)
    for (const char* p = text; *p; ++p) line_.append(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
  line_.append(L' ');
  return *this;
}

QeDebug& QeDebug::operator<<(const wchar_t* text) {
  line_.append(text);
  line_.append(L' ');
  return *this;
}

QeDebug& QeDebug::operator<<(const QeString& text) {
  line_.append(text);
  line_.append(L' ');
  return *this;
}

QeDebug& QeDebug::operator<<(int value) { return *this << QeString::number(value); }

QeDebug& QeDebug::operator<<(unsigned value) {
  wchar_t buf[16];
  swprintf(buf, 16, L"%u", value);
  return *this << QeString(buf);
}

QeDebug& QeDebug::operator<<(long long value) {
  wchar_t buf[32];
  swprintf(buf, 32, L"%lld", value);
  return *this << QeString(buf);
}
