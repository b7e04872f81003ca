// Lays a text document out as positioned runs and answers caret, selection and hit-test
// questions. Rectangles passed in are the text area in the coordinates the answers are wanted.
#pragma once

#include "qegui/QeGeometry.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeString.h"
#include "qegui/QeVector.h"

class QeCharFormat;
class QeTextDocument;

class QeTextLayoutEngine : public QeRttiObject {
  QE_OBJECT(QeTextLayoutEngine)

 public:
  enum Flag { Flag1 = 1, Flag2 = 2, Flag4 = 4 };

  // Clears whichever of the bits 1, 2 and 4 are given.
  virtual bool clearFlags(int bits);
  // One rectangle from caret to caret when the cursor and the anchor differ.
  virtual bool selectionRects(const QeTextDocument& doc, const QeRectF& r, QeVector<QeRect>& out);
  // The caret line of the document's own cursor.
  virtual bool caretLine(const QeTextDocument& doc, const QeRectF& r, QePoint& top,
                         QePoint& bottom);
  // Runs left to right; a run that passes the width stays, the next one starts a new line.
  virtual bool layOut(const QeTextDocument& doc, const QeRectF& r, QeVector<QeString>& texts,
                      QeVector<QeRectF>& rects, QeVector<QeCharFormat*>& formats);
  // The index before which a click at p puts the caret (origin o of the text area).
  virtual int hitTest(const QeTextDocument& doc, const QePointF& o, const QePointF& p);
  virtual bool boundingRect(const QeTextDocument& doc, const QeRectF& r, QeRectF& out);
  virtual bool caretLineAt(const QeTextDocument& doc, const QeRectF& r, int position,
                           QePoint& top, QePoint& bottom);

  void setLayoutRect(const QeRectF& r) { layoutRect_ = r; }
  const QeRectF& layoutRect() const { return layoutRect_; }
  int flags() const { return flags_; }
  void setFlags(int flags) { flags_ = flags; }

 private:
  QeRectF layoutRect_;
  int flags_ = 0;
};
