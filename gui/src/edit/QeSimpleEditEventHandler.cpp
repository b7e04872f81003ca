/*
 * Turns keyboard, character and mouse input into edits of a QeSimpleEdit's document. The document
 * holds two positions, the cursor and the anchor, and the text between them is the selection. Each
 * handler moves the positions or changes the text, then lets the anchor join the cursor unless a
 * selection is meant to stay. It calls the widget's refresh only when either end moved. Clipboard
 * shortcuts go through QeClipboard, focus changes attach and detach the shared caret blinker, and
 * ensureCaretVisible shifts the horizontal scroll offset to keep the caret in view.
 */
#include "qegui/QeSimpleEditEventHandler.h"

#include <algorithm>
#include <cmath>

#include "qegui/QeClipboard.h"
#include "qegui/QeEvent.h"
#include "qegui/QeGraphicsEditText.h"
#include "qegui/QeInputFocusPainter.h"
#include "qegui/QeSimpleEdit.h"
#include "qegui/QeTextDocument.h"
#include "qegui/QeTextLayoutEngine.h"

QE_REGISTER_CLASS_IMPL(QeSimpleEditEventHandler, QeWidgetEventHandler, 'SEER',
                       &QeSimpleEditEventHandler::create)

namespace {
// Bit values of QeKeyEvent::modifiers as keyDown tests them.
enum Modifier { kShift = 1, kControl = 2, kAlt = 4 };

int nearest(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The two ends of the selection, to tell whether a command moved either.
struct Ends {
  explicit Ends(const QeTextDocument* d)
      : cursor(d->cursor().position()), anchor(d->anchor().position()) {}
  bool operator==(const Ends& o) const { return cursor == o.cursor && anchor == o.anchor; }
  int cursor, anchor;
};

QeString selectedText(const QeTextDocument* d) {
  const int a = d->cursor().position(), b = d->anchor().position();
  // hi is clamped to the length, so a position past the end reads nothing beyond the text.
  const int lo = std::min(a, b), hi = std::min(std::max(a, b), d->length());
  QeString text(L"");
  for (int i = lo; i < hi; ++i) text += d->charAt(i);
  return text;
}

// Pasted text loses the control characters a single-line field cannot hold (line ends, tabs).
QeString textUnitsOf(const QeString& text) {
  QeString kept(L"");
  for (int i = 0; i < text.length(); ++i)
    if (QeSimpleEditEventHandler::isTextUnit(text.at(i))) kept += text.at(i);
  return kept;
}
}  // namespace

QeSimpleEditEventHandler::QeSimpleEditEventHandler(QeSimpleEdit* widget,
                                                   QeWidgetBackground* background)
    : QeWidgetEventHandler(widget, background), widget_(widget) {}

bool QeSimpleEditEventHandler::deleteSelection() {
  QeTextDocument* d = widget_->document();
  const int a = d->cursor().position(), b = d->anchor().position();
  if (a == b) return false;
  const int lo = std::min(a, b), hi = std::max(a, b);
  // Removal runs from the high end down so lower indices stay put: with lo 2 and hi 5 it removes
  // 4, then 3, then 2.
  for (int i = hi - 1; i >= lo; --i) d->removeChar(i);
  // Both ends meet at lo, the start of the removed range.
  d->cursor().setPosition(lo);
  d->anchor().setPosition(d->cursor().position());
  return true;
}

int QeSimpleEditEventHandler::indexAt(QeMouseEvent* e) const {
  QeGraphicsEditText* t = widget_->editText();
  const QePoint p = t->mapFromScene(e->scenePos);
  const QePoint o = t->roundedScrollOffset();
  const QeRectF r = t->rect();
  // The hit test takes item coordinates with the scroll offset removed: a press at x 50 with
  // offset -30 tests x 80.
  return t->layoutEngine()->hitTest(*t->document(), QePointF(r.x, r.y),
                                    QePointF(p.x - o.x, p.y - o.y));
}

void QeSimpleEditEventHandler::character(QeCharEvent* e) {
  if (!widget_) return;
  const uint32_t c = e->character;
  // Zero, 9 and 13 are dropped outright; 8 is handled as backspace below.
  if (c == 0 || c == 9 || c == 13) return;
  // AltGr arrives as Ctrl+Alt and types ordinary characters; only one of the two alone is a
  // shortcut whose character must not reach the text.
  const bool ctrl = QeKeyEvent::isModifierDown(QeKeyEvent::kControlModifier);
  const bool alt = QeKeyEvent::isModifierDown(QeKeyEvent::kAltModifier);
  if (ctrl != alt) return;
  // Units above 16 bits or rejected by isTextUnit are ignored.
  if (c != 8 && (c > 0xFFFF || !isTextUnit(static_cast<wchar_t>(c)))) return;
  QeTextDocument* d = widget_->document();
  const Ends before(d);
  if (c == 8) {
    // With no selection, backspace removes the unit before the cursor; at position 0 nothing
    // changes.
    if (d->cursor().position() == d->anchor().position()) {
      const int at = d->cursor().position();
      if (at > 0) {
        d->removeChar(at - 1);
        d->cursor().moveLeft(1);
        d->anchor().setPosition(d->cursor().position());
      }
    } else {
      deleteSelection();
    }
  } else {
    // The new unit goes in at the cursor first, and any selection is removed afterwards, with its
    // ends corrected for the shift.
    if (d->insertChar(static_cast<wchar_t>(c), d->cursor().position())) {
      // The cursor is before the anchor, so the insertion pushed the selection one place right.
      // Example: cursor 2 and anchor 5 become 3 and 6, units 3 to 5 are removed, and the cursor
      // ends at 3, just after the new unit.
      if (d->cursor().position() < d->anchor().position()) {
        d->cursor().moveRight(1);
        d->anchor().moveRight(1);
        deleteSelection();
      } else {
        // The selection lies before the insertion point. Example: anchor 2, cursor 5, unit
        // inserted at 5; removing 2 to 4 brings it to 2, and one step right leaves the cursor at
        // 3. With no selection, only the step right happens.
        deleteSelection();
        d->cursor().moveRight(1);
      }
      d->anchor().setPosition(d->cursor().position());
    }
  }
  e->setAccepted(true);
  // Refresh runs only when the cursor or the anchor moved.
  if (!(Ends(d) == before)) widget_->refresh();
}

void QeSimpleEditEventHandler::keyDown(QeKeyEvent* e) {
  if (!widget_) return;
  QeTextDocument* d = widget_->document();
  QeTextCursor& cursor = d->cursor();
  QeTextCursor& anchor = d->anchor();
  // Shift keeps the anchor in place, so any move extends the selection.
  const bool shift = (e->modifiers & kShift) != 0;
  const Ends before(d);
  const bool hasSelection = cursor.position() != anchor.position();
  bool followAnchor = true;  // the anchor joins the cursor unless Shift is held
  // Ctrl combinations handle word moves, select all, copy, paste and cut; any other key returns
  // unaccepted.
  if (e->modifiers & kControl) {
    switch (e->key) {
      case 37:
        cursor.moveWordLeft(1);
        break;
      case 39:
        cursor.moveWordRight(1);
        break;
      case 65:
      case 97:
        // Select all puts the cursor at the end and the anchor at the start, and keeps them apart.
        cursor.moveToEnd();
        anchor.moveToStart();
        followAnchor = false;
        break;
      case 67:
      case 99: {
        // Copy without a selection takes the whole text, and neither end moves.
        const QeString text = hasSelection ? selectedText(d) : d->text();
        if (!text.isEmpty()) QeClipboard::instance()->setText(text, 0);
        followAnchor = false;
        break;
      }
      case 86:
      case 118: {
        // The pasted text is filtered first; insertText's return moves the cursor past what was
        // inserted.
        const QeString text = textUnitsOf(QeClipboard::instance()->text(0));
        if (!text.isEmpty()) {
          deleteSelection();
          cursor.moveRight(d->insertText(text, cursor.position()));
        }
        break;
      }
      case 88:
      case 120: {
        // The text leaves the field only once the clipboard holds it.
        const QeString text = hasSelection ? selectedText(d) : d->text();
        // A non-zero setText result means the clipboard was not written, so the text stays.
        if (!text.isEmpty() && QeClipboard::instance()->setText(text, 0) == 0) {
          if (hasSelection) {
            deleteSelection();
          } else {
            d->clear();
            cursor.moveToStart();
          }
        }
        break;
      }
      default:
        // Unhandled keys return before setAccepted, leaving the event unaccepted.
        return;
    }
  } else {
    // The ends of any selection, taken before the move.
    const int lo = std::min(cursor.position(), anchor.position());
    const int hi = std::max(cursor.position(), anchor.position());
    switch (e->key) {
      case 35:
        cursor.moveToEnd();
        break;
      case 36:
        cursor.moveToStart();
        break;
      case 37:
        // With a selection and no Shift, the move collapses onto the selection's lower end instead
        // of stepping.
        if (!hasSelection || shift)
          cursor.moveLeft(1);
        else
          cursor.setPosition(lo);
        break;
      case 38:
        cursor.moveLineUp();
        break;
      case 39:
        // With a selection and no Shift, the move collapses onto the selection's upper end.
        if (!hasSelection || shift)
          cursor.moveRight(1);
        else
          cursor.setPosition(hi);
        break;
      case 40:
        cursor.moveLineDown();
        break;
      case 46:
        if (!hasSelection) {
          // Forward delete at the end of the text does nothing.
          if (cursor.position() < d->length()) d->removeChar(cursor.position());
        } else {
          deleteSelection();
        }
        break;
      default:
        return;
    }
  }
  // Select all and copy clear followAnchor so their selection survives, and Shift keeps the anchor
  // for any key.
  if (followAnchor && !shift) anchor.setPosition(cursor.position());
  e->setAccepted(true);
  if (!(Ends(d) == before)) widget_->refresh();
}

void QeSimpleEditEventHandler::mouseDown(QeMouseEvent* e) {
  QeWidgetEventHandler::mouseDown(e);
  if (!widget_) return;
  pressed_ = true;
  if (afterDoubleClick_) {
    // The press that comes with a double click must not undo its select-all.
    afterDoubleClick_ = false;
    return;
  }
  QeTextDocument* d = widget_->document();
  const int index = indexAt(e);
  // A press on the cursor's own position changes nothing, so no refresh follows.
  if (index == d->cursor().position()) return;
  d->cursor().setPosition(index);
  // Shift-click extends the selection from the anchor already set.
  if (!QeKeyEvent::isModifierDown(QeKeyEvent::kShiftModifier))
    d->anchor().setPosition(d->cursor().position());
  widget_->refresh();
}

void QeSimpleEditEventHandler::mouseMove(QeMouseMoveEvent* e) {
  if (!widget_ || !pressed_) return;
  QeTextDocument* d = widget_->document();
  const int index = indexAt(e);
  if (index == d->cursor().position()) return;
  d->cursor().setPosition(index);  // the anchor stays: dragging selects
  widget_->refresh();
}

void QeSimpleEditEventHandler::mouseUp(QeMouseEvent* e) {
  QeWidgetEventHandler::mouseUp(e);
  // Ends the drag that mouseMove follows.
  pressed_ = false;
}

void QeSimpleEditEventHandler::mouseDoubleClick(QeMouseEvent*) {
  if (!widget_) return;
  QeTextDocument* d = widget_->document();
  d->cursor().moveToEnd();
  d->anchor().moveToStart();
  afterDoubleClick_ = true;
  widget_->refresh();
}

void QeSimpleEditEventHandler::mouseClicked(QeMouseEvent*) {
  // A click restarts the blink so the caret shows at once, then scrolls it into view.
  QeInputFocusPainter::instance()->restartBlink(true);
  ensureCaretVisible();
}

void QeSimpleEditEventHandler::focusIn(QeFocusEvent* e) {
  QeWidgetEventHandler::focusIn(e);
  // The blinker follows focus: gaining it attaches this widget, and losing it detaches it.
  if (widget_) QeInputFocusPainter::instance()->attach(widget_);
}

void QeSimpleEditEventHandler::focusOut(QeFocusEvent* e) {
  QeWidgetEventHandler::focusOut(e);
  if (widget_) QeInputFocusPainter::instance()->detach(widget_);
}

void QeSimpleEditEventHandler::ensureCaretVisible() {
  if (!widget_) return;
  QeGraphicsEditText* t = widget_->editText();
  QePoint top, bottom;
  if (!t->layoutEngine()->caretLine(*t->document(), t->rect(), top, bottom)) return;
  // The caret top is mapped into the parent's coordinates so it can be compared with the item's
  // position.
  const QePointF mapped = t->mapToParent(QePointF(top.x, top.y));
  const int tx = nearest(mapped.x);
  const double left = t->pos().x, width = t->rect().width;
  const double o = t->roundedScrollOffset().x;
  double offset = o;
  // The drawn caret (tx plus the offset) is at or left of the item's left edge. Example: left 2,
  // width 98, tx 150, offset -200 gives min(98, 150, 49) + 2 - 150 + 1 = -98, which draws the
  // caret at 52, near the middle. If the caret fits with no scroll at all, the offset is reset to
  // 0.
  if (left >= o + tx) {
    if (left + width > tx)
      offset = 0;
    else
      offset = std::min(std::min(width, static_cast<double>(tx)), width * 0.5) + (left - tx) + 1;
  } else if (o + tx >= left + width) {
    // The drawn caret is at or past the right edge. Example: left 2, width 98, tx 130 gives 100 -
    // 130 - 1 = -31, which draws it at 99, just inside the edge.
    offset = left + width - tx - 1;
  }
  // At position 0 the text is always shown from its start.
  if (t->document()->cursor().position() == 0) offset = 0;
  t->setScrollOffset(QePointF(offset, t->scrollOffset().y));
}
