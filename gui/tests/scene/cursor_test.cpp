// The cursor service and the hand the widget handler shows over draggable widgets.
#include <gtest/gtest.h>

#include <windows.h>

#include "qegui/QeCursor.h"
#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QeEvent.h"
#include "qegui/QeGraphicsItem.h"

namespace {

// LoadCursorW with a null instance returns the shared handle of a predefined system cursor, so
// equal shapes can be checked by comparing handles with EXPECT_EQ.
HCURSOR systemCursor(LPCWSTR id) { return LoadCursorW(nullptr, id); }

// Each case pairs a shape number with the system cursor it must map to; 11 and 40 both expect the
// arrow, and 24 and 25 must give a null handle instead of a cursor.
TEST(Cursor, ShapesMapToSystemCursorsAndTwoShapesToNone) {
  struct Case {
    int shape;
    LPCWSTR id;
  } cases[] = {{0, IDC_ARROW},  {1, IDC_UPARROW}, {4, IDC_IBEAM}, {8, IDC_SIZENWSE},
               {11, IDC_ARROW}, {13, IDC_HAND},   {16, IDC_APPSTARTING}, {40, IDC_ARROW}};
  // The shape number is streamed into the failure message so a mismatch names its case.
  for (const Case& c : cases) EXPECT_EQ(QeCursor::systemCursor(c.shape), systemCursor(c.id)) << c.shape;
  EXPECT_EQ(QeCursor::systemCursor(24), nullptr);
  EXPECT_EQ(QeCursor::systemCursor(25), nullptr);
}

TEST(Cursor, PushesAndPopsRestoreTheCursorBeforeTheFirstPush) {
  QeCursor::setCursor(4);
  EXPECT_EQ(GetCursor(), systemCursor(IDC_IBEAM));
  // Records the stack depth left by anything run before, so the balance check below compares with
  // that depth rather than with zero.
  const int depth = QeCursor::savedCount();
  QeCursor::pushCursor();
  QeCursor::setCursor(13);
  EXPECT_EQ(GetCursor(), systemCursor(IDC_HAND));
  QeCursor::pushCursor();
  QeCursor::setCursor(3);
  // Each pop restores the shape saved by its matching push: popping after setting 3 gives back 13,
  // and the next pop gives back 4.
  QeCursor::popCursor();
  EXPECT_EQ(QeCursor::currentShape(), 13);
  QeCursor::popCursor();
  EXPECT_EQ(QeCursor::currentShape(), 4);
  EXPECT_EQ(GetCursor(), systemCursor(IDC_IBEAM));
  EXPECT_EQ(QeCursor::savedCount(), depth);
  while (QeCursor::savedCount() > 0) QeCursor::popCursor();
  // Once the stack is drained, popping again changes nothing and shape 4 stays current.
  QeCursor::popCursor();  // empty stack: nothing
  EXPECT_EQ(QeCursor::currentShape(), 4);
  // Shape 24 leaves no current cursor and the screen as it was.
  QeCursor::setCursor(24);
  EXPECT_EQ(QeCursor::currentShape(), -1);
  EXPECT_EQ(GetCursor(), systemCursor(IDC_IBEAM));
  // With shape -1 current there is nothing to save, so the push leaves the count at 0.
  QeCursor::pushCursor();  // nothing to save
  EXPECT_EQ(QeCursor::savedCount(), 0);
  // Back to the arrow, so later tests start from shape 0.
  QeCursor::setCursor(0);
}

TEST(Cursor, DraggableWidgetsShowTheHandWhileHovered) {
  QeCursor::installService();
  // The arrow is set first because the leave check below expects to see it again.
  QeCursor::setCursor(0);
  QeGraphicsItem widget;
  widget.setFlag(QeGraphicsItem::kDraggable | QeGraphicsItem::kHover, true);
  // The handler is driven directly with hover events, without a scene or window; the widget
  // carries both kDraggable and kHover.
  auto* handler = new QeWidgetEventHandler(&widget);
  widget.setEventHandler(handler);
  QeHoverEnterEvent enter;
  handler->handle(&enter);
  EXPECT_EQ(GetCursor(), systemCursor(IDC_HAND));
  QeHoverLeaveEvent leave;
  handler->handle(&leave);
  EXPECT_EQ(GetCursor(), systemCursor(IDC_ARROW));
  // Enter and leave must balance any push and pop they do, leaving no saved cursor behind.
  EXPECT_EQ(QeCursor::savedCount(), 0);
}

}  // namespace
