#include "setup/setup_log.h"

#include <stdio.h>
#include <wchar.h>

#include "setup/held_way.h"
#include "setup/setup_paths.h"

std::wstring formatWideV(const wchar_t* format, va_list args) {
  wchar_t buf[kSetupLogMaxChars + 2] = {};
  // C99 semantics: cuts at the buffer's end and always terminates.
  int n = __mingw_vsnwprintf(buf, kSetupLogMaxChars + 1, format, args);
  if (n < 0) return std::wstring();
  buf[kSetupLogMaxChars] = L'\0';
  return std::wstring(buf);
}

std::wstring formatWide(const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::wstring s = formatWideV(format, ap);
  va_end(ap);
  return s;
}

SetupLogFile::SetupLogFile(const std::wstring& folder) : folder_(withBackslash(folder)) {
  InitializeCriticalSection(&lock_);
  path_ = folder_ + L"setup.log";
}

SetupLogFile::~SetupLogFile() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  DeleteCriticalSection(&lock_);
}

SetupLogFile& SetupLogFile::instance() {
  // Never destroyed: lines may still be written while statics are torn down at exit.
  static SetupLogFile* log = new SetupLogFile(productDataPath() + L"setup\\");
  return *log;
}

void SetupLogFile::setFileName(const std::wstring& name) {
  EnterCriticalSection(&lock_);
  if (file_ != INVALID_HANDLE_VALUE) {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
  opened_ = false;
  path_ = folder_ + name;
  LeaveCriticalSection(&lock_);
}

std::wstring SetupLogFile::filePath() const {
  EnterCriticalSection(&lock_);
  std::wstring p = path_;
  LeaveCriticalSection(&lock_);
  return p;
}

bool SetupLogFile::open() {
  if (opened_) return true;
  // Never truncated or appended to through a link: lines are lost instead. Quiet, since a log
  // line would come back here. The log file itself keeps its content; the size rule decides.
  std::wstring folder, name;
  if (!splitPath(path_, &folder, &name)) return false;
  // Held from where the user's own folders begin: the log's folder lies below %APPDATA%, which
  // the user can point anywhere or make a link, so no folder of its way is taken on trust.
  HeldWay way(userOwnedBase(folder), folder, true);
  HANDLE h = way.openForWrite(name, FILE_SHARE_READ | FILE_SHARE_WRITE, true);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(h, &size)) size.QuadPart = 0;
  if (size.QuadPart > 0 && size.QuadPart <= kSetupLogMaxBytes) {
    LARGE_INTEGER zero = {};
    SetFilePointerEx(h, zero, nullptr, FILE_END);
  } else {
    LARGE_INTEGER zero = {};
    SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    static const unsigned char bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(h, bom, sizeof bom, &written, nullptr);
  }
  file_ = h;
  opened_ = true;
  return true;
}

void SetupLogFile::writeLine(const std::wstring& text) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t stamp[64];
  int n = __mingw_snwprintf(stamp, 64, L"[%4d-%.2d-%.2d %.2d:%.2d:%.2d] ", t.wYear, t.wMonth,
                            t.wDay, t.wHour, t.wMinute, t.wSecond);
  std::wstring line(stamp, n > 0 ? static_cast<size_t>(n) : 0);
  // The message is cut so that the whole line keeps its line end within the limit.
  size_t room = kSetupLogMaxChars - line.size() - 2;
  line.append(text, 0, text.size() < room ? text.size() : room);
  line += L"\r\n";

  EnterCriticalSection(&lock_);
  if (open()) {
    DWORD written = 0;
    WriteFile(file_, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written,
              nullptr);
  }
  LeaveCriticalSection(&lock_);
}

void setLogFileName(const std::wstring& name) { SetupLogFile::instance().setFileName(name); }

void printLog(const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::wstring s = formatWideV(format, ap);
  va_end(ap);
  SetupLogFile::instance().writeLine(s);
}
