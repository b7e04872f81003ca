// Shapes and text.
#include "QeGdiplusPrivate.h"
#include "qegui/QeFont.h"
#include "qegui/QePaintEngine.h"

namespace {
// Narrows a coordinate to the single-precision REAL that the flat GDI+ calls take.
Gdiplus::REAL f(double v) { return static_cast<Gdiplus::REAL>(v); }
}  // namespace

void QePaintEngine::fillRect(const QeRectF& r, const QeColor& color) {
  // Without a graphics target each draw call here returns without doing anything.
  if (!graphics_) return;
  Gdiplus::GpSolidFill* brush = nullptr;
  // A failed brush creation stops before drawing; its status is already recorded, and there is no
  // brush to delete.
  if (record(gp::GdipCreateSolidFill(qepaint::argbOf(color), &brush)) != 0 || !brush) return;
  record(gp::GdipFillRectangle(graphics_, brush, f(r.x), f(r.y), f(r.width), f(r.height)));
  gp::GdipDeleteBrush(brush);
}

void QePaintEngine::drawRect(const QeRectF& r, const QeColor& color) {
  if (!graphics_) return;
  Gdiplus::GpPen* pen = nullptr;
  // The pen is one unit wide in world units, so its stroke scales with the graphics transform.
  if (record(gp::GdipCreatePen1(qepaint::argbOf(color), 1, Gdiplus::UnitWorld, &pen)) != 0 || !pen)
    return;
  record(gp::GdipDrawRectangle(graphics_, pen, f(r.x), f(r.y), f(r.width), f(r.height)));
  gp::GdipDeletePen(pen);
}

void QePaintEngine::drawLine(const QePointF& a, const QePointF& b, const QeColor& color) {
  if (!graphics_) return;
  Gdiplus::GpPen* pen = nullptr;
  if (record(gp::GdipCreatePen1(qepaint::argbOf(color), 1, Gdiplus::UnitWorld, &pen)) != 0 || !pen)
    return;
  record(gp::GdipDrawLine(graphics_, pen, f(a.x), f(a.y), f(b.x), f(b.y)));
  gp::GdipDeletePen(pen);
}

void QePaintEngine::drawText(const QeRectF& layout, const QeString& text, const QeFont& font) {
  if (!graphics_) return;
  Gdiplus::GpSolidFill* brush = nullptr;
  // The text colour comes from the font's own colour, passed through textArgbOf rather than
  // argbOf.
  if (record(gp::GdipCreateSolidFill(qepaint::textArgbOf(font.color()), &brush)) != 0 || !brush)
    return;
  Gdiplus::GpFont* gpFont = qepaint::createFont(font);
  Gdiplus::GpStringFormat* format = qepaint::createStringFormat(0x800);  // trailing spaces
  if (gpFont) {
    const Gdiplus::RectF box(f(layout.x), f(layout.y), f(layout.width), f(layout.height));
    record(gp::GdipDrawString(graphics_, text.c_str(), text.length(), gpFont, &box, format,
                              brush));
  } else {
    // No font could be made, so nothing is drawn and the failure is recorded as a missing font
    // family; the cleanup below still runs.
    record(Gdiplus::FontFamilyNotFound);
  }
  if (format) gp::GdipDeleteStringFormat(format);
  if (gpFont) gp::GdipDeleteFont(gpFont);
  gp::GdipDeleteBrush(brush);
}
