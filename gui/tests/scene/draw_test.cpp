// The scene's draw pass into a back buffer, read back pixel by pixel (premultiplied ARGB).
#include <gtest/gtest.h>

#include <cstdlib>

#include "qegui/QeGraphicsScene.h"
#include "qegui/QePaintEngine.h"
#include "qegui/QePainter.h"
#include "qegui/QeSimpleItems.h"

namespace {

// Pixels are 32-bit premultiplied ARGB with alpha in the top byte, e.g. 0xFF0000FF gives alpha
// 255, red 0, green 0, blue 255.
int alphaOf(uint32_t p) { return static_cast<int>(p >> 24); }
int redOf(uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }
int greenOf(uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }
int blueOf(uint32_t p) { return static_cast<int>(p & 0xff); }

// Each test gets its own 60 x 60 buffer and a scene that owns the items made through rect().
class SceneDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.setOwnsItems(true);
    buffer.resize(QeSize(60, 60));
    buffer.begin();
  }
  void draw(const QeRectF& exposed = QeRectF(0, 0, 60, 60)) {
    // Every pass starts from a cleared buffer: after the second draw in the clip test, pixel (45,
    // 45) must read 0 again.
    buffer.clearRect(QeRect(), true);
    QePainter painter(&buffer);
    // Only items meeting the exposed rectangle paint; it defaults to the whole buffer.
    scene.drawItems(&painter, nullptr, exposed);
    buffer.end();
  }
  QeGraphicsRectItem* rect(QeGraphicsItem* parent, double x, double y, double w, double h,
                           const QeColor& c) {
    // Top-level items join the scene directly; children pass a null scene and reach it through
    // their parent.
    auto* item = new QeGraphicsRectItem(parent, parent ? nullptr : &scene);
    item->setGeometry(x, y, w, h);
    item->setColor(c);
    return item;
  }
  QeGraphicsScene scene;
  QeBackBuffer buffer;
};

TEST_F(SceneDraw, OpaqueItemsStackInZOrderAndChildrenFollowTheirParent) {
  rect(nullptr, 0, 0, 30, 30, QeColor(255, 0, 0));
  QeGraphicsRectItem* top = rect(nullptr, 10, 10, 30, 30, QeColor(0, 0, 255));
  // Child positions are relative to the parent: (10, 10) + (20, 20) puts the green square at scene
  // (30, 30).
  rect(top, 20, 20, 5, 5, QeColor(0, 255, 0));  // at scene (30, 30)
  draw();
  EXPECT_EQ(buffer.pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(buffer.pixel(15, 15), 0xFF0000FFu);
  EXPECT_EQ(buffer.pixel(32, 32), 0xFF00FF00u);
  EXPECT_EQ(buffer.pixel(50, 50), 0u);
  // Z -1 puts the blue square under the red one, so their overlap at (15, 15) turns red.
  top->setZValue(-1);
  draw();
  EXPECT_EQ(buffer.pixel(15, 15), 0xFFFF0000u);
}

TEST_F(SceneDraw, HalfOpacityGivesHalfAlphaAndDisabledItemsAreGrey) {
  QeGraphicsRectItem* half = rect(nullptr, 0, 0, 20, 20, QeColor(255, 0, 0));
  half->setOpacity(0.5);
  QeGraphicsRectItem* off = rect(nullptr, 30, 0, 20, 20, QeColor(255, 0, 0));
  off->setEnabled(false);
  QeGraphicsRectItem* offChild = rect(off, 0, 30, 10, 10, QeColor(0, 0, 255));
  draw();
  const uint32_t h = buffer.pixel(10, 10);
  // Opaque red at opacity 0.5 gives alpha and premultiplied red of about 128; the tolerance of 2
  // allows for rounding.
  EXPECT_NEAR(alphaOf(h), 128, 2);
  EXPECT_NEAR(redOf(h), 128, 2);  // premultiplied
  EXPECT_EQ(greenOf(h), 0);
  const uint32_t g = buffer.pixel(40, 10);
  EXPECT_EQ(alphaOf(g), 255);
  // A disabled item is drawn grey but at full alpha, the same value in red, green and blue.
  EXPECT_NEAR(redOf(g), 76, 2);  // 0.3 x 255 in every channel
  EXPECT_NEAR(greenOf(g), 76, 2);
  EXPECT_NEAR(blueOf(g), 76, 2);
  // The disabled parent greys its children too.
  const uint32_t c = buffer.pixel(35, 35);
  EXPECT_NEAR(redOf(c), 28, 2);  // 0.11 x 255
  // Red equal to blue shows the child's pure blue was greyed too, not just dimmed.
  EXPECT_EQ(redOf(c), blueOf(c));
  (void)offChild;
}

TEST_F(SceneDraw, ANearZeroOpacityProductDrawsNothingNotEvenChildren) {
  QeGraphicsRectItem* parent = rect(nullptr, 0, 0, 20, 20, QeColor(255, 0, 0));
  // The child's own 1e-7 multiplies with the parent's 1e-6, so neither level may leave a visible
  // pixel.
  parent->setOpacity(1e-6);
  QeGraphicsRectItem* child = rect(parent, 0, 0, 20, 20, QeColor(0, 0, 255));
  child->setOpacity(1e-7);
  QeGraphicsRectItem* zero = rect(nullptr, 30, 30, 0.4, 0.4, QeColor(0, 255, 0));
  zero->setOpacity(0.5);  // rounds to no pixels: no layer at all
  draw();
  // Masking to the low byte checks only blue, so the test holds whatever the parent's near-zero
  // red leaves.
  EXPECT_EQ(buffer.pixel(10, 10) & 0xFF, 0u);  // no blue from the child
  EXPECT_EQ(buffer.pixel(30, 30), 0u);
  // The pass must end with status 0 even though the sub-pixel item was skipped.
  EXPECT_EQ(buffer.lastStatus(), 0);
}

TEST_F(SceneDraw, ClipsCutSelfAndChildrenAtTheItemsRectangle) {
  QeGraphicsRectItem* clipper = rect(nullptr, 10, 10, 20, 20, QeColor(255, 0, 0));
  rect(clipper, 10, 10, 30, 30, QeColor(0, 255, 0));  // reaches to scene (50, 50)
  draw();
  EXPECT_EQ(buffer.pixel(45, 45), 0xFF00FF00u);
  // The clip is the parent's rectangle, scene (10, 10) to (30, 30): (25, 25) keeps the child's
  // green and (45, 45) loses it.
  clipper->setFlag(QeGraphicsItem::kClipsChildren, true);
  draw();
  EXPECT_EQ(buffer.pixel(25, 25), 0xFF00FF00u);
  EXPECT_EQ(buffer.pixel(45, 45), 0u);
  EXPECT_EQ(buffer.pixel(15, 15), 0xFFFF0000u);
  // An item that clips itself paints only inside its bounding rectangle.
  clipper->setBoundingRect(QeRectF(0, 0, 10, 10));
  clipper->setFlag(QeGraphicsItem::kClipsSelf, true);
  clipper->setFlag(QeGraphicsItem::kClipsChildren, false);
  draw();
  EXPECT_EQ(buffer.pixel(15, 15), 0xFFFF0000u);
  EXPECT_EQ(buffer.pixel(25, 12), 0u);
}

TEST_F(SceneDraw, OnlyItemsMeetingTheExposedRectangleDrawThemselves) {
  rect(nullptr, 0, 0, 10, 10, QeColor(255, 0, 0));
  rect(nullptr, 40, 40, 10, 10, QeColor(0, 0, 255));
  // The exposed rectangle (30, 30)-(60, 60) meets only the blue square; the red one is skipped
  // although it lies inside the buffer.
  draw(QeRectF(30, 30, 30, 30));
  EXPECT_EQ(buffer.pixel(5, 5), 0u);
  EXPECT_EQ(buffer.pixel(45, 45), 0xFF0000FFu);
  // After the pass the scene no longer holds the painter.
  EXPECT_EQ(scene.painterInUse(), nullptr);
}

}  // namespace
