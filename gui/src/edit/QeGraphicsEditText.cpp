/*
 * An item that draws a QeTextDocument, owning both the document and a layout engine. On each paint
 * it asks the engine for text runs, the caret line and the selection rectangles, and shifts all of
 * them by the rounded scroll offset. The caret goes through the shared QeInputFocusPainter, which
 * decides whether it shows. A width change clears an engine flag when the first text format
 * reflows.
 */
#include "qegui/QeGraphicsEditText.h"

#include <cmath>

#include "qegui/QeInputFocusPainter.h"
#include "qegui/QePainter.h"
#include "qegui/QeTextDocument.h"
#include "qegui/QeTextLayoutEngine.h"
#include "qegui/QeVariant.h"

QE_REGISTER_CLASS_IMPL(QeGraphicsEditText, QeGraphicsItem, 'GETT', &QeGraphicsEditText::create)

namespace {
// Rounds half up: 2.5 gives 3, and -2.5 gives -2.
int nearest(double v) { return static_cast<int>(std::floor(v + 0.5)); }
}  // namespace

QeGraphicsEditText::QeGraphicsEditText(QeGraphicsItem* parent)
    : QeGraphicsItem(parent, nullptr),
      document_(new QeTextDocument),
      layoutEngine_(new QeTextLayoutEngine) {
  setObjectName(QeString(L"graphicsEditText"));
  setFlag(kClipsSelf, true);
}

QeGraphicsEditText::~QeGraphicsEditText() {
  delete document_;
  delete layoutEngine_;
}

// A whole-pixel offset keeps text, caret and selection on the same pixels.
QePoint QeGraphicsEditText::roundedScrollOffset() const {
  return QePoint(nearest(scrollOffset_.x), nearest(scrollOffset_.y));
}

void QeGraphicsEditText::paint(QePainter* painter, void*) {
  if (!painter) return;
  const QePoint o = roundedScrollOffset();
  const QeRectF area = rect();
  QeVector<QeString> texts;
  QeVector<QeRectF> rects;
  QeVector<QeCharFormat*> formats;
  layoutEngine_->layOut(*document_, area, texts, rects, formats);
  // The three vectors are read in parallel: entry i of each describes one run.
  for (int i = 0; i < texts.size(); ++i) {
    const QeRectF& r = rects.at(i);
    formats.at(i)->draw(painter, r.x + o.x, r.y + o.y, r.width, r.height, texts.at(i));
  }
  QePoint top, bottom;
  if (layoutEngine_->caretLine(*document_, area, top, bottom))
    QeInputFocusPainter::instance()->paintCaret(painter, this, QePointF(top.x + o.x, top.y + o.y),
                                                QePointF(bottom.x + o.x, bottom.y + o.y),
                                                QeColor(0, 0, 0, 255));
  QeVector<QeRect> selection;
  // The selection is filled translucent (alpha 64) over the text already drawn.
  if (layoutEngine_->selectionRects(*document_, area, selection))
    for (const QeRect& r : selection)
      painter->fillRect(QeRectF(r.left + o.x, r.top + o.y, r.width(), r.height()),
                        QeColor(0, 0, 151, 64));
}

void QeGraphicsEditText::itemChanged(int code, const QeVariant& newValue,
                                     const QeVariant& oldValue) {
  if (code == kGeometryChange) {
    const QeTextFormat* format = document_->textFormat(0);
    // Only a width change matters, and only when the first format reflows; the base class still
    // sees every change afterwards.
    if (format && format->reflow() && newValue.toRectF().width != oldValue.toRectF().width)
      layoutEngine_->clearFlags(QeTextLayoutEngine::Flag1);
  }
  QeGraphicsItem::itemChanged(code, newValue, oldValue);
}
