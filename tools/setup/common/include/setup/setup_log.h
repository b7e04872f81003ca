// The setup programs' UTF-16 log file ("setupV2.log" / "unistV2.log" below the per-user data
// folder's "setup" folder) and the printf-style helpers that write to it.
#pragma once
#include <windows.h>
#include <stdarg.h>
#include <string>

// Longest message and longest whole line, in characters.
constexpr int kSetupLogMaxChars = 2046;
// An existing log larger than this is emptied when it is opened.
constexpr long long kSetupLogMaxBytes = 1048576;

class SetupLogFile {
public:
  // folder ends in a backslash; the file name is "setup.log" until setFileName. The file is
  // opened only when neither it nor a folder between its userOwnedBase (held_way.h) and it is
  // a link: the programs run elevated and the folder is the user's.
  explicit SetupLogFile(const std::wstring& folder);
  ~SetupLogFile();
  SetupLogFile(const SetupLogFile&) = delete;
  SetupLogFile& operator=(const SetupLogFile&) = delete;

  // The process-wide log below productDataPath() + "setup\".
  static SetupLogFile& instance();

  void setFileName(const std::wstring& name);
  std::wstring filePath() const;
  // Adds "[yyyy-mm-dd hh:mm:ss] text\r\n" whole at the file's end, also while other programs
  // write the same log; opens the file on first use.
  void writeLine(const std::wstring& text);

private:
  bool open();  // lock held

  mutable CRITICAL_SECTION lock_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool opened_ = false;
  std::wstring folder_;
  std::wstring path_;
};

void setLogFileName(const std::wstring& name);
// Wide printf format: use %ls for wide text (%s is a narrow string with this compiler).
void printLog(const wchar_t* format, ...);
std::wstring formatWide(const wchar_t* format, ...);
std::wstring formatWideV(const wchar_t* format, va_list args);
