// Scroll bars and scroll areas: stepping, bars that come and go with the content's size, and a
// thumb dragged with posted mouse messages.
#include "widget_fixture.h"

#include <cmath>

#include "grave.h"

#include "qegui/QeAnchors.h"
#include "qegui/QeImage.h"
#include "qegui/QePushButton.h"
#include "qegui/QeScrollArea.h"
#include "qegui/QeScrollBar.h"

namespace {

using Scrolling = WidgetWindow;

// What an area that kept the pointer to its deleted content finds there: every look at the
// content's size, and a second delete, is counted.
struct ContentTomb : TombOf<QeGraphicsItem> {
  QeRectF rect() const override {
    ++looks;
    return QeRectF(0, 0, 500, 500);
  }
  static inline int looks = 0;
};
using ContentGrave = Grave<QeWidgetItem, ContentTomb>;

TEST_F(Scrolling, StepsStopAtTheEnds) {
  QeScrollBar bar;
  bar.setHeight(200);
  struct Case {
    double from;
    bool forward;
    double to;
  };
  for (const Case& c : {Case{0.95, true, 1}, Case{0.95, false, 0.85}, Case{1, true, 1},
                        Case{0.05, false, 0}, Case{0, false, 0}}) {
    bar.value = c.from;
    if (c.forward)
      bar.stepForward(bar.step);
    else
      bar.stepBackward(bar.step);
    EXPECT_NEAR(bar.value, c.to, 1e-9) << c.from << (c.forward ? " forward" : " backward");
  }
  // The thumb sits at its share of the track.
  bar.value = 0.5;
  bar.valueChanged();
  EXPECT_EQ(bar.thumb()->pos().y, std::floor((200 - 50) * 0.5 + 0.5));
}

TEST_F(Scrolling, BarsAppearWhenTheContentOutgrowsTheAreaAndGoWhenItFits) {
  QeScrollArea* area = new QeScrollArea(window);
  area->setGeometry(10, 10, 200, 100);
  QeWidgetItem* content = new QeWidgetItem();
  content->setSize(150, 80);
  area->setWidget(content);
  EXPECT_EQ(area->verticalBar(), nullptr);
  EXPECT_EQ(area->horizontalBar(), nullptr);

  content->setWidth(400);
  ASSERT_NE(area->horizontalBar(), nullptr);
  EXPECT_TRUE(area->horizontalBar()->isVisible());
  EXPECT_EQ(area->verticalBar(), nullptr);
  EXPECT_EQ(area->focusProxy(), area->horizontalBar());
  // A horizontal bar is as thick as a vertical one is wide, ends 2 above the area's bottom,
  // and its thumb lies inside it.
  const QeScrollBar* across = area->horizontalBar();
  EXPECT_EQ(across->rect().height, loadImage(QeUrl(QeString(L"qegui:scroll_bk.png"))).size().width);
  EXPECT_EQ(across->geometry().y + across->rect().height, 100 - 2);
  EXPECT_EQ(across->thumb()->rect().height, across->rect().height);
  EXPECT_EQ(across->thumb()->rect().width, 50);
  EXPECT_EQ(across->thumb()->geometry().y, 0);

  content->setHeight(300);  // a vertical bar now ends on the horizontal one's top
  ASSERT_NE(area->verticalBar(), nullptr);
  EXPECT_TRUE(area->verticalBar()->isVisible());
  EXPECT_EQ(area->verticalBar()->geometry().y, 1);
  EXPECT_EQ(area->verticalBar()->geometry().x + area->verticalBar()->rect().width, 198);
  EXPECT_EQ(area->verticalBar()->geometry().y + area->verticalBar()->geometry().height + 1,
            area->horizontalBar()->geometry().y);
  area->verticalBar()->value = 1;
  area->verticalBar()->valueChanged();
  EXPECT_EQ(content->pos().y, 100 - 300);

  content->setSize(150, 80);  // fits again: bars hidden, content back at its margin
  EXPECT_FALSE(area->verticalBar()->isVisible());
  EXPECT_FALSE(area->horizontalBar()->isVisible());
  EXPECT_EQ(area->verticalBar()->value, 0);
  EXPECT_EQ(content->pos(), QePointF(0, 0));
}

TEST_F(Scrolling, DraggingTheThumbMovesTheValueByTheDraggedShareOfTheTrack) {
  showWindow();
  QeScrollArea* area = new QeScrollArea(window);
  area->setGeometry(10, 10, 200, 250);
  QeWidgetItem* content = new QeWidgetItem();
  content->setSize(150, 1000);
  area->setWidget(content);
  QeScrollBar* bar = area->verticalBar();
  ASSERT_NE(bar, nullptr);
  const double track = bar->trackLength();
  ASSERT_GT(track, 100);
  QePushButton* thumb = bar->thumb();
  const QePointF c = thumb->mapToScene(QePointF(thumb->rect().width / 2, 10));
  const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
  post({{WM_MOUSEMOVE, x, y}, {WM_LBUTTONDOWN, x, y}, {WM_MOUSEMOVE, x, y + 20},
        {WM_MOUSEMOVE, x, y + 60}, {WM_LBUTTONUP, x, y + 60}});
  EXPECT_NEAR(bar->value, 60 / track, 1e-6);
  EXPECT_EQ(thumb->pos().y, std::floor(track * bar->value + 0.5));
  EXPECT_NEAR(content->pos().y, std::floor((250 - 1000) * bar->value + 0.5), 1);
}

TEST_F(Scrolling, ContentDeletedByItsOwnerIsForgottenAndNeverTouchedAgain) {
  ContentTomb::looks = 0;
  ContentTomb::deletions = 0;
  QeScrollArea* area = new QeScrollArea(window);
  area->setGeometry(10, 10, 200, 100);
  ContentGrave::Probe* content = new ContentGrave::Probe();
  ASSERT_EQ(static_cast<void*>(static_cast<QeGraphicsItem*>(content)), content);
  content->setSize(150, 300);
  area->setWidget(content);
  QeScrollBar* bar = area->verticalBar();
  ASSERT_NE(bar, nullptr);

  delete content;
  ASSERT_NE(ContentGrave::tomb(), nullptr);
  EXPECT_EQ(area->widget(), nullptr);
  // A geometry change, scrolling, a new content and the area's own end.
  area->setGeometry(10, 10, 180, 90);
  bar->stepForward(bar->step);
  area->scrollVertically(0.5);
  area->setWidget(new QeWidgetItem());
  delete area;
  EXPECT_EQ(ContentTomb::looks, 0);
  EXPECT_EQ(ContentTomb::deletions, 0);
  ContentGrave::reset();
}

}  // namespace
