// Pictures: a shared handle to a decoded GDI+ bitmap read through the resource layer, kept in
// the process-wide QePixmapCache under its URL, with the frames of animated images.
#pragma once

#include <cstdint>

#include "qegui/QeByteArray.h"
#include "qegui/QeGdiplus.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeMap.h"
#include "qegui/QeString.h"
#include "qegui/QeUrl.h"

// The GDI+ image of one picture and the status of the last failed GDI+ call on it (calls that
// succeed leave the status as it was). Allocated with GdipAlloc.
struct QeGdipBitmap {
  Gdiplus::GpImage* image = nullptr;
  int lastStatus = 0;
};

class QeImageData {
 public:
  QeImageData();
  virtual ~QeImageData();
  static void* operator new(size_t size);
  static void operator delete(void* block);

  int32_t ref = 0;
  uint32_t serial = 0;
  QeString key;
  QeGdipBitmap* bitmap = nullptr;  // null when decoding failed
  void* frameDelays = nullptr;     // the PropertyTagFrameDelay item of an animated image
  uint32_t frameCount = 0;
  uint32_t activeFrame = 0;

  // Decodes the bytes (a copy goes into a stream; see the .cpp) and reads the frames.
  void decode(const QeByteArray& bytes);
  void initFrames();
  // Disposes of the bitmap now; the image reads as a null image afterwards.
  void releaseBitmap();

 private:
  QeImageData(const QeImageData&) = delete;
  QeImageData& operator=(const QeImageData&) = delete;
};

class QeImage {
 public:
  QeImage() = default;  // the null image
  explicit QeImage(QeImageData* d);  // takes a count on d
  QeImage(const QeImage& other);
  QeImage& operator=(const QeImage& other);
  ~QeImage();

  // The cached image of the key, or the null image.
  static QeImage fromCache(const QeString& key);
  // The cached image of the key when there is one (the bytes are then ignored), else a new image
  // decoded from the bytes and cached under the key (also when decoding fails).
  static QeImage fromData(const QeString& key, const QeByteArray& bytes);

  bool isNull() const { return !d_ || !d_->bitmap; }
  QeSize size() const;
  Gdiplus::GpImage* bitmap() const { return d_ && d_->bitmap ? d_->bitmap->image : nullptr; }
  int lastStatus() const { return d_ && d_->bitmap ? d_->bitmap->lastStatus : 0; }
  int frameCount() const { return d_ ? static_cast<int>(d_->frameCount) : 0; }
  int activeFrame() const { return d_ ? static_cast<int>(d_->activeFrame) : 0; }
  int frameDelay() const;  // milliseconds of the active frame; 0 for a still image
  void setActiveFrame(int n);

  uint32_t serial() const { return d_ ? d_->serial : 0; }
  const QeImageData* data() const { return d_; }

 private:
  QeImageData* d_ = nullptr;
};

// Every image ever created, by URL key and by serial id; the cache holds one count on each, so
// images live until clear() (called when GDI+ shuts down).
class QePixmapCache {
 public:
  static QePixmapCache& instance();
  QeImageData* find(const QeString& key) const;
  QeImageData* find(uint32_t serial) const;
  void insert(QeImageData* d);  // takes one count
  void clear();
  // Disposes of every cached image's GDI+ bitmap (images still held elsewhere then read as
  // null images): GDI+ must not be called for them once it has shut down.
  void releaseBitmaps();
  int count() const { return byKey_.size(); }

 private:
  QeMap<QeString, QeImageData*> byKey_;
  QeMap<uint32_t, QeImageData*> byId_;
};

// The image at a resource URL ("qegui:head.png", "file:///C:/x.png", ...). The first call
// registers the theme pack. A resource that does not exist gives the null image (not cached).
QeImage loadImage(const QeUrl& url);
