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

namespace {

// Every program writing a log takes this lock around "go to the end, write": a handle's own
// file position is its own, so without it a line lands where that program last wrote, over
// what another program added since. The locked byte lies far past any log's end, so readers of
// the log are never kept out.
class AppendLock {
 public:
  explicit AppendLock(HANDLE file) : file_(file) {
    overlapped_.Offset = 0;
    overlapped_.OffsetHigh = 0x7FFFFFF0;
    // Blocks until the program holding it has written its line. Should the file system know no
    // locks, the line is still added at the end as seen now.
    held_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &overlapped_) != FALSE;
  }
  ~AppendLock() {
    if (held_) UnlockFileEx(file_, 0, 1, 0, &overlapped_);
  }
  AppendLock(const AppendLock&) = delete;
  AppendLock& operator=(const AppendLock&) = delete;

 private:
  HANDLE file_;
  OVERLAPPED overlapped_ = {};
  bool held_ = false;
};

bool writeBytes(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

}  // namespace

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
  {
    // The size rule under the same lock as the lines: a program emptying the log does so
    // between two whole lines of the others, which then go on after its byte-order mark.
    AppendLock lock(h);
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(h, &size)) size.QuadPart = 0;
    if (size.QuadPart <= 0 || size.QuadPart > kSetupLogMaxBytes) {
      LARGE_INTEGER zero = {};
      SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
      SetEndOfFile(h);
      static const unsigned char bom[2] = {0xFF, 0xFE};
      writeBytes(h, bom, sizeof bom);
    }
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
    AppendLock lock(file_);
    LARGE_INTEGER zero = {};
    if (SetFilePointerEx(file_, zero, nullptr, FILE_END))
      writeBytes(file_, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)));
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
