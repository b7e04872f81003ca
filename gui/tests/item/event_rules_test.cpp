/*
 * Checks the per-class rules that events in a FakeScene use to pick and accept a target. Drag
 * events need a draggable item, and drops skip the grabber and the dragged item. Key events prefer
 * the all-keys item, then an explicit target, then the focus. Several window events carry default
 * results. findTarget and accepts are called directly as well as through propagate. The last test
 * changes the thread's keyboard state to check that key events read the modifiers when they are
 * built, then restores it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "fake_scene.h"
#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QeEventsMore.h"

namespace {

TEST(DragEvents, OnlyDraggableItemsTakeThemAndTheWidgetMovesByTheDelta) {
  FakeScene scene;
  QeGraphicsItem* w = new QeGraphicsItem(nullptr, &scene);
  w->setEventHandler(new QeWidgetEventHandler(w));
  w->setPos(QePointF(10, 10));
  // The item lacks kDraggable, so the move is refused and the position stays (10, 10).
  QeDragMoveEvent refused(w);
  refused.delta = QePoint(5, -3);
  QeEventDispatcher::instance().propagate(&scene, &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_EQ(w->pos(), QePointF(10, 10));

  w->setFlag(QeGraphicsItem::kDraggable, true);
  QeDragMoveEvent move(w);
  move.delta = QePoint(5, -3);
  QeEventDispatcher::instance().propagate(&scene, &move);
  EXPECT_TRUE(move.isAccepted());
  // Once draggable, the item moves by the delta: (10 + 5, 10 - 3) = (15, 7).
  EXPECT_EQ(w->pos(), QePointF(15, 7));
  QeDragStartEvent start(w);
  QeEventDispatcher::instance().propagate(&scene, &start);
  EXPECT_TRUE(start.isAccepted());
  delete w;
}

TEST(DropEvents, IgnoreTheGrabberAndTakeOnlyItemsThatAcceptDrops) {
  FakeScene scene;
  QeGraphicsItem* grabber = new QeGraphicsItem(nullptr, &scene);
  QeGraphicsItem* dragged = new QeGraphicsItem(nullptr, &scene);
  QeGraphicsItem* plain = new QeGraphicsItem(nullptr, &scene);
  QeGraphicsItem* bin = new QeGraphicsItem(nullptr, &scene);
  for (QeGraphicsItem* i : {grabber, dragged, bin}) i->setAcceptsDrops(true);
  scene.grabber = grabber;
  scene.under = {dragged, plain, bin};
  QeDragDropEvent drop;
  drop.setDraggedItem(dragged);
  // grabber accepts drops but is passed over, dragged is skipped as the item being dragged, and
  // plain does not accept drops, so bin is chosen.
  EXPECT_EQ(drop.findTarget(&scene), bin);

  // A mouse blocker that does not accept ends the walk.
  plain->setFlag(QeGraphicsItem::kBlocksMouse, true);
  QeDragDropEvent blocked;
  blocked.setDraggedItem(dragged);
  EXPECT_EQ(blocked.findTarget(&scene), nullptr);
  EXPECT_TRUE(blocked.targetResolved);

  // A plain mouse event goes to the grabber.
  QeMouseUpEvent up;
  // Unlike a drop, a mouse-up goes to the grabber.
  EXPECT_EQ(up.findTarget(&scene), grabber);
  for (QeGraphicsItem* i : {grabber, dragged, plain, bin}) delete i;
}

TEST(KeyEvents, AllKeysItemBeatsAnExplicitTargetWhichBeatsTheFocus) {
  FakeScene scene;
  QeGraphicsItem* focus = new QeGraphicsItem(nullptr, &scene);
  QeGraphicsItem* explicitTarget = new QeGraphicsItem(nullptr, &scene);
  QeGraphicsItem* all = new QeGraphicsItem(nullptr, &scene);
  scene.focus = focus;
  QeCharEvent c;
  EXPECT_EQ(c.findTarget(&scene), focus);
  // findTarget returns the focus item without storing it as the event's target.
  EXPECT_EQ(c.targetItem(), nullptr);  // the focus answer is not stored
  c.setTargetItem(explicitTarget);
  EXPECT_EQ(c.findTarget(&scene), explicitTarget);
  scene.allKeys = all;
  // Setting the all-keys item overrides the explicit target.
  EXPECT_EQ(c.findTarget(&scene), all);
  // Acceptance: the focus item (or the grabber) only.
  EXPECT_TRUE(c.accepts(focus));
  EXPECT_FALSE(c.accepts(explicitTarget));
  scene.grabber = explicitTarget;
  // Making explicitTarget the grabber lets it accept.
  EXPECT_TRUE(c.accepts(explicitTarget));
  for (QeGraphicsItem* i : {focus, explicitTarget, all}) delete i;
}

TEST(HitTestEvents, OnlyWidgetsAnswerAndTheyCarryTheirDefaults) {
  FakeScene scene;
  QeGraphicsItem* item = new QeGraphicsItem(nullptr, &scene);
  scene.under = {item};
  QeNcHitTestEvent e;
  // A new non-client hit-test event starts with result 1 and the rect (0, 0, -1, -1). The plain
  // item under the cursor is not taken as its target.
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(e.windowRect, QeRect(0, 0, -1, -1));
  EXPECT_EQ(e.findTarget(&scene), nullptr);
  QeResizeEvent r;
  EXPECT_TRUE(r.isBroadcast());
  // Resize is a broadcast event derived from QeWinEventBase.
  EXPECT_TRUE(r.isOfType(QeWinEventBase::staticMetaClass()));
  QeWinSysCommandEvent s;
  EXPECT_EQ(s.result, 1);
  QeEventAcceptedEvent a;
  // The accepted notice itself is taken by no item.
  EXPECT_FALSE(a.accepts(item));
  delete item;
}

TEST(WheelEvents, UpwardFromTheSmallestPositiveDelta) {
  QeMouseWheelEvent e;
  e.wheelDelta = 1e-8;
  // Any delta above zero counts as upward; zero and negative deltas do not.
  EXPECT_TRUE(e.isUpward());
  e.wheelDelta = 0;
  EXPECT_FALSE(e.isUpward());
  e.wheelDelta = -120;
  EXPECT_FALSE(e.isUpward());
}

}  // namespace

namespace {

TEST(KeyEvents, ModifiersComeFromTheKeyboardStateAtConstruction) {
  BYTE saved[256];
  // Saves the current state first so it can be put back after the change.
  ASSERT_TRUE(GetKeyboardState(saved));
  BYTE state[256];
  memcpy(state, saved, sizeof(state));
  // The 0x80 bit marks a key as held, so Shift and Alt are down and Control is up.
  state[VK_SHIFT] = 0x80;
  state[VK_CONTROL] = 0;
  state[VK_MENU] = 0x80;
  ASSERT_TRUE(SetKeyboardState(state));
  QeKeyDownEvent down;
  // The event reads the modifiers when it is built, giving the mask 1 | 4 for the two held keys.
  EXPECT_EQ(down.modifiers, 1 | 4);
  EXPECT_TRUE(QeKeyEvent::isModifierDown(QeKeyEvent::kShiftModifier));
  EXPECT_FALSE(QeKeyEvent::isModifierDown(QeKeyEvent::kControlModifier));
  // A flag outside the known modifiers reads as not down.
  EXPECT_FALSE(QeKeyEvent::isModifierDown(0x1000000));
  // Restores the saved state so later tests see the real keys.
  SetKeyboardState(saved);
}

}  // namespace
