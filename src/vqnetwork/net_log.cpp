/*
 * Formats a printf-style line, drops it above log_info, and hands it to vqcommon's LogStream as
 * wide characters.
 */
#include "net_log.h"

#include "LogStream.h"

#include <winsock2.h>
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>

namespace JZ {
namespace network {

namespace {

constexpr int kLineBytes = 1024;
constexpr unsigned short kCommonLevel = 1;

}  // namespace

void log(const char* function, const char* file, unsigned short line, int level,
         const char* format, ...) {
  // Tested before formatting, so dropped lines cost nothing.
  if (level > log_info) return;
  char text[kLineBytes] = {0};
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogStream stream("Main", kCommonLevel, file, line, function);
  if (!stream.enabled()) return;  // the line still ends with its (empty) call to vqcommon
  wchar_t* at = stream.reserve(kLineBytes);
  if (at == nullptr) return;
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, at, kLineBytes);
  // With length -1 the count n includes the terminator, hence n - 1; a failed conversion returns 0
  // and advances nothing.
  stream.advance(n > 0 ? static_cast<size_t>(n - 1) : 0);
}

}  // namespace network
}  // namespace JZ
