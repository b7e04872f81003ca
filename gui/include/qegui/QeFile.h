// Files through replaceable engines: a handler list makes the engine for a path (the handler
// added last is asked first). The Windows engine serves every path; the resource engine claims
// paths beginning with ":" and implements nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "qegui/QeByteArray.h"
#include "qegui/QeObject.h"
#include "qegui/QeString.h"

enum QeOpenMode {
  QeOpenRead = 1,
  QeOpenWrite = 2,
  QeOpenAppend = 4,    // position at the end after opening
  QeOpenTruncate = 8,  // create always
};

class QeFileEngine {
 public:
  virtual ~QeFileEngine() = default;
  virtual bool atEnd() const = 0;
  virtual int64_t pos() const = 0;
  virtual int64_t size() const = 0;
  virtual bool open(int mode) = 0;
  virtual bool seek(int64_t position) = 0;
  virtual int64_t read(void* buffer, int64_t length) = 0;
  virtual int64_t write(const void* buffer, int64_t length) = 0;
  virtual void close() = 0;
  virtual bool exists() const = 0;
};

class QeFileEngineFactory {
 public:
  virtual ~QeFileEngineFactory() = default;
  // A new engine for the path, or null when this handler does not serve it.
  virtual QeFileEngine* create(const QeString& path) const = 0;
};

class QeFileEngineHandler {
 public:
  static QeFileEngineHandler& instance();  // Windows handler first, then the ":" handler
  void add(const QeFileEngineFactory* factory);  // asked before the ones added earlier
  void remove(const QeFileEngineFactory* factory);
  QeFileEngine* create(const QeString& path) const;

 private:
  QeFileEngineHandler();
  std::vector<const QeFileEngineFactory*> list_;
};

class QeFile : public QeObject {
 public:
  explicit QeFile(const QeString& path, QeObject* parent = nullptr);
  ~QeFile() override;

  bool open(int mode);  // the mode is kept only when the engine opened the file
  void close();
  bool isOpen() const { return mode_ != 0; }
  int openMode() const { return mode_; }
  QeByteArray readAll();  // from the current position to the end
  int64_t write(const QeByteArray& bytes);
  bool exists() const;
  int64_t size() const;
  const QeString& fileName() const { return path_; }
  static bool exists(const QeString& path);

 private:
  QeString path_;
  QeFileEngine* engine_;
  int mode_ = 0;
};

// The program file's full path and its folder (no trailing separator).
const QeString& applicationFilePath();
QeString applicationDirPath();
