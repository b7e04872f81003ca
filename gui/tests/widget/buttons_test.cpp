// Push buttons, check boxes, progress bars and message boxes in a shown frame window, driven by
// posted mouse messages; fades run on a hand-driven animation clock.
#include "widget_fixture.h"

#include "grave.h"
#include "qegui/QeAnimationDriver.h"
#include "qegui/QeCheckBox.h"
#include "qegui/QeCountedRef.h"
#include "qegui/QeCursor.h"
#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QeDeleteLater.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeMessageBox.h"
#include "qegui/QeProgressBar.h"
#include "qegui/QePushButton.h"
#include "qegui/QeSimpleItems.h"

namespace {

// The time the test clock reports. Tests set it before each driver tick, so animation progress is
// exact.
int64_t g_now = 0;
// Installed through setClockForTests, and each test that installs it puts nullptr back at its end.
int64_t fakeClock() { return g_now; }

// What a stale pointer to a deleted message box reaches: deleting it again is counted.
using BoxTomb = TombOf<QeRttiObject>;
using BoxGrave = Grave<QeMessageBox, BoxTomb>;

// What a widget's deleted event handler leaves behind: a click handled there is counted.
struct HandlerTomb : TombOf<QeWidgetEventHandler> {
  void mouseClicked(QeMouseEvent*) override { ++clicks; }
  // Static so each test can zero it first. Any nonzero count means a click reached the deleted
  // handler.
  static inline int clicks = 0;
};
using HandlerGrave = Grave<QeWidgetEventHandler, HandlerTomb>;

// Shows the frame window in SetUp so that posted mouse messages reach its widgets. The vectors
// collect, in order, what the connected widgets publish.
class Buttons : public WidgetWindow {
 protected:
  void SetUp() override {
    WidgetWindow::SetUp();
    showWindow();
  }
  // A widget's centre in client coordinates.
  static POINT centre(QeGraphicsItem* item) {
    const QePointF c = item->mapToScene(QePointF(item->rect().width / 2, item->rect().height / 2));
    // The casts truncate the centre to whole pixels.
    return POINT{static_cast<LONG>(c.x), static_cast<LONG>(c.y)};
  }
  void click(QeGraphicsItem* item) {
    const POINT c = centre(item);
    // The move comes first so the widget is hovered before the press, as with a real pointer.
    post({{WM_MOUSEMOVE, c.x, c.y}, {WM_LBUTTONDOWN, c.x, c.y}, {WM_LBUTTONUP, c.x, c.y}});
  }
  // Records the events of one class that a widget publishes.
  void record(QeWidgetItem* w, const QeMetaClass* c) {
    w->signalDispatch()->connect(c, this, &Buttons::published);
  }
  void published(QeGraphicsItem* sender, QeEvent* e) {
    events.push_back(e->metaObject()->name().toUtf8());
    senders.push_back(sender);
    // qeCast gives null for other event classes, so states and buttons only grow for their own
    // events.
    if (QeCheckBoxEvent* cb = qeCast<QeCheckBoxEvent>(e)) states.push_back(cb->state);
    if (QeMessageBoxEvent* mb = qeCast<QeMessageBoxEvent>(e)) buttons.push_back(mb->button);
  }
  // Records the events of one class that a widget publishes and deletes the widget in the first.
  void recordAndDelete(QeWidgetItem* w, const QeMetaClass* c) {
    w->signalDispatch()->connect(c, this, &Buttons::publishedAndDelete);
  }
  void publishedAndDelete(QeGraphicsItem* sender, QeEvent* e) {
    published(sender, e);
    // Deleting the sender inside its own dispatch is what the deletion tests use to check that
    // nothing touches it afterwards.
    delete sender;
  }
  std::vector<std::string> events;
  std::vector<QeGraphicsItem*> senders;
  std::vector<int> states;
  std::vector<QeGraphicsItem*> buttons;
};

TEST_F(Buttons, PostedClickReachesClickedAndContentShiftsOnePixelWhilePressed) {
  QePushButton* b = new QePushButton(window);
  b->setPos(QePointF(50, 60));
  b->setText(QeString(L"Go"));
  EXPECT_EQ(b->rect(), QeRectF(0, 0, 88, 30));  // the normal image's size
  record(b, QeMouseClickedEvent::staticMetaClass());
  const QePointF textAt = b->textItem()->pos();
  const POINT c = centre(b);
  // A press without a release shifts the content, and the text with it, by one pixel, but
  // publishes no click yet.
  post({{WM_MOUSEMOVE, c.x, c.y}, {WM_LBUTTONDOWN, c.x, c.y}});
  EXPECT_EQ(b->contentItem()->pos(), QePointF(1, 1));
  EXPECT_EQ(b->textItem()->sceneRect().x, b->sceneRect().x + textAt.x + 1);
  EXPECT_TRUE(events.empty());
  // The release restores the content position and publishes exactly one click, from b.
  post({{WM_LBUTTONUP, c.x, c.y}});
  EXPECT_EQ(b->contentItem()->pos(), QePointF(0, 0));
  ASSERT_EQ(events, std::vector<std::string>{"QeMouseClickedEvent"});
  EXPECT_EQ(senders[0], b);
}

TEST_F(Buttons, HoverFadesInOver150AndOutOver380Milliseconds) {
  QeAnimationDriver::setClockForTests(&fakeClock);
  g_now = 1000;
  QePushButton* b = new QePushButton(window);
  b->setPos(QePointF(50, 60));
  QeAnimationDriver& driver = QeAnimationDriver::instance();
  // With nothing to run, the driver's clock stops; the next animation starts it afresh.
  driver.startTimerExpired();
  const POINT c = centre(b);
  post({{WM_MOUSEMOVE, c.x, c.y}});
  ASSERT_TRUE(b->background()->isHovered());
  QeGraphicsItem* hover = b->background()->stateItem(QeGraphicsFrameItem::Hover);
  ASSERT_NE(hover, nullptr);
  // Starting the clock after the hover change makes the fade begin at g_now = 1000.
  driver.startTimerExpired();
  struct Step {
    int at;
    bool full;
  };
  // The fade-in is partial at 75 and 149 ms and full at 150 ms.
  for (const Step& s : {Step{75, false}, Step{149, false}, Step{150, true}}) {
    g_now = 1000 + s.at;
    driver.tickTimerExpired();
    if (s.full)
      EXPECT_EQ(hover->opacity(), 1.0) << s.at;
    else
      EXPECT_LT(hover->opacity(), 1.0) << s.at;
  }
  driver.startTimerExpired();
  g_now = 2000;
  // Moving off the button to 400,400 starts the fade-out at 2000 ms, which reaches zero at 380 ms.
  post({{WM_MOUSEMOVE, 400, 400}});
  ASSERT_FALSE(b->background()->isHovered());
  driver.startTimerExpired();
  for (const Step& s : {Step{190, false}, Step{379, false}, Step{380, true}}) {
    g_now = 2000 + s.at;
    driver.tickTimerExpired();
    if (s.full)
      EXPECT_EQ(hover->opacity(), 0.0) << s.at;
    else
      EXPECT_GT(hover->opacity(), 0.0) << s.at;
  }
  // The faded-out hover item keeps its visibility and only has zero opacity.
  EXPECT_TRUE(hover->isVisible());
  QeAnimationDriver::setClockForTests(nullptr);
}

TEST_F(Buttons, DraggableButtonShowsTheHandAndTheFrameWindowDoesNot) {
  QePushButton* b = new QePushButton(window);
  b->setPos(QePointF(50, 60));
  b->setFlag(QeGraphicsItem::kDraggable, true);
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  post({{WM_MOUSEMOVE, 300, 300}});  // over the (draggable) window widget
  EXPECT_NE(GetCursor(), hand);
  const POINT c = centre(b);
  post({{WM_MOUSEMOVE, c.x, c.y}});
  // Only the draggable button shows the hand, and moving off it drops the hand again.
  EXPECT_EQ(GetCursor(), hand);
  post({{WM_MOUSEMOVE, 300, 300}});
  EXPECT_NE(GetCursor(), hand);
}

TEST_F(Buttons, CheckBoxClicksSendOneThenZeroAndTheMarkFollowsTheState) {
  QeCheckBox* box = new QeCheckBox(window);
  box->setPos(QePointF(50, 60));
  box->setText(QeString(L"Agree"));
  record(box, QeCheckBoxEvent::staticMetaClass());
  const QeImage unchecked = box->iconItem()->pixmap();
  click(box);
  click(box);
  // Two clicks publish 1 and then 0.
  EXPECT_EQ(states, (std::vector<int>{1, 0}));
  box->setChecked(false);  // unchanged: nothing is sent
  EXPECT_EQ(states.size(), 2u);
  box->setChecked(true);
  EXPECT_EQ(states, (std::vector<int>{1, 0, 1}));
  // The mark image changes with the state, which is checked by its serial.
  EXPECT_NE(box->iconItem()->pixmap().serial(), unchecked.serial());
  // Icon and text side by side: the box is as wide as both plus the margins.
  EXPECT_EQ(box->rect().width, box->iconItem()->rect().width + box->textItem()->rect().width + 6);
}

struct FillCase {
  double value, maximum;
  int left, right;
  double expected;
};

TEST_F(Buttons, ProgressFillIsProportionalToValueOverMaximum) {
  QeProgressBar* bar = new QeProgressBar(window);
  bar->setBarImage(QeString(L"qegui:btn_4word_normal.png"));
  bar->setWidth(200);
  // The fill truncates: a third of 200 gives 66 and 0.999 of 200 gives 199. The margins of 2 and 2
  // shrink the half fill to 98.
  const FillCase cases[] = {
      {0.5, 1, 0, 0, 100}, {0, 1, 0, 0, 0},   {1, 1, 0, 0, 200},
      {0.5, 1, 2, 2, 98},  {1, 3, 0, 0, 66},  {0.999, 1, 0, 0, 199},
  };
  for (const FillCase& c : cases) {
    bar->value = c.value;
    bar->maximum = c.maximum;
    bar->setBarMargins(c.left, 0, c.right, 0);
    EXPECT_EQ(bar->fillItem()->rect().width, c.expected) << c.value << "/" << c.maximum;
  }
  // A maximum of 0 leaves the fill alone; the minimum plays no part.
  bar->value = 0.25;
  bar->maximum = 0;
  bar->updateBar();
  // With a maximum of 0 the width of 199 stays from the last table row.
  EXPECT_EQ(bar->fillItem()->rect().width, 199);
  bar->maximum = 1;
  bar->minimum = 0.5;
  bar->updateBar();
  // With the minimum ignored, 0.25 of 200 gives 50.
  EXPECT_EQ(bar->fillItem()->rect().width, 50);
  // A new width updates the fill by itself.
  bar->setWidth(100);
  // 0.25 of the new width 100 gives 25.
  EXPECT_EQ(bar->fillItem()->rect().width, 25);
}

TEST_F(Buttons, MessageBoxReportsTheClickedButtonAndIsGoneOnTheNextTick) {
  for (int type : {QeMessageBox::Ok, QeMessageBox::Cancel, QeMessageBox::Close}) {
    buttons.clear();
    QeMessageBox* box = new QeMessageBox(window->popupLayer());
    EXPECT_EQ(box->button(QeMessageBox::Cancel)->textItem()->text(), QeString(L"Cancle"));
    EXPECT_EQ(box->button(QeMessageBox::Cancel)->objectName(), QeString(L"cancle"));
    box->setText(QeString(L"Sure?"));
    box->show();
    record(box, QeMessageBoxEvent::staticMetaClass());
    // alive turns null once the box has been deleted.
    QeCountedRef alive(box);
    QePushButton* pressed = box->button(type);
    click(pressed);
    ASSERT_EQ(buttons.size(), 1u) << type;
    EXPECT_EQ(buttons[0], pressed);
    // The box hides at once but is deleted later, so the loop pumps messages for up to 5000 ms
    // until the reference clears.
    EXPECT_FALSE(box->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return alive.get() == nullptr; }, 5000)) << type;
  }
}

TEST_F(Buttons, MessageBoxDeletedByTheReceiverOfItsResultIsNotTouchedAgain) {
  for (int type : {QeMessageBox::Ok, QeMessageBox::Cancel, QeMessageBox::Close}) {
    buttons.clear();
    BoxTomb::deletions = 0;
    BoxGrave::Probe* box = new BoxGrave::Probe(window->popupLayer());
    ASSERT_EQ(static_cast<void*>(static_cast<QeRttiObject*>(box)), box);
    box->show();
    // The receiver deletes the box inside the result event it publishes.
    recordAndDelete(box, QeMessageBoxEvent::staticMetaClass());
    QePushButton* pressed = box->button(type);
    click(pressed);
    ASSERT_EQ(buttons.size(), 1u) << type;
    EXPECT_EQ(buttons[0], pressed);
    ASSERT_NE(BoxGrave::tomb(), nullptr) << type;
    // The deferred deletion's tick finds nothing of the box left to delete.
    QeDeleteLaterQueue::instance().flush();
    // No deletion is counted, so the deferred queue did not delete the stale box a second time.
    EXPECT_EQ(BoxTomb::deletions, 0) << type;
    // Reset before the next button type reuses the grave.
    BoxGrave::reset();
  }
}

TEST_F(Buttons, WidgetDeletedByTheReceiverOfItsEventGetsNoDefaultHandlingAfterwards) {
  HandlerTomb::clicks = 0;
  QeWidgetItem* w = new QeWidgetItem(window);
  w->setSize(40, 40);
  HandlerGrave::Probe* handler = new HandlerGrave::Probe(w);
  ASSERT_EQ(static_cast<void*>(static_cast<QeRttiObject*>(handler)), handler);
  w->setEventHandler(handler);
  recordAndDelete(w, QeMouseClickedEvent::staticMetaClass());
  QeMouseClickedEvent click;
  click.clickedItem = w;
  // Sent directly rather than posted, so the receiver's delete happens inside sendEvent.
  w->sendEvent(&click);
  ASSERT_EQ(events, std::vector<std::string>{"QeMouseClickedEvent"});
  ASSERT_NE(HandlerGrave::tomb(), nullptr);
  // No click reached the handler after its widget was deleted by the receiver.
  EXPECT_EQ(HandlerTomb::clicks, 0);
  HandlerGrave::reset();
}

TEST_F(Buttons, ClickBesideTheMessageBoxBlinksTheShadowForOneSecondWithoutRestarting) {
  QeAnimationDriver::setClockForTests(&fakeClock);
  g_now = 5000;
  QeAnimationDriver& driver = QeAnimationDriver::instance();
  QeMessageBox* box = new QeMessageBox(window->popupLayer());
  box->show();
  EXPECT_TRUE(box->border()->isVisible());
  // A click at 20,20, outside the box, starts the blink.
  post({{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}});
  ASSERT_TRUE(box->isFlashing());
  driver.startTimerExpired();
  g_now = 5500;
  driver.tickTimerExpired();
  EXPECT_GT(box->flash(), 1);
  EXPECT_LT(box->flash(), 30);
  // At 500 ms the flash count lies strictly between 1 and 30, and the border shows on even counts.
  EXPECT_EQ(box->border()->isVisible(), box->flash() % 2 == 0);
  // A second click during the blink does not start another one: one second after the first
  // click the blink is over.
  post({{WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}});
  driver.startTimerExpired();
  g_now = 6000;
  driver.tickTimerExpired();
  EXPECT_FALSE(box->isFlashing());
  // One second after the first click the count reaches 30 and the border ends up shown.
  EXPECT_EQ(box->flash(), 30);
  EXPECT_TRUE(box->border()->isVisible());
  // The property by name.
  box->setProperty(QeString(L"flash"), QeVariant(7));
  // Setting flash to the odd value 7 by name hides the border.
  EXPECT_FALSE(box->border()->isVisible());
  EXPECT_EQ(box->property(QeString(L"flash")).toInt(), 7);
  QeAnimationDriver::setClockForTests(nullptr);
}

}  // namespace
