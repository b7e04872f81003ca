// The client's formatted log path: writeLog -> the framework context's LogSink -> the sink's
// callback (appLogCallback writes to the debugger output).
#pragma once

#include <string>

enum LogLevel { LOG_INFO = 0, LOG_WARNING = 1, LOG_ERROR = 2, LOG_FATAL = 3, LOG_DEBUG = 4 };

// Formats the message (at most 8190 characters), composes "%s [%s#%s:%d]" (message, function,
// file, line) cut to 999 characters and hands it to the log sink by level. Other levels: nothing.
void writeLog(const char* function, const char* file, int line, int level, const char* format,
              ...) __attribute__((format(gnu_printf, 5, 6)));

class LogSink {
 public:
  typedef void (*Callback)(int level, const std::string& line, void* user);

  // Set once at start-up, before other threads exist.
  void setCallback(Callback callback, void* user);

  void info(const std::string& line) { emit(LOG_INFO, line); }
  void warning(const std::string& line) { emit(LOG_WARNING, line); }
  void error(const std::string& line) { emit(LOG_ERROR, line); }
  void fatal(const std::string& line) { emit(LOG_FATAL, line); }
  void debug(const std::string& line) { emit(LOG_DEBUG, line); }

 private:
  void emit(int level, const std::string& line);

  Callback callback_ = nullptr;
  void* user_ = nullptr;
};

// The debug-output callback: "main:  <local time> INFO  <line>\r\n" and its siblings for levels
// 0 to 4 (at most 2046 characters), sent as text, never as a format.
void appLogCallback(int level, const std::string& line, void* user);

// The same composition without the output, for tests: the line appLogCallback would send.
std::string formatAppLogLine(int level, const std::string& line, const char* time);
