// Paint devices. Every device draws with a GDI+ graphics object and keeps a stack of saved
// graphics states; QePainter forwards to it. QeBackBuffer is a window's 32-bit DIB section in a
// memory DC (premultiplied ARGB, bottom-up rows, what UpdateLayeredWindow takes); QeLayerImage
// is an off-screen ARGB bitmap for one item drawn with an opacity or greyed.
#pragma once

#include <windows.h>

#include "qegui/QeColor.h"
#include "qegui/QeGdiplus.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeMargins.h"
#include "qegui/QeString.h"
#include "qegui/QeVector.h"

class QeFont;
class QeImage;
class QeLayerImage;
class QeRegion;
class QeTransform;

class QePaintEngine {
 public:
  // Clip operations: 2 intersects, 3 unites, any other value replaces.
  enum ClipOperation { ReplaceClip = 1, IntersectClip = 2, UniteClip = 3 };

  QePaintEngine() = default;
  virtual ~QePaintEngine();
  virtual void resize(const QeSize& size);
  virtual void begin();
  virtual void end();

  int width() const { return width_; }
  int height() const { return height_; }
  Gdiplus::GpGraphics* graphics() const { return graphics_; }
  int lastStatus() const { return status_; }

  // Clears a rectangle to transparent (the whole device for an empty rectangle); nothing when
  // not active or before the first begin().
  void clearRect(const QeRect& rect, bool active);

  void save();
  void restore();
  void setTransform(const QeTransform& t);
  void setClipRect(const QeRect& rect, int operation);
  void setClipRegion(const QeRegion& region, int operation);
  void fillRect(const QeRectF& rect, const QeColor& color);
  void drawRect(const QeRectF& rect, const QeColor& color);
  void drawLine(const QePointF& a, const QePointF& b, const QeColor& color);
  void drawText(const QeRectF& layout, const QeString& text, const QeFont& font);
  void drawImage(double x, double y, double w, double h, const QeImage& image);
  void drawImage(const QeRectF& target, const QeImage& image, const QeRectF& source);
  void drawImage(const QeRect& target, const QeImage& image, const QeRect& source);
  void drawBorderImage(const QeRect& target, const QeImage& image, const QeMargins& margins);
  void drawLayer(const QeLayerImage& layer);

 protected:
  int record(int status);  // keeps a non-zero status as the last one; returns it
  void deleteGraphics();
  int width_ = 0;
  int height_ = 0;
  Gdiplus::GpGraphics* graphics_ = nullptr;
  int status_ = 0;
  QeVector<unsigned> states_;

 private:
  QePaintEngine(const QePaintEngine&) = delete;
  QePaintEngine& operator=(const QePaintEngine&) = delete;
};

class QeBackBuffer : public QePaintEngine {
 public:
  QeBackBuffer();
  ~QeBackBuffer() override;
  void resize(const QeSize& size) override;
  void begin() override;
  void end() override;

  HDC dc() const { return dc_; }
  HBITMAP dib() const { return dib_; }
  // The DIB's pixels: premultiplied 0xAARRGGBB words, the bottom row first.
  const uint32_t* bits() const { return bits_; }
  // The pixel at (x, y) counted from the top-left corner; 0 outside.
  uint32_t pixel(int x, int y) const;

 private:
  HDC dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
  Gdiplus::GpBitmap* wrap_ = nullptr;
};

class QeLayerImage : public QePaintEngine {
 public:
  QeLayerImage(int width, int height);
  ~QeLayerImage() override;

  double opacity() const { return opacity_; }
  void setOpacity(double opacity) { opacity_ = opacity; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  Gdiplus::GpBitmap* bitmap() const { return bitmap_; }
  // The bitmap's pixel (not premultiplied 0xAARRGGBB); 0 outside.
  uint32_t pixel(int x, int y) const;

 private:
  double opacity_ = 1.0;
  bool enabled_ = true;
  Gdiplus::GpBitmap* bitmap_ = nullptr;
};
