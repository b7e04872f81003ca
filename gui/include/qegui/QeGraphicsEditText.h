// The text item of an edit widget: owns the document and its layout engine, paints the text
// shifted by the horizontal scroll offset, the caret (through the caret painter) and the
// selection, and clips itself to its rectangle. GUI thread only.
#pragma once

#include "qegui/QeGraphicsItem.h"

class QeTextDocument;
class QeTextLayoutEngine;

class QeGraphicsEditText : public QeGraphicsItem {
  QE_OBJECT(QeGraphicsEditText)

 public:
  explicit QeGraphicsEditText(QeGraphicsItem* parent = nullptr);
  ~QeGraphicsEditText() override;
  static QeRttiObject* create() { return new QeGraphicsEditText(); }

  QeTextDocument* document() const { return document_; }
  QeTextLayoutEngine* layoutEngine() const { return layoutEngine_; }
  // The text is drawn shifted by this offset; only x changes (0 or negative).
  QePointF scrollOffset() const { return scrollOffset_; }
  void setScrollOffset(const QePointF& offset) { scrollOffset_ = offset; }
  // The offset as painting and hit tests use it: rounded to whole pixels, halves upward.
  QePoint roundedScrollOffset() const;

  void paint(QePainter* painter, void* option) override;
  void itemChanged(int code, const QeVariant& newValue, const QeVariant& oldValue) override;

 private:
  QeTextDocument* document_;
  QeTextLayoutEngine* layoutEngine_;
  QePointF scrollOffset_;
};
