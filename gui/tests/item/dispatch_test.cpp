/*
 * Checks how QeEventDispatcher::propagate delivers events to items in a FakeScene: which item
 * becomes the target, the order handlers run in on one item, and when delivery stops. On an item,
 * callbacks registered for the event's exact class run first in order, then receivers connected
 * through the handler's signal dispatch, then the handler's virtual slot. An acceptance at any
 * point skips the rest. Each acceptance raises a QeEventAcceptedEvent on the scene handler, which
 * SceneLog records as "accepted:name". The fixture points g_log at its own vector so the free
 * callbacks can record into it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_scene.h"
#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QeEvent.h"
#include "qegui/QeEventSignalDispatch.h"

namespace {

// Null outside a DispatchTest: set in SetUp and cleared in TearDown.
std::vector<std::string>* g_log = nullptr;

// Appends "what:name" using the item's object name.
void logNamed(const char* what, QeGraphicsItem* item) {
  g_log->push_back(std::string(what) + ":" + item->objectName().toUtf8());
}

class LoggingHandler : public QeWidgetEventHandler {
 public:
  // acceptDown decides whether the mouse-down slot accepts; the key-up slot always accepts.
  explicit LoggingHandler(QeGraphicsItem* owner, bool acceptDown = false)
      : QeWidgetEventHandler(owner), acceptDown_(acceptDown) {}
  void mouseDown(QeMouseEvent* e) override {
    logNamed("slot", owner());
    if (acceptDown_) e->setAccepted(true);
  }
  void keyUp(QeKeyEvent* e) override {
    logNamed("key", owner());
    e->setAccepted(true);
  }

 private:
  bool acceptDown_;
};

// A scene is passed only for a top-level item; a child gets nullptr. Every item gets a
// LoggingHandler and accepts mouse button 1.
QeGraphicsItem* makeItem(const wchar_t* name, QeGraphicsItem* parent, FakeScene* scene,
                         bool acceptDown = false) {
  QeGraphicsItem* item = new QeGraphicsItem(parent, parent ? nullptr : scene);
  item->setObjectName(QeString(name));
  item->setEventHandler(new LoggingHandler(item, acceptDown));
  item->setAcceptedMouseButtons(1, true);
  return item;
}

struct SceneLog {
  // Unwraps the accepted event and logs the item that was current when it was accepted.
  static void accepted(QeItemScene*, QeEvent* e) {
    auto* wrapper = static_cast<QeEventAcceptedEvent*>(e);
    auto* inner = qeCast<QeSceneEvent>(wrapper->acceptedEvent);
    g_log->push_back("accepted:" + inner->currentItem()->objectName().toUtf8());
  }
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    // Creates the scene handler and routes QeEventAcceptedEvent to SceneLog.
    scene.handler = new QeSceneEventHandler(&scene);
    scene.handler->setCallback(QeEventAcceptedEvent::staticMetaClass(), &SceneLog::accepted);
  }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> log;
  FakeScene scene;
};

// Logs "cb1" and accepts, which skips the remaining handlers on the item.
void acceptingCallback(QeGraphicsItem* owner, QeEvent* e) {
  logNamed("cb1", owner);
  e->setAccepted(true);
}
// Logs "cb0" and leaves the event unaccepted.
void passingCallback(QeGraphicsItem* owner, QeEvent*) { logNamed("cb0", owner); }

TEST_F(DispatchTest, CallbackAcceptanceSkipsLaterCallbacksAndTheSlot) {
  QeGraphicsItem* item = makeItem(L"b", nullptr, &scene);
  auto* h = static_cast<QeItemEventHandler*>(item->eventHandler());
  h->addCallback(QeMouseDownEvent::staticMetaClass(), &passingCallback);
  h->addCallback(QeMouseDownEvent::staticMetaClass(), &acceptingCallback);
  h->addCallback(QeMouseDownEvent::staticMetaClass(), &passingCallback);
  // Callbacks match the event's exact class, so one registered for the base mouse class never runs
  // for a mouse-down.
  h->addCallback(QeMouseEvent::staticMetaClass(), &acceptingCallback);  // other class: never
  scene.under = {item};
  QeMouseDownEvent e;
  e.button = 1;
  QeEventDispatcher::instance().propagate(&scene, &e);
  // The second callback accepts, so the third callback and the slot never run.
  EXPECT_EQ(log, (std::vector<std::string>{"cb0:b", "cb1:b", "accepted:b"}));
  // currentItem stays on the item that accepted.
  EXPECT_EQ(e.currentItem(), item);
  delete item;
}

TEST_F(DispatchTest, OrderIsCallbacksThenReceiversThenSlots) {
  struct Rx : QeReceiverAnchor {
    void on(QeGraphicsItem* w, QeEvent*) { logNamed("rx", w); }
  } rx;
  QeGraphicsItem* item = makeItem(L"w", nullptr, &scene, true);
  auto* h = static_cast<QeWidgetEventHandler*>(item->eventHandler());
  h->addCallback(QeMouseDownEvent::staticMetaClass(), &passingCallback);
  h->signalDispatch()->connect(QeMouseDownEvent::staticMetaClass(), &rx, &Rx::on);
  scene.under = {item};
  QeMouseDownEvent e;
  e.button = 1;
  QeEventDispatcher::instance().propagate(&scene, &e);
  // The slot runs last among the handlers and accepts, which then raises the accepted notice.
  EXPECT_EQ(log, (std::vector<std::string>{"cb0:w", "rx:w", "slot:w", "accepted:w"}));
  delete item;
}

TEST_F(DispatchTest, DisabledItemHandlesNothingEvenAsTarget) {
  QeGraphicsItem* item = makeItem(L"d", nullptr, &scene, true);
  static_cast<QeItemEventHandler*>(item->eventHandler())
      ->addCallback(QeMouseDownEvent::staticMetaClass(), &passingCallback);
  item->setEnabled(false);
  QeMouseDownEvent e;
  e.button = 1;
  e.setTargetItem(item);
  QeEventDispatcher::instance().propagate(&scene, &e);
  // Even the callback is skipped while the item is disabled. The same event object is propagated
  // again once the item is enabled.
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(e.isAccepted());
  item->setEnabled(true);
  QeEventDispatcher::instance().propagate(&scene, &e);
  EXPECT_TRUE(e.isAccepted());
  delete item;
}

TEST_F(DispatchTest, BubblingReachesAncestorsOnlyWithTheBubbleBit) {
  QeGraphicsItem* root = makeItem(L"root", nullptr, &scene, true);
  QeGraphicsItem* mid = makeItem(L"mid", root, &scene, true);
  QeGraphicsItem* leaf = makeItem(L"leaf", mid, &scene, false);
  QeMouseDownEvent e1;
  e1.button = 1;
  e1.setTargetItem(leaf);
  QeEventDispatcher::instance().propagate(&scene, &e1);
  // leaf's slot does not accept. mid and root would accept, but without the bubble bit they get
  // nothing, and bubbleDepth stays 0.
  EXPECT_EQ(log, (std::vector<std::string>{"slot:leaf"}));
  EXPECT_FALSE(e1.isAccepted());
  EXPECT_EQ(e1.bubbleDepth, 0);

  log.clear();
  static_cast<QeItemEventHandler*>(root->eventHandler())
      ->setHandlerFlag(QeItemEventHandler::kReceivesBubbled, true);
  QeMouseDownEvent e2;
  e2.button = 1;
  e2.setTargetItem(leaf);
  QeEventDispatcher::instance().propagate(&scene, &e2);
  // mid is skipped (no bubble bit) but the walk goes on to root.
  EXPECT_EQ(log, (std::vector<std::string>{"slot:leaf", "slot:root", "accepted:root"}));
  delete root;
}

TEST_F(DispatchTest, BroadcastGoesToChildrenTopmostFirstAndStopsAtAcceptance) {
  QeGraphicsItem* root = makeItem(L"root", nullptr, &scene);
  std::vector<QeGraphicsItem*> kids;
  for (const wchar_t* n : {L"a", L"b", L"c"}) {
    QeGraphicsItem* k = makeItem(n, root, &scene);
    static_cast<QeItemEventHandler*>(k->eventHandler())
        ->setHandlerFlag(QeItemEventHandler::kReceivesBroadcast, true);
    static_cast<QeItemEventHandler*>(k->eventHandler())
        ->addCallback(QeResizeEvent::staticMetaClass(), &passingCallback);
    kids.push_back(k);
  }
  // Higher z goes first, so a at 10 is ahead of c at 0. Hidden b is left out, giving a then c.
  kids[0]->setZValue(10);  // a is now topmost
  kids[1]->setVisible(false);  // resize events take only visible items
  QeResizeEvent e;
  EXPECT_TRUE(e.isBroadcast());
  e.setTargetItem(root);
  QeEventDispatcher::instance().propagate(&scene, &e);
  EXPECT_EQ(log, (std::vector<std::string>{"cb0:a", "cb0:c"}));

  log.clear();
  static_cast<QeItemEventHandler*>(kids[2]->eventHandler())
      ->addCallback(QeResizeEvent::staticMetaClass(), &acceptingCallback);
  kids[1]->setVisible(true);
  kids[2]->setZValue(20);
  QeResizeEvent e2;
  e2.setTargetItem(root);
  QeEventDispatcher::instance().propagate(&scene, &e2);
  EXPECT_EQ(log, (std::vector<std::string>{"cb0:c", "cb1:c", "accepted:c"}));
  delete root;
}

TEST_F(DispatchTest, MouseTargetSkipsWrongButtonsButStopsAtABlocker) {
  QeGraphicsItem* top = makeItem(L"top", nullptr, &scene, true);
  QeGraphicsItem* middle = makeItem(L"middle", nullptr, &scene, true);
  QeGraphicsItem* bottom = makeItem(L"bottom", nullptr, &scene, true);
  bottom->setAcceptedMouseButtons(2, true);
  // under lists items from the top down. A right click passes over top and middle, which take only
  // button 1, and reaches bottom, which also takes button 2.
  scene.under = {top, middle, bottom};
  QeMouseDownEvent right;
  right.button = 2;
  QeEventDispatcher::instance().propagate(&scene, &right);
  EXPECT_EQ(right.targetItem(), bottom);
  // bottom sits at the origin and the scene position is left at its default, so the item position
  // is (0, 0).
  EXPECT_EQ(right.itemPos, QePoint(0, 0));

  middle->setFlag(QeGraphicsItem::kBlocksMouse, true);
  QeMouseDownEvent blocked;
  blocked.button = 2;
  QeEventDispatcher::instance().propagate(&scene, &blocked);
  // middle blocks the mouse, so the walk stops there with no target, yet the target counts as
  // resolved.
  EXPECT_EQ(blocked.targetItem(), nullptr);
  EXPECT_TRUE(blocked.targetResolved);

  // The grabber wins wherever the cursor is.
  scene.grabber = top;
  top->setPos(QePointF(10, 10));
  QeMouseDownEvent grabbed;
  grabbed.button = 1;
  grabbed.scenePos = QePoint(15, 12);
  QeEventDispatcher::instance().propagate(&scene, &grabbed);
  EXPECT_EQ(log.back(), "accepted:top");
  // The grabber takes the press regardless of under. The item position is the scene position minus
  // the item's: (15 - 10, 12 - 10) = (5, 2).
  EXPECT_EQ(grabbed.itemPos, QePoint(5, 2));
  for (QeGraphicsItem* i : {top, middle, bottom}) delete i;
}

TEST_F(DispatchTest, KeyAndWheelEventsNeedTheFocus) {
  QeGraphicsItem* item = makeItem(L"k", nullptr, &scene);
  item->setFlag(QeGraphicsItem::kFocusable, true);
  QeKeyUpEvent noFocus;
  QeEventDispatcher::instance().propagate(&scene, &noFocus);
  QeMouseWheelEvent wheel;
  QeEventDispatcher::instance().propagate(&scene, &wheel);
  EXPECT_EQ(wheel.targetItem(), nullptr);
  // With no focus item, neither the key event nor the wheel event finds a target, even though the
  // item is focusable.
  EXPECT_TRUE(log.empty());

  scene.focus = item;
  QeKeyUpEvent focused;
  QeEventDispatcher::instance().propagate(&scene, &focused);
  // With focus set, the key event goes to the focus item, whose slot accepts, and the wheel event
  // targets that item too.
  EXPECT_EQ(log, (std::vector<std::string>{"key:k", "accepted:k"}));
  QeMouseWheelEvent wheel2;
  QeEventDispatcher::instance().propagate(&scene, &wheel2);
  EXPECT_EQ(wheel2.targetItem(), item);
  delete item;
}

TEST_F(DispatchTest, HoverReachesOnlyItemsWithTheHoverFlag) {
  QeGraphicsItem* item = makeItem(L"h", nullptr, &scene);
  QeHoverEnterEvent e;
  e.setTargetItem(item);
  QeEventDispatcher::instance().propagate(&scene, &e);
  // Without kHover, the targeted item does not take the hover event.
  EXPECT_FALSE(e.isAccepted());
  item->setFlag(QeGraphicsItem::kHover, true);
  QeHoverEnterEvent e2;
  e2.setTargetItem(item);
  QeEventDispatcher::instance().propagate(&scene, &e2);
  EXPECT_TRUE(e2.isAccepted());  // the widget handler accepts hover changes
  delete item;
}

TEST(EventCopy, CopyTakesFlagsRefsDepthsAndMouseFields) {
  QeGraphicsItem item;
  QeMouseUpEvent e;
  e.setAccepted(true);
  e.setTargetItem(&item);
  e.bubbleDepth = 2;
  e.scenePos = QePoint(3, 4);
  e.button = 1;
  QeMouseUpEvent copy(e);
  EXPECT_TRUE(copy.isAccepted());
  EXPECT_EQ(copy.targetItem(), &item);
  EXPECT_EQ(copy.bubbleDepth, 2);
  EXPECT_EQ(copy.scenePos, QePoint(3, 4));
  EXPECT_EQ(copy.button, 1u);
  // The copy keeps the original's class and its place in the type hierarchy.
  EXPECT_TRUE(copy.isOfType(QeMouseEvent::staticMetaClass()));
  EXPECT_FALSE(copy.isOfType(QeKeyEvent::staticMetaClass()));
}

TEST(EventTargets, DestroyedTargetReadsNull) {
  QeGraphicsItem* item = new QeGraphicsItem();
  QeKeyDownEvent e;
  e.setTargetItem(item);
  delete item;
  // Deleting the item clears the target the event stored.
  EXPECT_EQ(e.targetItem(), nullptr);
}

}  // namespace
