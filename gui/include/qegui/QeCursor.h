// The mouse cursor service: the current cursor, a cache of system cursors by shape number and a
// stack for saving and restoring the cursor. Shapes: 1 up arrow, 2 cross, 3 wait, 4 I-beam,
// 5-8 the four sizing arrows, 9 size-all, 13 hand, 14 no, 15 help, 16 app-starting; 24 and 25
// have no cursor at all; every other number is the arrow. GUI thread only.
#pragma once

#include <windows.h>

#include "qegui/QeCountedRef.h"
#include "qegui/QeRttiObject.h"

class QeCursor : public QeRttiObject {
  QE_OBJECT(QeCursor)

 public:
  explicit QeCursor(int shape = 0);
  ~QeCursor() override;
  static QeRttiObject* create() { return new QeCursor(); }
  int shape() const;

  // Makes the shape's cursor current (and shows it when the system shows another one).
  static void setCursor(int shape);
  // Saves the current cursor on the stack; popCursor makes the saved one current again.
  static void pushCursor();
  static void popCursor();
  // The current shape, or -1 without a current cursor (after shapes 24 and 25).
  static int currentShape();
  static int savedCount();
  // The system cursor of a shape (null for 24 and 25).
  static HCURSOR systemCursor(int shape);
  // Lets the widget handler show the hand over draggable widgets.
  static void installService();

  // A shape's cursor: a count, the shape and the shared system cursor.
  struct Record;

 private:
  Record* record_;
};
