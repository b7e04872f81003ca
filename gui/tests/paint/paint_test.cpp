// Painting into the two devices, read back pixel by pixel. The back buffer holds premultiplied
// ARGB with the bottom row first; the layer image holds plain ARGB.
#include <gtest/gtest.h>

#include <cstdlib>

#include "qegui/QeFont.h"
#include "qegui/QeImage.h"
#include "qegui/QePainter.h"
#include "qegui/QeRegion.h"
#include "qegui/QeTransform.h"

namespace {

// These split a 32-bit ARGB pixel into its alpha, red, green and blue bytes.
int alphaOf(uint32_t p) { return static_cast<int>(p >> 24); }
int redOf(uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }
int greenOf(uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }
int blueOf(uint32_t p) { return static_cast<int>(p & 0xff); }

const QeColor kRed(255, 0, 0, 255);

TEST(QeBackBufferTest, HoldsPremultipliedPixelsBottomRowFirst) {
  QeBackBuffer buffer;
  buffer.resize(QeSize(4, 3));
  buffer.begin();
  QePainter painter(&buffer);
  painter.fillRect(QeRectF(0, 0, 4, 1), kRed);                         // top row
  painter.fillRect(QeRectF(0, 2, 4, 1), QeColor(255, 0, 0, 128));      // bottom row, half alpha
  buffer.end();
  const uint32_t* bits = buffer.bits();
  ASSERT_NE(nullptr, bits);
  // Row r of the picture is stored at (height - 1 - r) * width, so the top row of this 4 x 3
  // buffer starts at index 2 * 4.
  EXPECT_EQ(0xFFFF0000u, bits[2 * 4]);  // the top row is stored last
  const uint32_t half = bits[0];        // the bottom row is stored first
  EXPECT_EQ(128, alphaOf(half));
  EXPECT_NEAR(128, redOf(half), 1);  // 255 * 128 / 255: premultiplied
  EXPECT_EQ(0u, bits[4]);            // the middle row is untouched and transparent
  // pixel takes top-down coordinates and does the row flip itself.
  EXPECT_EQ(buffer.pixel(1, 0), bits[2 * 4 + 1]);
}

TEST(QeBackBufferTest, ResizeKeepsPixelsOnlyForTheSameSize) {
  QeBackBuffer buffer;
  buffer.resize(QeSize(5, 5));
  buffer.begin();
  QePainter(&buffer).fillRect(QeRectF(0, 0, 5, 5), kRed);
  buffer.end();
  // Resizing to the same size keeps the painted pixels.
  buffer.resize(QeSize(5, 5));
  EXPECT_EQ(0xFFFF0000u, buffer.pixel(2, 2));
  // A different size leaves the whole buffer transparent after begin and end.
  buffer.resize(QeSize(6, 5));
  buffer.begin();
  buffer.end();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(0u, buffer.pixel(x, y)) << x << "," << y;
}

TEST(QeBackBufferTest, ClearRectMakesOnlyTheRectangleTransparent) {
  QeBackBuffer buffer;
  buffer.resize(QeSize(6, 6));
  buffer.begin();
  QePainter(&buffer).fillRect(QeRectF(0, 0, 6, 6), QeColor(0, 0, 255, 200));
  buffer.clearRect(QeRect(1, 1, 2, 2), false);  // not active: nothing
  EXPECT_NE(0u, buffer.pixel(1, 1));
  // QeRect is given two inclusive corners here, so (1, 1)..(2, 2) clears four pixels while (3, 3)
  // keeps alpha 200.
  buffer.clearRect(QeRect(1, 1, 2, 2), true);
  buffer.end();
  EXPECT_EQ(0u, buffer.pixel(1, 1));
  EXPECT_EQ(0u, buffer.pixel(2, 2));
  EXPECT_EQ(200, alphaOf(buffer.pixel(3, 3)));
  EXPECT_EQ(200, alphaOf(buffer.pixel(0, 0)));
  buffer.clearRect(QeRect(), true);  // empty: the whole buffer
  EXPECT_EQ(0u, buffer.pixel(4, 4));
}

TEST(QePainterTest, ClipOperationsReplaceIntersectAndUnite) {
  struct Case {
    int secondOp;
    bool insideFirstOnly, insideBoth, insideSecondOnly;
  } cases[] = {
      {1, false, true, true},   // replace
      {0, false, true, true},   // any other value replaces
      {2, false, true, false},  // intersect
      {3, true, true, true},    // unite
  };
  // The first clip covers x 0..5 and the second x 4..9, so the probes at x 1, 5 and 8 lie in the
  // first only, in both and in the second only.
  for (const Case& c : cases) {
    QeLayerImage layer(10, 10);
    QePainter p(&layer);
    p.setClipRect(QeRect(0, 0, 5, 9), 1);  // x 0..5
    p.setClipRect(QeRect(4, 0, 9, 9), c.secondOp);  // x 4..9
    p.fillRect(QeRectF(0, 0, 10, 10), kRed);
    EXPECT_EQ(c.insideFirstOnly, layer.pixel(1, 5) != 0) << c.secondOp;
    EXPECT_EQ(c.insideBoth, layer.pixel(5, 5) != 0) << c.secondOp;
    EXPECT_EQ(c.insideSecondOnly, layer.pixel(8, 5) != 0) << c.secondOp;
  }
}

TEST(QePainterTest, SaveAndRestoreUndoTheClipInReverseOrder) {
  QeLayerImage layer(10, 10);
  QePainter p(&layer);
  p.save();
  p.setClipRect(QeRect(0, 0, 4, 4), 1);
  p.save();
  p.setClipRect(QeRect(0, 0, 1, 1), 1);
  // This restore undoes only the inner clip, so the 4 x 4 clip still holds: (3, 3) is painted and
  // (6, 6) is not.
  p.restore();
  p.fillRect(QeRectF(0, 0, 10, 10), kRed);
  EXPECT_NE(0u, layer.pixel(3, 3));
  EXPECT_EQ(0u, layer.pixel(6, 6));
  // The second restore removes the outer clip as well, so the next fill reaches (6, 6).
  p.restore();
  p.fillRect(QeRectF(0, 0, 10, 10), kRed);
  EXPECT_NE(0u, layer.pixel(6, 6));
  p.restore();  // nothing saved any more: no effect
}

TEST(QePainterTest, TransformMovesDrawing) {
  QeLayerImage layer(10, 10);
  QePainter p(&layer);
  QeTransform t = QeTransform::makeTranslation(5, 2);
  // The scale applies before the translation: a point p lands at 2p + (5, 2), so (2, 2) maps to
  // (9, 6).
  t.scale(2, 2);
  p.setTransform(t);
  p.fillRect(QeRectF(0, 0, 2, 2), kRed);  // lands on (5, 2) .. (9, 6)
  EXPECT_EQ(0u, layer.pixel(4, 3));
  EXPECT_NE(0u, layer.pixel(5, 2));
  EXPECT_NE(0u, layer.pixel(8, 5));
  EXPECT_EQ(0u, layer.pixel(9, 7));
}

TEST(QeRegionTest, RoundedRectangleClipsTheCorners) {
  // Covers (0, 0)..(19, 19) with 10 x 10 rounded corners.
  const QeRegion region(QeRect(0, 0, 19, 19), 10, 10);
  ASSERT_FALSE(region.isNull());
  EXPECT_TRUE(region.contains(QePoint(10, 10)));
  EXPECT_FALSE(region.contains(QePoint(0, 0)));
  // GDI leaves out the last column and row of a round rectangle: the region covers the
  // inclusive rectangle exactly.
  EXPECT_TRUE(region.contains(QePoint(19, 10)));
  EXPECT_TRUE(region.contains(QePoint(10, 19)));
  EXPECT_FALSE(region.contains(QePoint(20, 10)));
  const QeRegion copy = region;
  // A copied region gets its own handle rather than sharing one.
  EXPECT_NE(region.handle(), copy.handle());
  EXPECT_TRUE(copy.contains(QePoint(10, 10)));
  QeLayerImage layer(22, 22);
  QePainter p(&layer);
  p.setClipRegion(copy, 1);
  p.fillRect(QeRectF(0, 0, 22, 22), kRed);
  EXPECT_EQ(0u, layer.pixel(0, 0));
  EXPECT_NE(0u, layer.pixel(10, 10));
  EXPECT_NE(0u, layer.pixel(19, 10));
  EXPECT_EQ(0u, layer.pixel(20, 10));
}

TEST(QePainterTest, TextAlphaIs254ForOpaqueColoursAndKeptOtherwise) {
  struct Case {
    int alpha, expectMax;
  } cases[] = {{255, 254}, {128, 128}};
  for (const Case& c : cases) {
    QeLayerImage layer(60, 40);
    QePainter p(&layer);
    QeFont font;
    font.setSize(30);
    font.setColor(QeColor(0, 0, 0, c.alpha));
    p.drawText(QeRectF(0, 0, 60, 40), QeString(L"\x2588\x2588"), font);  // full blocks
    int maxAlpha = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) maxAlpha = std::max(maxAlpha, alphaOf(layer.pixel(x, y)));
    EXPECT_EQ(c.expectMax, maxAlpha) << c.alpha;
  }
}

TEST(QePainterTest, LayerIsDrawnWithOpacityAndGreyWhenDisabled) {
  struct Case {
    bool enabled;
    double opacity;
    int r, g, b, a;
  } cases[] = {{true, 1.0, 200, 100, 50, 255}, {true, 0.5, 200, 100, 50, 127},
               {false, 1.0, 124, 124, 124, 255}, {false, 0.5, 124, 124, 124, 127}};
  for (const Case& c : cases) {
    QeLayerImage layer(4, 4);
    QePainter(&layer).fillRect(QeRectF(0, 0, 4, 4), QeColor(200, 100, 50, 255));
    layer.setEnabled(c.enabled);
    layer.setOpacity(c.opacity);
    QeLayerImage target(6, 6);
    QePainter(&target).drawLayer(layer);
    const uint32_t px = target.pixel(2, 2);
    EXPECT_NEAR(c.a, alphaOf(px), 1) << c.enabled << c.opacity;
    EXPECT_NEAR(c.r, redOf(px), 2) << c.enabled << c.opacity;
    EXPECT_NEAR(c.g, greenOf(px), 2) << c.enabled << c.opacity;
    EXPECT_NEAR(c.b, blueOf(px), 2) << c.enabled << c.opacity;
    EXPECT_EQ(0u, target.pixel(5, 5));  // drawn at its own size from (0, 0)
  }
}

// border.png: 6 x 6, margins 2: corners red, edge strips green then yellow, middle blue.
const uint32_t kBorderRed = 0xFFFF0000, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00;

TEST(QePainterTest, BorderImageTilesEdgesAndLeavesTheMiddle) {
  const QeImage img = loadImage(QeUrl("dll:///border.png"));
  ASSERT_FALSE(img.isNull());
  QeLayerImage layer(12, 12);
  // 9 x 9 at (1, 1): the edges are 5 long, two whole tiles of 2 and a half tile.
  QePainter(&layer).drawBorderImage(QeRect::fromSize(1, 1, 9, 9), img, QeMargins(2, 2, 2, 2));
  // Top edge traced: two corner pixels, then the 5 pixels between filled with the 2-pixel strip
  // green, yellow repeated and cut to green, yellow, green, yellow, green, then two corner pixels;
  // the other three edges follow the same pattern.
  const uint32_t top[] = {kBorderRed, kBorderRed, kGreen, kYellow, kGreen, kYellow, kGreen,
                          kBorderRed, kBorderRed};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(top[i], layer.pixel(1 + i, 1)) << "top " << i;
    EXPECT_EQ(top[i], layer.pixel(1 + i, 9)) << "bottom " << i;
    EXPECT_EQ(top[i], layer.pixel(1, 1 + i)) << "left " << i;
    EXPECT_EQ(top[i], layer.pixel(9, 1 + i)) << "right " << i;
  }
  EXPECT_EQ(0u, layer.pixel(5, 5));  // the middle is not drawn
  EXPECT_EQ(0u, layer.pixel(10, 5));
}

TEST(QePainterTest, BorderImageNarrowerThanItsCornersDrawsOnlyCorners) {
  const QeImage img = loadImage(QeUrl("dll:///border.png"));
  QeLayerImage layer(8, 8);
  // A 3-pixel square is smaller than two 2-pixel margins, so no edge strip fits and only red
  // corner pixels are drawn.
  QePainter(&layer).drawBorderImage(QeRect::fromSize(0, 0, 3, 3), img, QeMargins(2, 2, 2, 2));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t px = layer.pixel(x, y);
      EXPECT_TRUE(px == 0 || px == kBorderRed) << x << "," << y;
    }
  EXPECT_EQ(kBorderRed, layer.pixel(0, 0));
}

TEST(QePainterTest, BorderImageWithoutAMiddleStripStillDrawsItsCorners) {
  // Margins as wide as the picture leave nothing to tile; drawing must still end.
  const QeImage img = loadImage(QeUrl("dll:///border.png"));
  QeLayerImage layer(20, 20);
  // Margins of 3 on a 6-pixel picture leave a middle strip 0 pixels wide: the corners are drawn
  // and the edge between them stays empty.
  QePainter(&layer).drawBorderImage(QeRect::fromSize(0, 0, 20, 20), img, QeMargins(3, 3, 3, 3));
  EXPECT_EQ(kBorderRed, layer.pixel(0, 0));
  EXPECT_EQ(kBorderRed, layer.pixel(19, 19));
  EXPECT_EQ(0u, layer.pixel(10, 0));
}

TEST(QePainterTest, ImagesAreScaledAndCutFromTheirSource) {
  const QeImage img = loadImage(QeUrl("dll:///still.png"));  // (x * 30, y * 40, 200)
  QeLayerImage layer(16, 16);
  QePainter p(&layer);
  // Source and destination are both 2 x 2, so pixels copy one to one: source (3, 2) is (90, 80,
  // 200), that is 0xFF5A50C8.
  p.drawImage(QeRect::fromSize(0, 0, 2, 2), img, QeRect::fromSize(3, 2, 2, 2));
  EXPECT_EQ(0xFF5A50C8u, layer.pixel(0, 0));  // source (3, 2)
  EXPECT_EQ(0xFF7878C8u, layer.pixel(1, 1));  // source (4, 3)
  // Draws the whole 8 x 6 picture at (8, 8), covering rows 8..13, so (15, 15) stays empty.
  p.drawImage(8, 8, 8, 6, img);
  EXPECT_EQ(0xFF0000C8u, layer.pixel(8, 8));
  EXPECT_EQ(0u, layer.pixel(15, 15));
}

TEST(QePainterTest, LinesAndRectangleOutlines) {
  QeLayerImage layer(10, 10);
  QePainter p(&layer);
  p.drawRect(QeRectF(1, 1, 6, 6), kRed);
  p.drawLine(QePointF(0, 9), QePointF(9, 9), QeColor(0, 0, 255));
  // drawRect paints only the outline: the edge pixel (1, 4) is set while the inside pixel (4, 4)
  // is not.
  EXPECT_NE(0u, layer.pixel(1, 4));
  EXPECT_EQ(0u, layer.pixel(4, 4));
  EXPECT_NE(0u, layer.pixel(5, 9));
}

}  // namespace
