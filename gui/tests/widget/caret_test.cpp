// The blinking caret of a focused edit: the blink steps of the caret painter read back from a
// back buffer, and the caret in a shown window read back from the window's pixels.
#include "edit_fixture.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeInputFocusPainter.h"
#include "qegui/QePaintEngine.h"
#include "qegui/QePainter.h"
#include "qegui/QeTextLayoutEngine.h"
#include "qegui/QeWindow.h"
#include "qegui/QeWindowAdapter.h"

namespace {

// A caret pixel: black over the edit's white field, allowing for smoothing.
bool dark(uint32_t p) {
  return ((p >> 16) & 0xff) < 0x80 && ((p >> 8) & 0xff) < 0x80 && (p & 0xff) < 0x80;
}

class Caret : public EditWindow {
 protected:
  QeInputFocusPainter* caret = QeInputFocusPainter::instance();

  // One paint of the edit's caret line at x = 4 into a cleared 10 x 10 buffer.
  bool paintsCaret(QeGraphicsItem* item) {
    QeBackBuffer buffer;
    buffer.resize(QeSize(10, 10));
    buffer.begin();
    buffer.clearRect(QeRect(), true);
    {
      QePainter painter(&buffer);
      caret->paintCaret(&painter, item, QePointF(4, 1), QePointF(4, 8), QeColor(0, 0, 0, 255));
    }
    buffer.end();
    return buffer.pixel(4, 5) == 0xFF000000u;
  }
  // The caret line of the edit as the window shows it, in client coordinates.
  QePoint caretInWindow() {
    QeGraphicsEditText* t = edit->editText();
    QePoint top, bottom;
    t->layoutEngine()->caretLine(*t->document(), t->rect(), top, bottom);
    const QePoint o = t->roundedScrollOffset();
    const QePointF at = t->mapToScene(QePointF(top.x + o.x, (top.y + bottom.y) / 2));
    return QePoint(static_cast<int>(at.x), static_cast<int>(at.y));
  }
  bool shownInWindow() {
    const QePoint p = caretInWindow();
    return dark(window->view()->window()->adapter()->backBuffer().pixel(p.x, p.y));
  }
};

TEST_F(Caret, DrawsOnEveryOtherBlinkStepAndNotAtRepaintsBetweenSteps) {
  ASSERT_EQ(caret->focused(), edit);
  caret->restartBlink(false);
  caret->restartBlink(true);  // as after an edit: the next paint shows the caret
  QeGraphicsItem* item = edit->editText();
  EXPECT_TRUE(paintsCaret(item));
  EXPECT_FALSE(paintsCaret(item));  // a repaint before the next step (hover, other widgets)
  caret->tick();
  EXPECT_FALSE(paintsCaret(item));  // the hidden period
  caret->tick();
  EXPECT_TRUE(paintsCaret(item));
  caret->tick();
  // An item of another widget draws nothing and leaves the step for the focused edit.
  QeLineEdit* other = new QeLineEdit(window);
  EXPECT_FALSE(paintsCaret(other->editText()));
  EXPECT_FALSE(paintsCaret(item));
  caret->tick();
  EXPECT_TRUE(paintsCaret(item));
}

TEST_F(Caret, AFocusedEditBlinksEvery600MillisecondsInTheWindow) {
  EXPECT_TRUE(caret->blinkTimer().isActive());
  EXPECT_EQ(caret->blinkTimer().interval(), 600);
  // Shown, hidden, shown again: each change comes from the running blink timer.
  ASSERT_TRUE(pumpUntil([&] { return shownInWindow(); }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return !shownInWindow(); }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return shownInWindow(); }, 10000));
}

TEST_F(Caret, TypingShowsTheCaretAtOnceAndRestartsThePeriod) {
  ASSERT_TRUE(pumpUntil([&] { return shownInWindow(); }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return !shownInWindow(); }, 10000));  // the hidden period
  const int timerBefore = caret->blinkTimer().id();
  type(L"ab");
  EXPECT_NE(caret->blinkTimer().id(), timerBefore);  // stopped and started again
  EXPECT_TRUE(caret->blinkTimer().isActive());
  ASSERT_TRUE(pumpUntil([&] { return shownInWindow(); }, 10000));
}

TEST_F(Caret, LosingTheFocusStopsTheBlinkAndTheCaretGoes) {
  ASSERT_TRUE(pumpUntil([&] { return shownInWindow(); }, 10000));
  window->graphicsScene()->clearFocus();
  EXPECT_FALSE(caret->blinkTimer().isActive());
  EXPECT_EQ(caret->focused(), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return !shownInWindow(); }, 10000));
  edit->setFocus();
  EXPECT_EQ(caret->focused(), edit);
  EXPECT_TRUE(caret->blinkTimer().isActive());
}

TEST_F(Caret, ADeletedEditLeavesNoFocusedWidgetAndNoBlink) {
  delete edit;
  edit = nullptr;
  EXPECT_EQ(caret->focused(), nullptr);
  EXPECT_FALSE(caret->blinkTimer().isActive());
}

}  // namespace
