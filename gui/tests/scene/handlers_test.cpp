// The default scene and view handlers driven by mouse and key messages posted to a real window.
#include "window_fixture.h"

#include "qegui/QeDefaultItemEventHandler.h"

namespace {

// Points at the running fixture's log only between SetUp and TearDown, so note can stay a plain
// function used as a callback.
std::vector<std::string>* g_items = nullptr;

void note(QeGraphicsItem* owner, QeEvent* e) {
  std::string kind = e->metaObject()->name().toUtf8();
  // Two leading and five trailing characters of the meta class name are dropped.
  kind = kind.substr(2, kind.size() - 2 - 5);  // QeMouseDownEvent -> MouseDown
  // Focus events append their reason number, giving entries such as FocusIn0.
  if (e->isOfType(QeFocusEvent::staticMetaClass()))
    kind += std::to_string(static_cast<QeFocusEvent*>(e)->reason);
  g_items->push_back(owner->objectName().toUtf8() + ":" + kind);
}

class DefaultHandlers : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // Set after the base SetUp and cleared before the base TearDown, so no event reaches note
    // while the log is unset.
    g_items = &seen;
  }
  void TearDown() override {
    g_items = nullptr;
    WindowFixture::TearDown();
  }
  // An item that writes down the events it receives (a widget handler when draggable).
  QeGraphicsItem* item(const wchar_t* name, QeGraphicsItem* parent, double x, double y, double w,
                       double h, bool widget = false) {
    QeGraphicsItem* i = new QeGraphicsItem(parent, parent ? nullptr : scene);
    i->setObjectName(QeString(name));
    i->setGeometry(x, y, w, h);
    // Only button 1 is accepted, matching the left-button messages the tests post.
    i->setAcceptedMouseButtons(1, true);
    // Draggable items need the widget handler, which is the one that produces the drag events.
    QeItemEventHandler* handler = widget ? new QeWidgetEventHandler(i) : new QeItemEventHandler(i);
    for (const QeMetaClass* c :
         {QeMouseDownEvent::staticMetaClass(), QeMouseUpEvent::staticMetaClass(),
          QeMouseClickedEvent::staticMetaClass(), QeDragStartEvent::staticMetaClass(),
          QeDragMoveEvent::staticMetaClass(), QeDragEndEvent::staticMetaClass(),
          QeDragDropEvent::staticMetaClass(), QeHoverEnterEvent::staticMetaClass(),
          QeHoverLeaveEvent::staticMetaClass(), QeFocusInEvent::staticMetaClass(),
          QeFocusOutEvent::staticMetaClass()})
      handler->addCallback(c, &note);
    i->setEventHandler(handler);
    return i;
  }
  // Mouse coordinates are packed into the low and high words of lParam.
  void post(UINT msg, int x, int y, WPARAM wp = 0) { PostMessageW(hwnd, msg, wp, MAKELPARAM(x, y)); }
  // Posts the messages and waits until the last one went through.
  void run(std::initializer_list<std::tuple<UINT, int, int>> messages) {
    // Messages are posted, not sent, so they queue in order and run only while the loop is pumped.
    for (const auto& m : messages) post(std::get<0>(m), std::get<1>(m), std::get<2>(m));
    bool done = false;
    struct Marker {
      bool* flag;
    };
    // The callback is a captureless lambda, so it reaches this run's local flag through a static
    // pointer that is repointed on every call.
    static bool* s_done;
    s_done = &done;
    // Only the marker message sets the flag; since it is posted after the test messages and the
    // queue is first in, first out, its arrival means every earlier message was handled.
    viewHandler->setCallback(QeWindowEvent::staticMetaClass(), [](QeViewLink*, QeEvent* e) {
      if (static_cast<QeWindowEvent*>(e)->message == WM_USER + 99) *s_done = true;
    });
    PostMessageW(hwnd, WM_USER + 99, 0, 0);
    // Pumps for up to 5000 ms; ASSERT_TRUE ends the test if the marker never arrives.
    ASSERT_TRUE(pumpUntil([&] { return done; }, 5000));
  }
  std::vector<std::string> seen;
};

TEST_F(DefaultHandlers, PressClickReleaseOnOneItemAndNoClickAfterLeavingIt) {
  QeGraphicsItem* button = item(L"b", nullptr, 10, 10, 50, 30);
  button->setFocusPolicy(2);  // the click bit: an implicit grab
  run({{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 22, 21}});
  // The click is reported between the press and the release.
  EXPECT_EQ(seen, (std::vector<std::string>{"b:MouseDown", "b:MouseClicked", "b:MouseUp"}));
  EXPECT_EQ(scene->mouseGrabber(), nullptr);

  seen.clear();
  // (150, 80) lies outside the button's (10, 10)-(60, 40), so the release happens away from it.
  run({{WM_LBUTTONDOWN, 20, 20}, {WM_MOUSEMOVE, 150, 80}, {WM_LBUTTONUP, 150, 80}});
  // The grab brings the release back to the button, but there is no click.
  EXPECT_EQ(seen, (std::vector<std::string>{"b:MouseDown", "b:MouseUp"}));
  // No Win32 mouse capture remains once the release is handled.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DefaultHandlers, WithoutTheClickBitTheReleaseOverAnotherItemGoesToThePressedOne) {
  item(L"p", nullptr, 10, 10, 50, 30);  // focus policy 0: no grab
  item(L"o", nullptr, 100, 10, 50, 30);
  run({{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 110, 20}});
  // The release lands on o at (110, 20), yet only p hears it and o gets nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"p:MouseDown", "p:MouseUp"}));
}

TEST_F(DefaultHandlers, DragStartComesBeforeThePressAndTheWidgetFollowsThePointer) {
  QeGraphicsItem* w = item(L"w", nullptr, 10, 10, 50, 30, true);
  w->setFlag(QeGraphicsItem::kDraggable, true);
  run({{WM_LBUTTONDOWN, 20, 20},
       {WM_MOUSEMOVE, 25, 22},
       {WM_MOUSEMOVE, 30, 25},
       {WM_LBUTTONUP, 30, 25}});
  // The drag start precedes the press, each move gives one drag move, and the drag end precedes
  // the release.
  EXPECT_EQ(seen, (std::vector<std::string>{"w:DragStart", "w:MouseDown", "w:DragMove",
                                            "w:DragMove", "w:DragEnd", "w:MouseUp"}));
  // The pointer went from (20, 20) to (30, 25), a delta of (10, 5), so the widget moved from (10,
  // 10) to (20, 15).
  EXPECT_EQ(w->pos(), QePointF(20, 15));
  // The drag source role is cleared once the drag ends.
  EXPECT_EQ(scene->roleItem(QeGraphicsScene::DragSourceRole), nullptr);
}

TEST_F(DefaultHandlers, HoverMovesBetweenSiblingsAndAResizeLeavesAllButTheBottom) {
  QeGraphicsItem* parent = item(L"p", nullptr, 0, 0, 150, 80);
  QeGraphicsItem* a = item(L"a", parent, 10, 10, 40, 40);
  QeGraphicsItem* b = item(L"b", parent, 60, 10, 40, 40);
  for (QeGraphicsItem* i : {parent, a, b}) i->setFlag(QeGraphicsItem::kHover, true);
  // (20, 20) lies in both p and a, so enters go outward in, parent first.
  run({{WM_MOUSEMOVE, 20, 20}});
  EXPECT_EQ(seen, (std::vector<std::string>{"p:HoverEnter", "a:HoverEnter"}));
  EXPECT_EQ(scene->roleItem(QeGraphicsScene::HoverRole), a);
  seen.clear();
  // (70, 20) is still inside p, so p hears nothing; a leaves, then b enters.
  run({{WM_MOUSEMOVE, 70, 20}});
  EXPECT_EQ(seen, (std::vector<std::string>{"a:HoverLeave", "b:HoverEnter"}));
  // The hover stack now holds p and b.
  EXPECT_EQ(viewHandler->hoverStack().size(), 2);
  seen.clear();
  // SendMessageW runs the resize before returning, so its events can be checked at once; only the
  // bottom of the hover stack, p, stays hovered.
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(220, 120));
  EXPECT_EQ(seen, (std::vector<std::string>{"b:HoverLeave"}));
  EXPECT_EQ(scene->roleItem(QeGraphicsScene::HoverRole), parent);
  // The scene area follows the new client size of 220 x 120.
  EXPECT_EQ(view->sceneArea(), QeRectF(0, 0, 220, 120));
}

TEST_F(DefaultHandlers, HoverCatchesUpAfterAGrabEnds) {
  QeGraphicsItem* button = item(L"b", nullptr, 10, 10, 50, 30);
  button->setFocusPolicy(2);
  QeGraphicsItem* other = item(L"o", nullptr, 100, 10, 50, 30);
  for (QeGraphicsItem* i : {button, other}) i->setFlag(QeGraphicsItem::kHover, true);
  // The press gives b a grab (policy 2), so the move over o does not move the hover.
  run({{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_MOUSEMOVE, 110, 20}});
  // While the button holds the grab the hover stays with it.
  EXPECT_EQ(seen, (std::vector<std::string>{"b:HoverEnter", "b:MouseDown"}));
  seen.clear();
  run({{WM_LBUTTONUP, 110, 20}});
  // The scene handler lets the grab go and updates the hover before the release reaches b.
  EXPECT_EQ(seen, (std::vector<std::string>{"b:HoverLeave", "o:HoverEnter", "b:MouseUp"}));
  // After the release the hover role follows the pointer to o.
  EXPECT_EQ(scene->roleItem(QeGraphicsScene::HoverRole), other);
}

TEST_F(DefaultHandlers, AClickGivesTheFocusAndAClickOnNothingTakesItAway) {
  QeGraphicsItem* edit = new QeGraphicsItem();
  edit->setFlag(QeGraphicsItem::kFocusable, true);
  scene->addItem(edit);
  edit->setObjectName(QeString(L"e"));
  edit->setGeometry(10, 10, 50, 20);
  // Policy 3 includes the click bit, so a click focuses the item.
  edit->setFocusPolicy(3);
  auto* h = new QeItemEventHandler(edit);
  h->addCallback(QeFocusInEvent::staticMetaClass(), &note);
  h->addCallback(QeFocusOutEvent::staticMetaClass(), &note);
  edit->setEventHandler(h);
  run({{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}});
  EXPECT_EQ(scene->focusItem(), edit);
  // (150, 80) hits no item, and that click clears the focus.
  run({{WM_LBUTTONDOWN, 150, 80}, {WM_LBUTTONUP, 150, 80}});
  EXPECT_EQ(scene->focusItem(), nullptr);
  // Both focus changes carry reason 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"e:FocusIn0", "e:FocusOut0"}));
}

TEST_F(DefaultHandlers, TabMovesTheFocusOnlyWithoutControlOrAlt) {
  QeGraphicsItem* edit = new QeGraphicsItem();
  edit->setFlag(QeGraphicsItem::kFocusable, true);
  edit->setFocusPolicy(1);
  scene->addItem(edit);
  // The keyboard state is saved and restored so the faked modifiers do not leak into later tests.
  BYTE saved[256], keys[256];
  GetKeyboardState(saved);
  memcpy(keys, saved, sizeof(keys));
  struct Case {
    BYTE control, alt;
    bool moves;
  } cases[] = {{0x80, 0, false}, {0, 0x80, false}, {0, 0, true}};
  for (const Case& c : cases) {
    scene->clearFocus();
    keys[VK_CONTROL] = c.control;
    keys[VK_MENU] = c.alt;
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    // SendMessageW handles the Tab on this thread, the thread whose keyboard state was just set.
    SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(scene->focusItem() == edit, c.moves) << int(c.control) << "," << int(c.alt);
  }
  SetKeyboardState(saved);
  // While a focused item keeps Tab (no 0x80000 flag) nothing moves.
  QeGraphicsItem* other = new QeGraphicsItem();
  other->setFlag(QeGraphicsItem::kFocusable, true);
  other->setFocusPolicy(1);
  scene->addItem(other);
  // Reason 7 is used for the focus here.
  scene->setFocusItem(other, 7);
  SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(scene->focusItem(), other);
}

TEST_F(DefaultHandlers, AnEventReadsNoViewOnceTheViewIsGone) {
  QeMouseDownEvent e;
  QeGraphicsView* other = new QeGraphicsView(scene);
  e.setView(other);
  EXPECT_EQ(e.view(), other);
  delete other;
  // Deleting the view clears the pointer the event holds, so view() reads null.
  EXPECT_EQ(e.view(), nullptr);
}

}  // namespace
