/*
 * Four simple items that hold what they paint and draw it with QePainter: an image scaled to the
 * item rect, a bordered image stretched by its margins, a line of text and a filled rectangle.
 * Each setter stores its value and calls update. The size comes from the image, from the text's
 * bounding rect, or from an explicit rect.
 */
#include "qegui/QeSimpleItems.h"

#include <cmath>

#include "qegui/QePainter.h"

QE_REGISTER_CLASS_IMPL(QeGraphicsPixmapItem, QeGraphicsItem, 'GPPM', &QeGraphicsPixmapItem::create)
QE_REGISTER_CLASS_IMPL(QeGraphicsMarginsPixmapItem, QeGraphicsItem, 'GMPP',
                       &QeGraphicsMarginsPixmapItem::create)
QE_REGISTER_CLASS_IMPL(QeGraphicsSimpleTextItem, QeGraphicsItem, 'GSTM',
                       &QeGraphicsSimpleTextItem::create)
QE_REGISTER_CLASS_IMPL(QeGraphicsRectItem, QeGraphicsItem, 'GRTM', &QeGraphicsRectItem::create)

namespace {
// Item coordinates to whole pixels: halves go up, for negative values too.
int whole(double v) { return static_cast<int>(std::floor(v + 0.5)); }
}  // namespace

void QeGraphicsPixmapItem::setPixmap(const QeImage& image) {
  image_ = image;
  const QeSize s = image.size();
  // The item takes the image's size at its own origin.
  setRect(QeRectF(0, 0, s.width, s.height));
  update();
}

void QeGraphicsPixmapItem::paint(QePainter* painter, void*) {
  if (image_.isNull()) return;
  // The image is scaled to the item's rect rounded to whole pixels.
  painter->drawImage(0, 0, whole(rect().width), whole(rect().height), image_);
}

void QeGraphicsMarginsPixmapItem::setMargins(const QeMargins& margins) {
  margins_ = margins;
  update();
}

void QeGraphicsMarginsPixmapItem::setPixmap(const QeImage& image) {
  image_ = image;
  const QeSize s = image.size();
  setSize(s.width, s.height);
  update();
}

void QeGraphicsMarginsPixmapItem::setPixmap(const QeUrl& url) { setPixmap(loadImage(url)); }

void QeGraphicsMarginsPixmapItem::paint(QePainter* painter, void*) {
  const QeRectF r = rect();
  // Writing !(x > 0) also turns away a NaN width or height.
  if (image_.isNull() || !(r.width > 0) || !(r.height > 0)) return;
  const QeSize is = image_.size();
  const int x = whole(r.x), y = whole(r.y), w = whole(r.width), h = whole(r.height);
  // QeRect holds inclusive corners: x 0 and w 10 give right 9.
  const QeRect target(x, y, x + w - 1, y + h - 1);
  // Border drawing is used only when margins are set and the size differs from the image;
  // otherwise the image is drawn plainly.
  if (!margins_.isNull() && (w != is.width || h != is.height)) {
    painter->drawBorderImage(target, image_, margins_);
    if (fillCenter_) {
      const QeMargins& m = margins_;
      const QeRect inner(target.left + m.left, target.top + m.top, target.right - m.right,
                         target.bottom - m.bottom);
      // The source is the image minus its margins, with inclusive corners: a 10 x 10 image with
      // margins of 2 gives 2..7 on each axis.
      QeRect source(m.left, m.top, is.width - m.right - 1, is.height - m.bottom - 1);
      // Keep the stretched middle off the right and bottom border pixels.
      const int innerW = is.width - m.right - m.left, innerH = is.height - m.bottom - m.top;
      // With a 10-wide image and margins of 2, a stretched middle ends its source at column 6
      // rather than 7.
      if (innerW != inner.width() && m.right > 0 && innerW > 1) source.right = is.width - m.right - 2;
      if (innerH != inner.height() && m.bottom > 0 && innerH > 1)
        source.bottom = is.height - m.bottom - 2;
      if (!inner.isEmpty() && !source.isEmpty()) painter->drawImage(inner, image_, source);
    }
    return;
  }
  painter->drawImage(x, y, w, h, image_);
}

// The rect comes from the font's measurement of the text, so text and font setters re-measure.
void QeGraphicsSimpleTextItem::measure() { setRect(font_.boundingRect(text_)); }

void QeGraphicsSimpleTextItem::setText(const QeString& text) {
  text_ = text;
  measure();
  update();
}

void QeGraphicsSimpleTextItem::setFont(const QeFont& font) {
  font_ = font;
  measure();
  update();
}

void QeGraphicsSimpleTextItem::setFontSize(int size) {
  font_.setSize(size);
  measure();
  update();
}

void QeGraphicsSimpleTextItem::setColor(const QeColor& color) {
  // A colour change leaves the size as it is, so no re-measuring.
  font_.setColor(color);
  update();
}

void QeGraphicsSimpleTextItem::setTextAndRect(const QeString& text, const QeRectF& rect) {
  text_ = text;
  // The given rect is used as it stands and the text is not measured.
  setRect(rect);
  update();
}

void QeGraphicsSimpleTextItem::paint(QePainter* painter, void*) {
  painter->drawText(rect(), text_, font_);
}

void QeGraphicsRectItem::setColor(const QeColor& color) {
  color_ = color;
  update();
}

void QeGraphicsRectItem::paint(QePainter* painter, void*) { painter->fillRect(rect(), color_); }
