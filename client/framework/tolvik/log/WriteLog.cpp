/*
 * Formats log messages and routes them by level to the framework context's LogSink. When the sink
 * has a callback, that callback receives each line. appLogCallback is one such callback: it stamps
 * the local time and writes to the debugger output.
 */
#include "log/WriteLog.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "FrameworkContext.h"
#include "vqcommon/util.h"

void writeLog(const char* function, const char* file, int line, int level, const char* format,
              ...) {
  // Levels outside the LogLevel range are dropped before any formatting is done.
  if (level < LOG_INFO || level > LOG_DEBUG) return;
  char message[8192] = {0};
  va_list args;
  va_start(args, format);
  vsnprintf(message, 8191, format, args);
  va_end(args);

  char composed[1000] = {0};
  snprintf(composed, sizeof composed, "%s [%s#%s:%d]", message, function ? function : "",
           file ? file : "", line);

  LogSink* sink = FrameworkContext::instance().getLogSink();
  std::string text(composed);
  switch (level) {
    case LOG_INFO: sink->info(text); break;
    case LOG_WARNING: sink->warning(text); break;
    case LOG_ERROR: sink->error(text); break;
    case LOG_FATAL: sink->fatal(text); break;
    case LOG_DEBUG: sink->debug(text); break;
  }
}

void LogSink::setCallback(Callback callback, void* user) {
  callback_ = callback;
  user_ = user;
}

void LogSink::emit(int level, const std::string& line) {
  // Without a callback the line is dropped.
  if (callback_) callback_(level, line, user_);
}

std::string formatAppLogLine(int level, const std::string& line, const char* time) {
  // Indexed by level, so this order must match LogLevel.
  static const char* const kFormats[] = {
      "main:  %s INFO  %s\r\n",  "main:  %s WARING %s\r\n", "main:  %s ERROR %s\r\n",
      "main:  %s FATAL  %s\r\n", "main:  %s DEBUG %s\r\n",
  };
  char out[2048] = {0};
  // A level outside 0 to 4 yields an empty string.
  if (level >= 0 && level <= 4) snprintf(out, 2047, kFormats[level], time, line.c_str());
  return out;
}

void appLogCallback(int level, const std::string& line, void* /*user*/) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  char time[32];
  snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay,
           st.wHour, st.wMinute, st.wSecond);
  std::string text = formatAppLogLine(level, line, time);
  // Passing the text as an argument keeps a '%' in a log line from being read as a format.
  JZ::util::OutputDebugStringExA("%s", text.c_str());
}
