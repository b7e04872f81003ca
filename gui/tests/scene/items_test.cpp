// The simple items and the frame item: what they draw, how they size themselves, the hover fade
// and the frame animation of state images.
#include <gtest/gtest.h>

#include <vector>

#include "../item/pump.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QePaintEngine.h"
#include "qegui/QePainter.h"
#include "qegui/QeSimpleItems.h"

namespace {

// Opaque ARGB colours used as the image's known pixel values.
const uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kYellow = 0xFFFFFF00u,
               kBlue = 0xFF0000FFu;

QeImage border() { return loadImage(QeUrl("dll:///border.png")); }  // 6 x 6, margins of 2
QeImage animation() { return loadImage(QeUrl("dll:///anim.gif")); }  // 3 frames: 100/200/300 ms

// Each test paints into its own 40 x 40 buffer.
class ItemPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.setOwnsItems(true);
    buffer.resize(QeSize(40, 40));
    buffer.begin();
  }
  void draw() {
    buffer.clearRect(QeRect(), true);
    QePainter painter(&buffer);
    scene.drawItems(&painter, nullptr, QeRectF(0, 0, 40, 40));
    buffer.end();
  }
  QeGraphicsScene scene;
  QeBackBuffer buffer;
};

TEST_F(ItemPaint, NinePatchOfTheImagesSizeDrawsTheImageOnceUnscaled) {
  auto* item = new QeGraphicsMarginsPixmapItem(nullptr, &scene);
  item->setMargins(QeMargins(2, 2, 2, 2));
  item->setPixmap(border());
  // With no size set, the item takes the image's 6 x 6 size.
  EXPECT_EQ(item->rect(), QeRectF(0, 0, 6, 6));
  draw();
  // At native size the image is copied unscaled, so each pixel reads the image's own colour; (6,
  // 6) lies just outside it.
  EXPECT_EQ(buffer.pixel(0, 0), kRed);
  EXPECT_EQ(buffer.pixel(2, 0), kGreen);
  EXPECT_EQ(buffer.pixel(3, 0), kYellow);
  EXPECT_EQ(buffer.pixel(2, 2), kBlue);
  EXPECT_EQ(buffer.pixel(6, 6), 0u);
}

TEST_F(ItemPaint, StretchedNinePatchKeepsCornersAndFillsTheMiddleOnlyWhenAsked) {
  auto* item = new QeGraphicsMarginsPixmapItem(nullptr, &scene);
  item->setMargins(QeMargins(2, 2, 2, 2));
  item->setPixmap(border());
  // Stretched to 12 x 12, the 2-pixel corners keep their size and the edges and middle span the
  // remaining 8.
  item->setSize(12, 12);
  item->setFillCenter(false);
  draw();
  for (QePoint corner : {QePoint(0, 0), QePoint(11, 0), QePoint(0, 11), QePoint(11, 11)})
    EXPECT_EQ(buffer.pixel(corner.x, corner.y), kRed) << corner.x << "," << corner.y;
  EXPECT_EQ(buffer.pixel(6, 6), 0u);  // only the border
  EXPECT_NE(buffer.pixel(6, 0), 0u);  // the tiled top edge
  item->setFillCenter(true);
  draw();
  EXPECT_EQ(buffer.pixel(6, 6), kBlue);
  // (2, 6) falls in the left edge band, which is drawn fully opaque even with the centre filled.
  EXPECT_EQ(buffer.pixel(2, 6) & 0xFF000000u, 0xFF000000u);
}

TEST_F(ItemPaint, PixmapRectAndFrameItemsDrawWhatTheyHold) {
  auto* pix = new QeGraphicsPixmapItem(nullptr, &scene);
  pix->setPixmap(border());
  EXPECT_EQ(pix->rect(), QeRectF(0, 0, 6, 6));
  auto* r = new QeGraphicsRectItem(nullptr, &scene);
  r->setGeometry(10, 10, 5, 5);
  // A rect item without a colour defaults to opaque white.
  EXPECT_EQ(r->color(), QeColor(255, 255, 255, 255));
  auto* frame = new QeGraphicsFrameItem();
  scene.addItem(frame);
  frame->setGeometry(20, 20, 10, 10);
  // A frame item starts with the object name "frameitem".
  EXPECT_EQ(frame->objectName(), QeString(L"frameitem"));
  draw();
  EXPECT_EQ(buffer.pixel(0, 0), kRed);
  EXPECT_EQ(buffer.pixel(12, 12), 0xFFFFFFFFu);
  EXPECT_EQ(buffer.pixel(25, 25), 0u);  // no colour: no fill
  frame->setColor(QeColor(0, 0, 255, 255));
  frame->setStateImage(QeGraphicsFrameItem::Normal, border());
  frame->setMargins(QeMargins(2, 2, 2, 2));
  // The state image fills the frame item whatever size the image has.
  EXPECT_EQ(frame->stateItem(0)->rect().width, 10);
  draw();
  // Red at both (20, 20) and (29, 29) shows that the image's corners sit at the frame's corners.
  EXPECT_EQ(buffer.pixel(20, 20), kRed);
  EXPECT_EQ(buffer.pixel(29, 29), kRed);
  EXPECT_EQ(buffer.pixel(25, 25), kBlue);
}

TEST(SimpleTextItem, TextAndFontChangesMeasureButTheColourDoesNot) {
  QeGraphicsSimpleTextItem item;
  item.setText(QeString(L"Hello"));
  const QeRectF one = item.rect();
  EXPECT_GT(one.width, 0);
  EXPECT_GT(one.height, 0);
  // A larger font remeasures the text to a wider rectangle.
  item.setFontSize(28);
  EXPECT_GT(item.rect().width, one.width);
  const QeRectF big = item.rect();
  item.setColor(QeColor(255, 0, 0));
  EXPECT_EQ(item.rect(), big);
  EXPECT_EQ(item.font().color(), QeColor(255, 0, 0));
  // setTextAndRect keeps the given rectangle instead of measuring the new text.
  item.setTextAndRect(QeString(L"a longer text"), QeRectF(0, 0, 5, 5));
  EXPECT_EQ(item.rect(), QeRectF(0, 0, 5, 5));
  EXPECT_EQ(item.text(), QeString(L"a longer text"));
}

TEST(FrameItem, SettingAStateToItsValueDoesNothingNotEvenARepaint) {
  QeGraphicsScene scene;
  scene.setOwnsItems(true);
  auto* frame = new QeGraphicsFrameItem();
  scene.addItem(frame);
  frame->setGeometry(0, 0, 10, 10);
  // Pending updates are flushed so the checks below see only what the following calls cause.
  scene.flushUpdates();
  // Both calls set values already in force.
  frame->setHovered(false);
  frame->setBackgroundState(QeWidgetBackground::Pressed, false);
  EXPECT_TRUE(scene.updateRegion().isEmpty());
  EXPECT_TRUE(scene.dirtyItems().isEmpty());
  // Setting the Hover background state also turns the hovered flag on, and this change must
  // schedule a repaint.
  frame->setBackgroundState(QeWidgetBackground::Hover, true);
  EXPECT_TRUE(frame->isHovered());
  EXPECT_FALSE(scene.updateRegion().isEmpty() && scene.dirtyItems().isEmpty());
}

TEST(FrameItem, HoverImageFadesInAndOutWhilePressedShowsAtOnce) {
  QeGraphicsFrameItem frame;
  frame.setGeometry(0, 0, 10, 10);
  frame.setStateImage(QeGraphicsFrameItem::Hover, border());
  frame.setStateImage(QeGraphicsFrameItem::Pressed, border());
  QeGraphicsItem* hover = frame.stateItem(QeGraphicsFrameItem::Hover);
  QeGraphicsItem* pressed = frame.stateItem(QeGraphicsFrameItem::Pressed);
  EXPECT_FALSE(hover->isVisible());
  EXPECT_FALSE(pressed->isVisible());

  frame.setHovered(true);
  // The hover image is shown at once, but its opacity rises over time.
  EXPECT_TRUE(hover->isVisible());
  std::vector<double> seen;
  // The opacity is sampled on each pump step for up to 5 s.
  ASSERT_TRUE(pumpUntil([&] {
    seen.push_back(hover->opacity());
    return hover->opacity() >= 1.0;
  }, 5000));
  // The fade never steps backwards.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  // A first sample below 1.0 shows that the opacity faded in rather than jumping.
  EXPECT_LT(seen.front(), 1.0);

  frame.setHovered(false);
  ASSERT_TRUE(pumpUntil([&] { return hover->opacity() <= 0.0; }, 5000));
  EXPECT_TRUE(hover->isVisible());  // faded out, still shown at opacity 0

  frame.setPressed(true);
  EXPECT_TRUE(pressed->isVisible());
  // Unlike hover, pressed is shown at full opacity at once and hidden at once.
  EXPECT_EQ(pressed->opacity(), 1.0);
  frame.setPressed(false);
  EXPECT_FALSE(pressed->isVisible());
}

TEST(FrameItem, AnimatedStateImageCyclesItsFramesWhileItIsCurrent) {
  // The shared driver is ticked by hand here, so frame timing does not depend on the clock.
  QeFrameAnimationDriver& driver = QeFrameAnimationDriver::instance();
  auto* frame = new QeGraphicsFrameItem();
  frame->setStateImage(QeGraphicsFrameItem::Normal, animation());
  ASSERT_EQ(frame->currentImage().frameCount(), 3);
  EXPECT_TRUE(driver.contains(frame));
  // The wait starts at the first frame's 100 ms.
  EXPECT_EQ(driver.remaining(frame), 100);
  std::vector<int> frames, waits;
  for (int i = 0; i < 4; ++i) {
    // Each tick steps one frame and loads that frame's delay, wrapping after frame 2: frames 1, 2,
    // 0, 1 with waits 200, 300, 100, 200.
    driver.tick();
    frames.push_back(frame->currentImage().activeFrame());
    waits.push_back(driver.remaining(frame));
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(waits, (std::vector<int>{200, 300, 100, 200}));
  // A still image in its place stops the animation; deleting the item forgets it too.
  frame->setStateImage(QeGraphicsFrameItem::Normal, border());
  EXPECT_FALSE(driver.contains(frame));
  frame->setStateImage(QeGraphicsFrameItem::Normal, animation());
  EXPECT_TRUE(driver.contains(frame));
  delete frame;
  EXPECT_FALSE(driver.contains(frame));
}

}  // namespace
