/*
 * Decodes image bytes into a GDI+ bitmap, tracks animated frames, and shares the decoded data
 * between QeImage handles through a reference count. QeImageData owns the bitmap and the frame
 * delay block and takes a serial from a counter. fromData() decodes the bytes, reads the frame
 * information and hands the data to the pixmap cache, which holds its own reference. GDI+ failures
 * on a bitmap are stored in its lastStatus rather than returned to callers.
 */
#include "qegui/QeImage.h"

#include <new>

#include "../paint/QeGdiplusPrivate.h"
#include "qegui/QeDebug.h"
#include "qegui/mempool.h"

namespace {

uint32_t g_nextSerial = 0;

// FrameDimensionTime: the dimension along which an animated image's frames are selected.
const GUID kFrameDimensionTime = {
    0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
const PROPID kPropertyTagFrameDelay = 0x5100;

void record(QeGdipBitmap* b, GpStatus s) {
  // Only failures are stored, so lastStatus holds the latest failing status and a later success
  // never resets it.
  if (b && s != Gdiplus::Ok) b->lastStatus = s;
}

void freeBitmap(QeGdipBitmap*& b) {
  if (!b) return;
  if (b->image) gp::GdipDisposeImage(b->image);
  // The wrapper was built with placement new in GDI+ memory, so it is destroyed explicitly and
  // then returned with GdipFree. The pointer is nulled, so a second call does nothing.
  b->~QeGdipBitmap();
  gp::GdipFree(b);
  b = nullptr;
}

}  // namespace

QeImageData::QeImageData() : serial(++g_nextSerial) {}

QeImageData::~QeImageData() {
  freeBitmap(bitmap);
  if (frameDelays) free(frameDelays);
}

void QeImageData::releaseBitmap() { freeBitmap(bitmap); }

void* QeImageData::operator new(size_t size) { return mp_alloc(size); }
void QeImageData::operator delete(void* block) { mp_free(block); }

void QeImageData::decode(const QeByteArray& bytes) {
  // The old bitmap is freed first, so any failure below leaves the data with no bitmap.
  freeBitmap(bitmap);
  if (bytes.isNull() || bytes.isEmpty()) return;
  // GDI+ reads the picture from a stream over a private copy; the stream owns (and frees) the
  // block once it exists, otherwise we free it here.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(bytes.size()));
  if (!block) return;
  memcpy(reinterpret_cast<void*>(block), bytes.constData(), static_cast<size_t>(bytes.size()));
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) || !stream) {
    GlobalFree(block);
    return;
  }
  Gdiplus::GpBitmap* image = nullptr;
  const GpStatus s = gp::GdipCreateBitmapFromStream(stream, &image);
  // Our reference to the stream is dropped whether or not decoding worked.
  stream->Release();
  if (s != Gdiplus::Ok || !image) {
    if (image) gp::GdipDisposeImage(image);
    return;
  }
  void* mem = gp::GdipAlloc(sizeof(QeGdipBitmap));
  if (!mem) {
    gp::GdipDisposeImage(image);
    return;
  }
  bitmap = new (mem) QeGdipBitmap;
  bitmap->image = image;
}

void QeImageData::initFrames() {
  if (!bitmap) {
    if (frameDelays) free(frameDelays);
    frameDelays = nullptr;
    frameCount = 0;
    activeFrame = 0;
    return;
  }
  UINT dims = 0;
  GpStatus s = gp::GdipImageGetFrameDimensionsCount(bitmap->image, &dims);
  record(bitmap, s);
  if (static_cast<int>(dims) <= 0) return;
  GUID* ids = static_cast<GUID*>(calloc(dims, sizeof(GUID)));
  if (!ids) return;
  s = gp::GdipImageGetFrameDimensionsList(bitmap->image, ids, dims);
  if (s != Gdiplus::Ok) {
    record(bitmap, s);
    QeDebug() << "QeImage::initFrames" << static_cast<int>(s);
  }
  UINT count = 0;
  // Frames are counted along the first dimension reported.
  s = gp::GdipImageGetFrameCount(bitmap->image, &ids[0], &count);
  record(bitmap, s);
  free(ids);
  frameCount = count;
  activeFrame = 0;
  // With fewer than two frames no delay block is read, and frameDelay() returns 0.
  if (frameCount < 2) return;
  UINT size = 0;
  s = gp::GdipGetPropertyItemSize(bitmap->image, kPropertyTagFrameDelay, &size);
  record(bitmap, s);
  // A size smaller than the property header cannot hold any delay values.
  if (s != Gdiplus::Ok || size < sizeof(Gdiplus::PropertyItem)) return;
  void* item = malloc(size);
  if (!item) return;
  s = gp::GdipGetPropertyItem(bitmap->image, kPropertyTagFrameDelay, size,
                              static_cast<Gdiplus::PropertyItem*>(item));
  if (s != Gdiplus::Ok) {
    record(bitmap, s);
    free(item);
    return;
  }
  if (frameDelays) free(frameDelays);
  // The whole property block is kept; frameDelay() reads the delays through its value pointer.
  frameDelays = item;
}

QeImage::QeImage(QeImageData* d) : d_(d) {
  if (d_) ++d_->ref;
}

QeImage::QeImage(const QeImage& other) : d_(other.d_) {
  if (d_) ++d_->ref;
}

QeImage& QeImage::operator=(const QeImage& other) {
  // The other count is raised before ours is dropped, so assigning an image to itself never
  // deletes its data.
  if (other.d_) ++other.d_->ref;
  if (d_ && --d_->ref == 0) delete d_;
  d_ = other.d_;
  return *this;
}

QeImage::~QeImage() {
  if (d_ && --d_->ref == 0) delete d_;
}

QeImage QeImage::fromCache(const QeString& key) {
  return QeImage(QePixmapCache::instance().find(key));
}

QeImage QeImage::fromData(const QeString& key, const QeByteArray& bytes) {
  QePixmapCache& cache = QePixmapCache::instance();
  // A cache hit returns the stored data and ignores the bytes.
  if (QeImageData* cached = cache.find(key)) return QeImage(cached);
  QeImageData* d = new QeImageData;
  d->key = key;
  d->decode(bytes);
  // A failed decode is still cached, so later requests for the key get the same data with no
  // bitmap.
  d->initFrames();
  cache.insert(d);
  return QeImage(d);
}

QeSize QeImage::size() const {
  if (isNull()) return QeSize(0, 0);
  UINT w = 0, h = 0;
  record(d_->bitmap, gp::GdipGetImageWidth(d_->bitmap->image, &w));
  record(d_->bitmap, gp::GdipGetImageHeight(d_->bitmap->image, &h));
  return QeSize(static_cast<int>(w), static_cast<int>(h));
}

int QeImage::frameDelay() const {
  if (!d_ || d_->frameCount < 2 || !d_->frameDelays) return 0;
  const Gdiplus::PropertyItem* item = static_cast<const Gdiplus::PropertyItem*>(d_->frameDelays);
  // A malformed picture may carry fewer delays than frames.
  if ((static_cast<uint64_t>(d_->activeFrame) + 1) * 4 > item->length || !item->value) return 0;
  const uint32_t* delays = static_cast<const uint32_t*>(item->value);
  // The stored delay is scaled by 10; for example, a stored 5 gives 50.
  return static_cast<int>(delays[d_->activeFrame] * 10);
}

void QeImage::setActiveFrame(int n) {
  if (isNull() || d_->frameCount < 2) return;
  const int count = static_cast<int>(d_->frameCount);
  // Wraps in both directions: with 5 frames, 7 selects frame 2, and -1 gives -1 % 5 = -1, then 4.
  int frame = n % count;
  if (frame < 0) frame += count;
  d_->activeFrame = static_cast<uint32_t>(frame);
  const GpStatus s =
      gp::GdipImageSelectActiveFrame(d_->bitmap->image, &kFrameDimensionTime, d_->activeFrame);
  if (s != Gdiplus::Ok) {
    record(d_->bitmap, s);
    QeDebug() << "QeImage::setActiveFrame" << static_cast<int>(s);
  }
}
