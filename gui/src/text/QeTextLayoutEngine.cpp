/*
 * Lays out a text document's formatted runs inside a rectangle, and answers caret, selection,
 * hit-test and bounding-box queries from the same walk. Each query visits runs in order and skips
 * runs without a format. It measures run text with the run's own format and advances x by that
 * width. After a run pushes x past r.width, the next run starts back at r.x, one run height lower.
 * caretLineAt does the caret geometry for both caretLine (the cursor) and selectionRects (cursor
 * and anchor).
 */
#include "qegui/QeTextLayoutEngine.h"

#include <cmath>

#include "qegui/QeTextDocument.h"

QE_REGISTER_CLASS(QeTextLayoutEngine, QeRttiObject, 'TLEE')

namespace {
// Rounds halves toward positive infinity, so 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Collects the characters in [from, to); gives an empty string when to <= from.
QeString runText(const QeTextDocument& doc, int from, int to) {
  QeString s(L"");
  for (int i = from; i < to; ++i) s += doc.charAt(i);
  return s;
}
}  // namespace

// Only the Flag1, Flag2 and Flag4 bits are cleared; any other bits in the argument are ignored,
// and the result is true in every case.
bool QeTextLayoutEngine::clearFlags(int bits) {
  flags_ &= ~(bits & (Flag1 | Flag2 | Flag4));
  return true;
}

bool QeTextLayoutEngine::layOut(const QeTextDocument& doc, const QeRectF& r,
                                QeVector<QeString>& texts, QeVector<QeRectF>& rects,
                                QeVector<QeCharFormat*>& formats) {
  // An empty document counts as success but appends nothing, so callers must not assume the
  // vectors grew.
  if (doc.length() == 0) return true;
  double x = r.x, y = r.y;
  for (int run = 0; run < doc.runCount(); ++run) {
    QeCharFormat* format = doc.runFormat(run);
    if (!format) continue;
    const QeString text = runText(doc, doc.runStart(run), doc.runEnd(run));
    const QeSizeF size = format->measure(text);
    texts.append(text);
    // The rectangle is placed at the run's start position, before x advances and before any wrap.
    rects.append(QeRectF(x, y, size.width, size.height));
    formats.append(format);
    x += size.width;
    // Runs are never broken: only the run after one that passes the width moves down.
    if (x > r.width) {
      y += size.height;
      x = r.x;
    }
  }
  // True exactly when at least one formatted run was appended, including entries left in the
  // vectors by earlier calls.
  return !texts.isEmpty();
}

bool QeTextLayoutEngine::caretLine(const QeTextDocument& doc, const QeRectF& r, QePoint& top,
                                   QePoint& bottom) {
  return caretLineAt(doc, r, doc.cursor().position(), top, bottom);
}

bool QeTextLayoutEngine::caretLineAt(const QeTextDocument& doc, const QeRectF& r, int p,
                                     QePoint& top, QePoint& bottom) {
  // Default caret: a vertical line at r's left edge spanning r's full height.
  top = QePoint(roundHalfUp(r.x), roundHalfUp(r.y));
  bottom = QePoint(roundHalfUp(r.x), roundHalfUp(r.y + r.height));
  // Position 0 and empty documents skip the walk and sit one pixel right of the edge.
  if (doc.length() == 0 || p == 0) {
    top.x += 1;
    bottom.x += 1;
    return true;
  }
  double x = r.x, y = r.y;
  for (int run = 0; run < doc.runCount(); ++run) {
    QeCharFormat* format = doc.runFormat(run);
    if (!format) continue;
    const int end = doc.runEnd(run);
    int i = doc.runStart(run);
    QeString text(L"");
    while (i < end && i < p) text += doc.charAt(i++);
    const QeSizeF size = format->measure(text);
    // i reaches p only when p lies within this run or at its end, so a position on a run boundary
    // goes to the end of the earlier run. Example: x 10, a two-character prefix measuring 15 gives
    // a caret at 25, which the later shift moves to 23.
    if (i == p) {
      top = QePoint(roundHalfUp(x + size.width), roundHalfUp(y));
      bottom = QePoint(roundHalfUp(x + size.width), roundHalfUp(y + size.height));
      break;
    }
    x += size.width;
    if (x > r.width) {
      y += size.height;
      x = r.x;
    }
  }
  // All walked cases are pulled left: 3 px at end of text, 2 px otherwise, including a p that no
  // run reached.
  const int back = p == doc.length() ? 3 : 2;
  top.x -= back;
  bottom.x -= back;
  return true;
}

bool QeTextLayoutEngine::selectionRects(const QeTextDocument& doc, const QeRectF& r,
                                        QeVector<QeRect>& out) {
  const int a = doc.cursor().position(), b = doc.anchor().position();
  // No selection when cursor and anchor coincide; nothing is appended.
  if (a == b) return false;
  QePoint at, ab, bt, bb;
  caretLineAt(doc, r, a, at, ab);
  const bool ok = caretLineAt(doc, r, b, bt, bb);
  // The caret further left supplies the rectangle's left and top, the other its right and bottom,
  // with +1 making both edges inclusive. Example: tops (20,5) and (60,5), right bottom y 21 gives
  // x 20, y 5, width 41, height 17.
  const bool aLeft = at.x <= bt.x;
  const QePoint& lTop = aLeft ? at : bt;
  const QePoint& mTop = aLeft ? bt : at;
  const QePoint& mBottom = aLeft ? bb : ab;
  out.append(QeRect::fromSize(lTop.x, lTop.y, mTop.x - lTop.x + 1, mBottom.y - mTop.y + 1));
  return ok;
}

int QeTextLayoutEngine::hitTest(const QeTextDocument& doc, const QePointF& o, const QePointF& p) {
  // The 1 px offset here and the -2 below place each character's boundary 1 px before its measured
  // right edge.
  const double ox = o.x + 1;
  for (int run = 0; run < doc.runCount(); ++run) {
    QeCharFormat* format = doc.runFormat(run);
    if (!format) continue;
    QeString text(L"");
    for (int j = doc.runStart(run); j < doc.runEnd(run); ++j) {
      text += doc.charAt(j);
      const QeSizeF size = format->measure(text);
      // A point over any part of a character puts the caret before it.
      if (ox + size.width - 2 >= p.x) return j;
    }
  }
  // A point past every character maps to the end of the text.
  return doc.length();
}

bool QeTextLayoutEngine::boundingRect(const QeTextDocument& doc, const QeRectF& r, QeRectF& out) {
  // Starts from layoutRect_, so the result always covers that rectangle as well as the runs.
  out = layoutRect_;
  QeVector<QeString> texts;
  QeVector<QeRectF> rects;
  QeVector<QeCharFormat*> formats;
  // layOut reports success on an empty document, so the extra check makes that case false.
  const bool laid = layOut(doc, r, texts, rects, formats) && !texts.isEmpty();
  for (const QeRectF& rr : rects) out = out.united(rr);
  return laid;
}
