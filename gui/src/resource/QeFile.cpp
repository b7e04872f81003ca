/*
 * Opens files through engines chosen per path: the handler asks its factories, newest first, and
 * the first engine returned serves the file. A path starting with ":" gets a resource engine whose
 * calls log and fail; any other path gets an engine over a Win32 file handle. QeFile owns its
 * engine and tracks the open mode, reading or writing only while open. size and exists also work
 * on a file that is not open. The program path is fetched once and cached.
 */
#include "qegui/QeFile.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "qegui/QeDebug.h"

namespace {

class QeWinFileEngine : public QeFileEngine {
 public:
  explicit QeWinFileEngine(const QeString& path) : path_(path) {}
  ~QeWinFileEngine() override { close(); }

  bool atEnd() const override { return pos() >= size(); }
  int64_t pos() const override {
    if (h_ == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER zero{}, at{};
    return SetFilePointerEx(h_, zero, &at, FILE_CURRENT) ? at.QuadPart : 0;
  }
  // Without an open handle the size comes from the file's attributes on disk; a failure reports 0.
  int64_t size() const override {
    if (h_ == INVALID_HANDLE_VALUE) {
      WIN32_FILE_ATTRIBUTE_DATA fad;
      if (!GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &fad)) return 0;
      return (int64_t(fad.nFileSizeHigh) << 32) | fad.nFileSizeLow;
    }
    LARGE_INTEGER s{};
    return GetFileSizeEx(h_, &s) ? s.QuadPart : 0;
  }
  bool open(int mode) override {
    close();
    DWORD access = 0;
    if (mode & QeOpenRead) access |= GENERIC_READ;
    if (mode & QeOpenWrite) access |= GENERIC_WRITE;
    // Truncate creates or empties the file, write alone opens or creates it, and read alone needs
    // an existing file.
    DWORD creation = (mode & QeOpenTruncate) ? CREATE_ALWAYS
                     : (mode & QeOpenWrite)  ? OPEN_ALWAYS
                                             : OPEN_EXISTING;
    h_ = CreateFileW(path_.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h_ == INVALID_HANDLE_VALUE) return false;
    // Append moves to the end once at open; later seeks can still move elsewhere.
    if (mode & QeOpenAppend) {
      LARGE_INTEGER zero{};
      SetFilePointerEx(h_, zero, nullptr, FILE_END);
    }
    return true;
  }
  bool seek(int64_t position) override {
    if (h_ == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = position;
    return SetFilePointerEx(h_, at, nullptr, FILE_BEGIN) != 0;
  }
  int64_t read(void* buffer, int64_t length) override {
    if (h_ == INVALID_HANDLE_VALUE || length <= 0) return 0;
    int64_t total = 0;
    char* out = static_cast<char*>(buffer);
    while (total < length) {
      // Each call is capped at 1 << 30 bytes because ReadFile takes a 32-bit count. The loop stops
      // on an error or a zero-byte read and returns what arrived.
      DWORD chunk = static_cast<DWORD>(std::min<int64_t>(length - total, 1 << 30));
      DWORD got = 0;
      if (!ReadFile(h_, out + total, chunk, &got, nullptr) || got == 0) break;
      total += got;
    }
    return total;
  }
  int64_t write(const void* buffer, int64_t length) override {
    if (h_ == INVALID_HANDLE_VALUE || length <= 0) return 0;
    int64_t total = 0;
    const char* in = static_cast<const char*>(buffer);
    while (total < length) {
      DWORD chunk = static_cast<DWORD>(std::min<int64_t>(length - total, 1 << 30));
      DWORD put = 0;
      if (!WriteFile(h_, in + total, chunk, &put, nullptr) || put == 0) break;
      total += put;
    }
    return total;
  }
  void close() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }
  bool exists() const override { return GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

 private:
  QeString path_;
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Paths beginning with ":" name compiled-in resources, which this engine does not serve.
class QeResourceFileEngine : public QeFileEngine {
 public:
  // Logs and returns false, which the numeric methods turn into 0.
  static bool notImplemented() {
    QeDebug() << "QeResourceFileEngine Not implemented";
    return false;
  }
  bool atEnd() const override { return notImplemented(); }
  int64_t pos() const override { return notImplemented(); }
  int64_t size() const override { return notImplemented(); }
  bool open(int) override { return notImplemented(); }
  bool seek(int64_t) override { return notImplemented(); }
  int64_t read(void*, int64_t) override { return notImplemented(); }
  int64_t write(const void*, int64_t) override { return notImplemented(); }
  void close() override { notImplemented(); }
  bool exists() const override { return notImplemented(); }
};

class WinFactory : public QeFileEngineFactory {
 public:
  QeFileEngine* create(const QeString& path) const override { return new QeWinFileEngine(path); }
};

class ResourceFactory : public QeFileEngineFactory {
 public:
  // Returning null for other paths lets the handler try the next factory.
  QeFileEngine* create(const QeString& path) const override {
    return path.startsWith(QeString(L":")) ? new QeResourceFileEngine() : nullptr;
  }
};

}  // namespace

// The resource factory is added last, so create consults it first; the Win32 factory accepts every
// path and comes after it.
QeFileEngineHandler::QeFileEngineHandler() {
  static const WinFactory win;
  static const ResourceFactory res;
  add(&win);
  add(&res);
}

QeFileEngineHandler& QeFileEngineHandler::instance() {
  static QeFileEngineHandler handler;
  return handler;
}

void QeFileEngineHandler::add(const QeFileEngineFactory* factory) {
  if (factory) list_.push_back(factory);
}

void QeFileEngineHandler::remove(const QeFileEngineFactory* factory) {
  list_.erase(std::remove(list_.begin(), list_.end(), factory), list_.end());
}

// Scans from the back, so a factory added later takes precedence over earlier ones.
QeFileEngine* QeFileEngineHandler::create(const QeString& path) const {
  for (auto it = list_.rbegin(); it != list_.rend(); ++it)
    if (QeFileEngine* e = (*it)->create(path)) return e;
  return nullptr;
}

QeFile::QeFile(const QeString& path, QeObject* parent)
    : QeObject(parent), path_(path), engine_(QeFileEngineHandler::instance().create(path)) {
  // Without an engine, each later call on this file fails or returns 0 or empty.
  if (!engine_) QeDebug() << "no file engine for file" << path;
}

QeFile::~QeFile() {
  close();
  delete engine_;
}

bool QeFile::open(int mode) {
  if (!engine_ || !engine_->open(mode)) return false;
  // A nonzero mode_ marks the file open; close and the I/O calls check it.
  mode_ = mode;
  return true;
}

void QeFile::close() {
  if (engine_ && mode_) engine_->close();
  mode_ = 0;
}

QeByteArray QeFile::readAll() {
  if (!engine_ || !mode_) return QeByteArray();
  // Reads from the current position to the end. Nothing left, or more than fits an int, gives a
  // zero-length array, and a short read trims the array to what arrived.
  const int64_t left = engine_->size() - engine_->pos();
  if (left <= 0 || left > 0x7FFFFFFF) return QeByteArray("", 0);
  QeByteArray bytes;
  bytes.resize(static_cast<int>(left));
  const int64_t got = engine_->read(bytes.data(), left);
  if (got < left) bytes.resize(static_cast<int>(got));
  return bytes;
}

int64_t QeFile::write(const QeByteArray& bytes) {
  if (!engine_ || !mode_) return 0;
  return engine_->write(bytes.constData(), bytes.size());
}

int64_t QeFile::size() const { return engine_ ? engine_->size() : 0; }

bool QeFile::exists() const { return engine_ && engine_->exists(); }

bool QeFile::exists(const QeString& path) {
  // Builds a temporary file only to ask its engine; a ":" path logs a message here.
  QeFile f(path);
  return f.exists();
}

const QeString& applicationFilePath() {
  // GetModuleFileNameW fills the whole buffer when the path is longer, so the buffer doubles from
  // 260 until the returned length is below its size. The result is computed once.
  static const QeString path = [] {
    std::vector<wchar_t> buf(260);
    for (;;) {
      DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
      if (n == 0) return QeString(L"", 0);
      if (n < buf.size()) return QeString(buf.data(), static_cast<int>(n));
      buf.resize(buf.size() * 2);
    }
  }();
  return path;
}

QeString applicationDirPath() {
  const QeString& p = applicationFilePath();
  const int a = p.lastIndexOf(L'/');
  const int b = p.lastIndexOf(L'\\');
  // Takes the later of the last slash or backslash; a path with neither is returned whole.
  const int sep = a > b ? a : b;
  return sep < 0 ? p : p.left(sep);
}
