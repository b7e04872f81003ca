// Pictures: scaled images, border images (corners copied, edges tiled) and layers.
#include "QeGdiplusPrivate.h"
#include "qegui/QeImage.h"
#include "qegui/QePaintEngine.h"

namespace {

Gdiplus::REAL f(double v) { return static_cast<Gdiplus::REAL>(v); }

// One piece of a picture at its own size: source (sx, sy, w, h) to (dx, dy).
int drawPiece(Gdiplus::GpGraphics* g, Gdiplus::GpImage* image, int dx, int dy, int sx, int sy,
              int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  return gp::GdipDrawImageRectRect(g, image, f(dx), f(dy), f(w), f(h), f(sx), f(sy), f(w), f(h),
                                   Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
}

}  // namespace

void QePaintEngine::drawImage(double x, double y, double w, double h, const QeImage& image) {
  if (!graphics_ || !image.bitmap()) return;
  record(gp::GdipDrawImageRect(graphics_, image.bitmap(), f(x), f(y), f(w), f(h)));
}

void QePaintEngine::drawImage(const QeRectF& t, const QeImage& image, const QeRectF& s) {
  if (!graphics_ || !image.bitmap()) return;
  record(gp::GdipDrawImageRectRect(graphics_, image.bitmap(), f(t.x), f(t.y), f(t.width),
                                   f(t.height), f(s.x), f(s.y), f(s.width), f(s.height),
                                   Gdiplus::UnitPixel, nullptr, nullptr, nullptr));
}

void QePaintEngine::drawImage(const QeRect& t, const QeImage& image, const QeRect& s) {
  drawImage(QeRectF(t.left, t.top, t.width(), t.height()), image,
            QeRectF(s.left, s.top, s.width(), s.height()));
}

void QePaintEngine::drawBorderImage(const QeRect& t, const QeImage& image, const QeMargins& m) {
  if (!graphics_ || !image.bitmap()) return;
  Gdiplus::GpImage* img = image.bitmap();
  const QeSize is = image.size();
  const int iw = is.width, ih = is.height;
  const int l = m.left, tp = m.top, r = m.right, b = m.bottom;

  // Corners, unscaled, where both of their margins are set.
  if (l > 0 && tp > 0) record(drawPiece(graphics_, img, t.left, t.top, 0, 0, l, tp));
  if (r > 0 && tp > 0) record(drawPiece(graphics_, img, t.right - r + 1, t.top, iw - r, 0, r, tp));
  if (l > 0 && b > 0) record(drawPiece(graphics_, img, t.left, t.bottom - b + 1, 0, ih - b, l, b));
  if (r > 0 && b > 0)
    record(drawPiece(graphics_, img, t.right - r + 1, t.bottom - b + 1, iw - r, ih - b, r, b));

  // Top and bottom edges: whole tiles of the middle strip, then one partial tile. A picture no
  // wider than its side margins has no strip to tile.
  const int mw = iw - l - r, tw = t.width() - l - r;
  if (mw > 0 && tw > 0) {
    for (int x = 0; x < tw; x += mw) {
      const int w = (tw - x < mw) ? tw - x : mw;
      if (tp > 0) record(drawPiece(graphics_, img, t.left + l + x, t.top, l, 0, w, tp));
      if (b > 0) record(drawPiece(graphics_, img, t.left + l + x, t.bottom - b + 1, l, ih - b, w, b));
    }
  }
  const int mh = ih - tp - b, th = t.height() - tp - b;
  if (mh > 0 && th > 0) {
    for (int y = 0; y < th; y += mh) {
      const int h = (th - y < mh) ? th - y : mh;
      if (l > 0) record(drawPiece(graphics_, img, t.left, t.top + tp + y, 0, tp, l, h));
      if (r > 0) record(drawPiece(graphics_, img, t.right - r + 1, t.top + tp + y, iw - r, tp, r, h));
    }
  }
}

void QePaintEngine::drawLayer(const QeLayerImage& layer) {
  if (!graphics_ || !layer.bitmap()) return;
  const Gdiplus::REAL a = f(layer.opacity());
  Gdiplus::ColorMatrix cm = {};
  if (layer.isEnabled()) {
    cm.m[0][0] = cm.m[1][1] = cm.m[2][2] = 1;
  } else {
    // Rows are the inputs: every colour output becomes 0.3 R + 0.59 G + 0.11 B.
    for (int j = 0; j < 3; ++j) {
      cm.m[0][j] = 0.3f;
      cm.m[1][j] = 0.59f;
      cm.m[2][j] = 0.11f;
    }
  }
  cm.m[3][3] = a;
  cm.m[4][4] = 1;
  Gdiplus::GpImageAttributes* attrs = nullptr;
  if (record(gp::GdipCreateImageAttributes(&attrs)) != 0 || !attrs) return;
  record(gp::GdipSetImageAttributesColorMatrix(attrs, Gdiplus::ColorAdjustTypeBitmap, TRUE, &cm,
                                               nullptr, Gdiplus::ColorMatrixFlagsDefault));
  const Gdiplus::REAL w = f(layer.width()), h = f(layer.height());
  record(gp::GdipDrawImageRectRect(graphics_, layer.bitmap(), 0, 0, w, h, 0, 0, w, h,
                                   Gdiplus::UnitPixel, attrs, nullptr, nullptr));
  gp::GdipDisposeImageAttributes(attrs);
}
