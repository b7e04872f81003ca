/*
 * An offscreen 32-bit ARGB bitmap with a GDI+ graphics object drawing into it, cleared to
 * transparent at creation. Each failed GDI+ call is recorded and leaves the handle null. pixel
 * flushes pending drawing before reading.
 */
#include "QeGdiplusPrivate.h"
#include "qegui/QePaintEngine.h"

QeLayerImage::QeLayerImage(int width, int height) {
  width_ = width;
  height_ = height;
  // A non-positive size keeps the dimensions but makes no bitmap, so pixel returns 0.
  if (width <= 0 || height <= 0) return;
  // 32-bit ARGB, not premultiplied (format code 2498570).
  if (record(gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr,
                                           &bitmap_)) != 0) {
    bitmap_ = nullptr;
    return;
  }
  if (record(gp::GdipGetImageGraphicsContext(bitmap_, &graphics_)) != 0) {
    graphics_ = nullptr;
    return;
  }
  qepaint::applyRenderSettings(graphics_);
  record(gp::GdipGraphicsClear(graphics_, 0));
}

QeLayerImage::~QeLayerImage() {
  deleteGraphics();
  if (bitmap_) gp::GdipDisposeImage(bitmap_);
}

uint32_t QeLayerImage::pixel(int x, int y) const {
  if (!bitmap_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // Pending drawing is flushed so the read sees it.
  if (graphics_) gp::GdipFlush(graphics_, Gdiplus::FlushIntentionSync);
  Gdiplus::ARGB c = 0;
  gp::GdipBitmapGetPixel(bitmap_, x, y, &c);
  return c;
}
