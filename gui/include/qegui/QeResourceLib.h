// Resource mappings by URL scheme: "dll" (packs compiled into the program, held in memory) and
// "file" (files on disk, read on every request).
#pragma once

#include "qegui/QeByteArray.h"
#include "qegui/QeMap.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeUrl.h"

class QeResourceMapping : public QeRttiObject {
  QE_OBJECT(QeResourceMapping)

 public:
  // The map key is the URL's composed text.
  virtual bool contains(const QeUrl& url) const;
  virtual QeByteArray read(const QeUrl& url) const;
  virtual void add(const QeUrl& url, const QeByteArray& bytes);
  // The bytes stored under a URL the mapping holds (the caller makes sure it does).
  virtual const QeByteArray& value(const QeUrl& url) const;
  virtual bool hook() const { return false; }
  int entryCount() const { return map_.size(); }

 protected:
  QeMap<QeString, QeByteArray> map_;
};

class QeResourceMappingDLL : public QeResourceMapping {
  QE_OBJECT(QeResourceMappingDLL)
};

class QeResourceMappingFile : public QeResourceMapping {
  QE_OBJECT(QeResourceMappingFile)

 public:
  bool contains(const QeUrl& url) const override;  // the file at the URL's path exists
  QeByteArray read(const QeUrl& url) const override;  // stored bytes, else the file (not cached)
};

class QeResourceLib : public QeRttiObject {
  QE_OBJECT(QeResourceLib)

 public:
  QeResourceLib();  // registers "dll" and "file"
  ~QeResourceLib() override;
  static QeResourceLib& instance();

  // False when the scheme is known, the record is null or not a QeResourceMapping.
  bool registerScheme(const QeString& scheme, const QeMetaClass* record);
  QeResourceMapping* mapping(const QeString& scheme) const;
  // Null byte array for an unknown scheme or a missing resource.
  QeByteArray read(const QeUrl& url) const;

 private:
  QeMap<QeString, QeResourceMapping*> schemes_;
};

// Adds a pack compiled into the program to the "dll" mapping under "dll:///" + name: count
// entries, their names, their sizes and one blob with the bytes back to back. Entries of size 0
// are skipped. True.
bool registerEmbeddedPack(int count, const char* const* names, const unsigned char* data,
                          const unsigned int* sizes);

// Reads a resource; the first call (of this or of the image loader) registers the framework's
// theme pack ("qegui:" = "dll:///theme/gui").
QeByteArray loadResourceData(const QeUrl& url);
// Registers the theme pack once per process (what loadResourceData does first).
void qeEnsureThemePack();
