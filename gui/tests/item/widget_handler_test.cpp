/*
 * Tests how the widget event handler reacts to press, hover and focus events. The Background fake
 * logs each state switch and the two free functions record cursor calls, so tests compare exact
 * sequences. SetUp installs the cursor hooks, then builds a hoverable, focusable widget that
 * accepts button 1 and gives it a handler tied to the fake background. send targets an event at
 * the widget and runs it through the dispatcher.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_scene.h"
#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QeEvent.h"
#include "qegui/QeEventSignalDispatch.h"

namespace {

// Records each cursor push and pop in call order, so a test can compare the whole sequence the
// handler produced.
std::vector<std::string> g_cursor;
void pushCursor(int shape) { g_cursor.push_back("push" + std::to_string(shape)); }
void popCursor() { g_cursor.push_back("pop"); }

struct Background : QeWidgetBackground {
  void setBackgroundState(int kind, bool on) override {
    log.push_back(std::to_string(kind) + (on ? "+" : "-"));
  }
  std::vector<std::string> log;
};

class WidgetHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_cursor.clear();
    // The cursor service is static on QeWidgetEventHandler, so it is installed before the widget
    // is built and reset to null in TearDown so no later test writes into g_cursor.
    QeWidgetEventHandler::setCursorService(&pushCursor, &popCursor);
    widget = new QeGraphicsItem(nullptr, &scene);
    // Without the hover and focus flags the item would not take the hover and focus events the
    // tests send; button 1 is the only mouse button accepted.
    widget->setFlag(QeGraphicsItem::kHover | QeGraphicsItem::kFocusable, true);
    widget->setAcceptedMouseButtons(1, true);
    widget->setEventHandler(new QeWidgetEventHandler(widget, &background));
  }
  void TearDown() override {
    delete widget;
    QeWidgetEventHandler::setCursorService(nullptr, nullptr);
  }
  template <class E>
  bool send(E& e) {
    // Aims the event at the widget and propagates it through the scene; the result says whether
    // any handler accepted it.
    e.setTargetItem(widget);
    QeEventDispatcher::instance().propagate(&scene, &e);
    return e.isAccepted();
  }
  FakeScene scene;
  Background background;
  QeGraphicsItem* widget = nullptr;
};

TEST_F(WidgetHandlerTest, BackgroundStatesFollowPressHoverAndFocus) {
  QeMouseDownEvent down;
  down.button = 1;
  EXPECT_TRUE(send(down));
  QeMouseUpEvent up;
  up.button = 1;
  EXPECT_TRUE(send(up));
  QeHoverEnterEvent enter;
  EXPECT_TRUE(send(enter));
  QeHoverLeaveEvent leave;
  EXPECT_TRUE(send(leave));
  scene.focus = widget;
  QeFocusInEvent in;
  EXPECT_FALSE(send(in));  // focus changes are not accepted
  QeFocusOutEvent out;
  EXPECT_FALSE(send(out));
  // Kinds traced from the event order: the press switches kind 1 on and off, hover kind 0, focus
  // kind 2.
  EXPECT_EQ(background.log,
            (std::vector<std::string>{"1+", "1-", "0+", "0-", "2+", "2-"}));
  EXPECT_TRUE(g_cursor.empty());  // not draggable: no hand
}

TEST_F(WidgetHandlerTest, DraggableWidgetShowsTheHandWhileHovered) {
  widget->setFlag(QeGraphicsItem::kDraggable, true);
  QeHoverEnterEvent enter;
  send(enter);
  QeHoverLeaveEvent leave;
  send(leave);
  // Hovering a draggable widget pushes cursor shape 13 on enter and pops it on leave.
  EXPECT_EQ(g_cursor, (std::vector<std::string>{"push13", "pop"}));
}

TEST_F(WidgetHandlerTest, DisabledWidgetGetsNoSignalsOrReactions) {
  struct Rx : QeReceiverAnchor {
    int calls = 0;
    void on(QeGraphicsItem*, QeEvent*) { ++calls; }
  } rx;
  // The cast holds because SetUp installed a QeWidgetEventHandler on this widget.
  auto* h = static_cast<QeWidgetEventHandler*>(widget->eventHandler());
  h->signalDispatch()->connect(QeMouseDownEvent::staticMetaClass(), &rx, &Rx::on);
  widget->setEnabled(false);
  QeMouseDownEvent down;
  down.button = 1;
  // Disabling stops the whole reaction: the press is not accepted, the connected receiver is never
  // called and the background is never switched.
  EXPECT_FALSE(send(down));
  EXPECT_EQ(rx.calls, 0);
  EXPECT_TRUE(background.log.empty());
}

}  // namespace
