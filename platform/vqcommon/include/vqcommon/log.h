// Log lines of every module go through here: one UTF-8 line per call, appended to
// "<per-user data folder>\<product>\log\<product>_<yyyymmdd>.log" and sent to the debugger.
#pragma once

#include "vqcommon/export.h"

#include <string>

namespace JZ {
namespace log {

// Product name used for the log folder and file name. Call once at start-up; until then the
// name is "Tandrel".
VQCOMMON_API void SetProductName(const wchar_t* name);

// Whether a line at this level is written. Level 1 (the level every caller uses) is enabled
// unless the filter below was lowered.
VQCOMMON_API bool IsLogLevelEnabled(unsigned short level);

// Writes one line: time, process and thread, level, module, caller's module file, source file
// and line, function, then the text. Any thread. Null arguments are written as empty.
VQCOMMON_API void DoLog2(unsigned short level, const char* module, const char* file,
                         unsigned short line, const char* function, const wchar_t* text,
                         const char* moduleFile);

// ---- Switches for tests and diagnostics -------------------------------------------------
// The filter: levels up to maxLevel are enabled. The default is 0xFFFF (everything); the
// environment variable VQCOMMON_LOG_MAX_LEVEL (decimal) sets the start value.
VQCOMMON_API void SetMaxLogLevel(unsigned short maxLevel);

// Folder of the log file; null or empty goes back to the per-user default. The environment
// variable VQCOMMON_LOG_DIR sets the start value.
VQCOMMON_API void SetLogDirectory(const wchar_t* folder);

// Full path of the file the next line goes to.
VQCOMMON_API std::wstring GetLogFilePath();

// One DoLog2 call as a capture callback sees it (pointers valid during the call only).
struct LogRecord {
  unsigned short level;
  const char* module;
  const char* file;
  unsigned short line;
  const char* function;
  const wchar_t* text;
  const char* moduleFile;
};
typedef void (*LogCaptureFn)(void* user, const LogRecord& record);

// Every later DoLog2 call is also handed to fn (under the log lock, so calls never overlap).
// Null removes the capture.
VQCOMMON_API void SetLogCapture(LogCaptureFn fn, void* user);

}  // namespace log
}  // namespace JZ
