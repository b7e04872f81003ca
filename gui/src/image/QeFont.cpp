/*
 * Holds a font description (family, size, style, colour) and measures text with GDI+. A
 * process-wide default font is created on first use, and default-constructed fonts copy it.
 * measure() builds a temporary memory DC and GDI+ graphics on each call and releases them before
 * returning. createFont() turns a QeFont into a GDI+ font, falling back to the generic sans-serif
 * family.
 */
#include "qegui/QeFont.h"

#include <cmath>

#include "../paint/QeGdiplusPrivate.h"

namespace {

QeFont& defaultFontRef() {
  // Created on first use and never deleted.
  static QeFont* font = new QeFont(QeString(L"SimSun"), 14.0, 0, QeColor(0, 0, 0, 255));
  return *font;
}

// Flags for measuring: 0x800 counts trailing spaces, 0x4000 turns clipping off.
const int kMeasureTrailingSpaces = 0x800;
const int kNoClip = 0x4000;

}  // namespace

// Copies the default as it is now; a later setDefaultSize() does not change fonts already built.
QeFont::QeFont() { *this = defaultFontRef(); }

QeFont::QeFont(const QeString& family, double size, int style, const QeColor& color)
    : family_(family), style_(style), size_(size), color_(color) {}

void QeFont::setDefaultSize(double size) { defaultFontRef().size_ = size; }

const QeFont& QeFont::defaultFont() { return defaultFontRef(); }

QeRectF QeFont::boundingRect(const QeString& text) const {
  // Uses a zero layout width and no rounding, so the box keeps the origin that GDI+ reports.
  return measure(text, 0, kMeasureTrailingSpaces, false);
}

QeRectF QeFont::boundingRect(const QeString& text, double width) const {
  return measure(text, width, kNoClip | kMeasureTrailingSpaces, true);
}

QeRectF QeFont::measure(const QeString& text, double width, int flags, bool ceilWidth) const {
  // Stays an empty rectangle if the DC, the graphics, the font, the format or the measurement
  // fails.
  QeRectF result;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return result;
  Gdiplus::GpGraphics* g = nullptr;
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpStringFormat* format = nullptr;
  if (gp::GdipCreateFromHDC(dc, &g) == Gdiplus::Ok && g) {
    qepaint::applyRenderSettings(g);
    font = qepaint::createFont(*this);
    format = qepaint::createStringFormat(flags);
    if (font && format) {
      const Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(width), 0);
      Gdiplus::RectF box(0, 0, 0, 0);
      INT chars = 0, lines = 0;
      if (gp::GdipMeasureString(g, text.c_str(), text.length(), font, &layout, format, &box,
                                &chars, &lines) == Gdiplus::Ok) {
        // The rounded form drops the origin and rounds the width up; for example, a box 37.2 wide
        // becomes 38.
        result = ceilWidth ? QeRectF(0, 0, std::ceil(box.Width), box.Height)
                           : QeRectF(box.X, box.Y, box.Width, box.Height);
      }
    }
  }
  // Objects are released in reverse order of creation; each pointer is null if its step was never
  // reached.
  if (format) gp::GdipDeleteStringFormat(format);
  if (font) gp::GdipDeleteFont(font);
  if (g) gp::GdipDeleteGraphics(g);
  DeleteDC(dc);
  return result;
}

namespace qepaint {

Gdiplus::GpFont* createFont(const QeFont& f) {
  Gdiplus::GpFontFamily* family = nullptr;
  Gdiplus::GpFont* font = nullptr;
  const Gdiplus::REAL size = static_cast<Gdiplus::REAL>(f.size());
  const INT style = f.style();
  if (gp::GdipCreateFontFamilyFromName(f.family().c_str(), nullptr, &family) == Gdiplus::Ok &&
      family) {
    // The size is taken in pixels.
    if (gp::GdipCreateFont(family, size, style, Gdiplus::UnitPixel, &font) != Gdiplus::Ok)
      font = nullptr;
    gp::GdipDeleteFontFamily(family);
    family = nullptr;
  }
  if (font) return font;
  // Reached when the named family is missing or its font cannot be made; nullptr comes back only
  // if the sans-serif attempt fails too. The caller must delete any font returned.
  if (gp::GdipGetGenericFontFamilySansSerif(&family) != Gdiplus::Ok || !family) return nullptr;
  if (gp::GdipCreateFont(family, size, style, Gdiplus::UnitPixel, &font) != Gdiplus::Ok)
    font = nullptr;
  return font;
}

}  // namespace qepaint
