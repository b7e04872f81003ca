/*
 * Measures and draws text with the format's font. measure reports the size of the font's bounding
 * rectangle for the text, and draw paints inside a given rectangle. The unit overloads measure
 * first, then round position and size to whole pixels.
 */
#include "qegui/QeCharFormat.h"

#include <cmath>

#include "qegui/QePainter.h"

QE_REGISTER_CLASS(QeCharFormat, QeRttiObject, 'CFMT')
QE_REGISTER_CLASS(QeTextFormat, QeRttiObject, 'TFAT')

namespace {
// Halves round up: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }
}  // namespace

QeSizeF QeCharFormat::measure(const QeString& text) const {
  const QeRectF r = font_.boundingRect(text);
  return QeSizeF(r.width, r.height);
}

QeSizeF QeCharFormat::measure(const wchar_t* units, int count) const {
  return measure(QeString(units, count));
}

QeSizeF QeCharFormat::measure(wchar_t unit) const { return measure(QeString(unit)); }

QeSizeF QeCharFormat::draw(QePainter* painter, double x, double y, double w, double h,
                           const QeString& text) const {
  // Nothing is drawn without a painter or with an empty rectangle, yet the given size is returned
  // either way.
  if (painter && w > 0 && h > 0) painter->drawText(QeRectF(x, y, w, h), text, font_);
  return QeSizeF(w, h);
}

QeSizeF QeCharFormat::draw(QePainter* painter, double x, double y, const wchar_t* units,
                           int count) const {
  const QeString text(units, count);
  const QeSizeF size = measure(text);
  // The rectangle (x, y) .. (x + width - 1, y + height - 1) in whole pixels.
  return draw(painter, roundHalfUp(x), roundHalfUp(y), roundHalfUp(size.width),
              roundHalfUp(size.height), text);
}

QeSizeF QeCharFormat::draw(QePainter* painter, double x, double y, wchar_t unit) const {
  return draw(painter, x, y, &unit, 1);
}

// Hooks that QeTextDocument calls for each unit inserted into or removed from a run with this
// format; they do nothing here.
void QeCharFormat::unitInserted(wchar_t, int) {}
void QeCharFormat::unitRemoved(wchar_t, int) {}
