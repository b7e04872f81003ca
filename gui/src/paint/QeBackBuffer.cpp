#include "QeGdiplusPrivate.h"
#include "qegui/QePaintEngine.h"

// The DIB stays selected into the memory DC for as long as it exists: clears from the window
// adapter's invalidation can come outside begin()/end(), and a graphics object made from the DC
// must never draw on the DC's default 1 x 1 bitmap.
QeBackBuffer::QeBackBuffer() { dc_ = CreateCompatibleDC(nullptr); }

QeBackBuffer::~QeBackBuffer() {
  deleteGraphics();
  if (wrap_) gp::GdipDisposeImage(wrap_);
  if (dc_ && previous_) SelectObject(dc_, previous_);
  if (dib_) DeleteObject(dib_);
  if (dc_) DeleteDC(dc_);
}

void QeBackBuffer::resize(const QeSize& size) {
  if (size.width == width_ && size.height == height_) return;
  deleteGraphics();
  if (wrap_) gp::GdipDisposeImage(wrap_);
  wrap_ = nullptr;
  if (dc_ && previous_) SelectObject(dc_, previous_);
  previous_ = nullptr;
  if (dib_) DeleteObject(dib_);
  dib_ = nullptr;
  bits_ = nullptr;
  width_ = size.width;
  height_ = size.height;
  if (width_ <= 0 || height_ <= 0 || !dc_) return;

  BITMAPV5HEADER h = {};
  h.bV5Size = sizeof(h);  // 124 bytes
  h.bV5Width = width_;
  h.bV5Height = height_;  // positive: bottom-up rows
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_RGB;
  void* bits = nullptr;
  dib_ = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits,
                          nullptr, 0);
  if (!dib_) {
    record(Gdiplus::Win32Error);
    return;
  }
  bits_ = static_cast<uint32_t*>(bits);
  previous_ = SelectObject(dc_, dib_);
}

void QeBackBuffer::begin() {
  states_.clear();
  if (!dib_ || graphics_) return;
  // GDI+ draws straight into the DIB's memory through a premultiplied bitmap over the same
  // pixels (rows top-down: the last DIB row first, a negative stride).
  if (!wrap_) {
    BYTE* top = reinterpret_cast<BYTE*>(bits_) + static_cast<size_t>(height_ - 1) * width_ * 4;
    if (record(gp::GdipCreateBitmapFromScan0(width_, height_, -width_ * 4, PixelFormat32bppPARGB,
                                             top, &wrap_)) != 0)
      wrap_ = nullptr;
  }
  if (!wrap_ || record(gp::GdipGetImageGraphicsContext(wrap_, &graphics_)) != 0 || !graphics_) {
    graphics_ = nullptr;
    return;
  }
  qepaint::applyRenderSettings(graphics_);
  record(gp::GdipGraphicsClear(graphics_, 0));
}

void QeBackBuffer::end() {
  if (graphics_) gp::GdipFlush(graphics_, Gdiplus::FlushIntentionSync);
  GdiFlush();
}

uint32_t QeBackBuffer::pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  GdiFlush();
  return bits_[static_cast<size_t>(height_ - 1 - y) * width_ + x];
}
