/*
 * Layout engine tests on a document holding abc, laid out in the area at (10, 5) sized 200 by 20.
 * Expected coordinates are built from the default format's measured widths rather than fixed
 * numbers, so they follow whatever metrics the format reports. Separate tests cover flag clearing
 * and drawing text through a character format into a layer image.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qegui/QePainter.h"
#include "qegui/QeTextDocument.h"
#include "qegui/QeTextLayoutEngine.h"

namespace {

// Rounds to the nearest integer with halves going up: 12.5 gives 13 and 12.4 gives 12.
int roundUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

class QeTextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { doc.appendText(QeString(L"abc")); }
  // Measures with the format at index 0, the one every character of this document uses.
  double widthOf(const wchar_t* s) { return doc.charFormat(0)->measure(QeString(s)).width; }
  QeTextDocument doc;
  QeTextLayoutEngine engine;
  // Left 10, top 5, width 200 and height 20, so the bottom edge is at 25.
  const QeRectF area{10, 5, 200, 20};
};

TEST_F(QeTextLayoutTest, CaretSitsRightOfTheStartLeftOfTheTextElsewhere) {
  ASSERT_GT(widthOf(L"a"), 0);
  const double h = doc.charFormat(0)->measure(QeString(L"ab")).height;
  struct Case {
    int position;
    int x;
  } cases[] = {
      {0, 10 + 1},
      {1, roundUp(10 + widthOf(L"a")) - 2},
      {2, roundUp(10 + widthOf(L"ab")) - 2},
      {3, roundUp(10 + widthOf(L"abc")) - 3},
  };
  for (const Case& c : cases) {
    QePoint top, bottom;
    ASSERT_TRUE(engine.caretLineAt(doc, area, c.position, top, bottom));
    EXPECT_EQ(c.x, top.x) << c.position;
    EXPECT_EQ(c.x, bottom.x) << c.position;
    EXPECT_EQ(5, top.y) << c.position;
    // At position 0 the caret spans the full area height to 25. Elsewhere its bottom is the top
    // plus the rounded line height h.
    EXPECT_EQ(c.position == 0 ? 25 : roundUp(5 + h), bottom.y) << c.position;
  }
  doc.cursor().setPosition(3);
  QePoint top, bottom;
  // caretLine reads the document's cursor, so with the cursor at 3 it must match caretLineAt for
  // 3.
  engine.caretLine(doc, area, top, bottom);
  EXPECT_EQ(roundUp(10 + widthOf(L"abc")) - 3, top.x);
}

TEST_F(QeTextLayoutTest, SelectionIsOneRectangleFromCaretToCaret) {
  QeVector<QeRect> rects;
  EXPECT_FALSE(engine.selectionRects(doc, area, rects));  // cursor == anchor
  EXPECT_TRUE(rects.isEmpty());
  QePoint t1, b1, t3, b3;
  engine.caretLineAt(doc, area, 1, t1, b1);
  engine.caretLineAt(doc, area, 3, t3, b3);
  // Both orders of cursor and anchor must give the same rectangle, from the caret x at 1 to the
  // caret x at 3. Both ends are included, hence the +1 in width and height.
  for (int reversed = 0; reversed < 2; ++reversed) {
    rects.clear();
    doc.cursor().setPosition(reversed ? 1 : 3);
    doc.anchor().setPosition(reversed ? 3 : 1);
    EXPECT_TRUE(engine.selectionRects(doc, area, rects));
    ASSERT_EQ(1, rects.size());
    EXPECT_EQ(t1.x, rects[0].left);
    EXPECT_EQ(t3.x - t1.x + 1, rects[0].width());
    EXPECT_EQ(t1.y, rects[0].top);
    EXPECT_EQ(b3.y - t3.y + 1, rects[0].height());
  }
}

TEST_F(QeTextLayoutTest, HitTestPutsTheCaretBeforeTheCharacterUnderThePoint) {
  const QePointF origin(10, 5);
  const double a = widthOf(L"a"), ab = widthOf(L"ab");
  EXPECT_EQ(0, engine.hitTest(doc, origin, QePointF(10, 10)));
  // This x falls roughly inside b, between the right edges of a and ab after the caret offsets, so
  // the caret goes before b, at 1.
  EXPECT_EQ(1, engine.hitTest(doc, origin, QePointF(10 + 1 + (a + ab) / 2 - 2, 10)));
  EXPECT_EQ(3, engine.hitTest(doc, origin, QePointF(500, 10)));  // right of the last one
  QeTextDocument empty;
  EXPECT_EQ(0, engine.hitTest(empty, origin, QePointF(500, 10)));
}

TEST_F(QeTextLayoutTest, LayOutGivesOneRunAndBoundingRectUnitesIt) {
  QeVector<QeString> texts;
  QeVector<QeRectF> rects;
  QeVector<QeCharFormat*> formats;
  // texts, rects and formats are filled in parallel, one entry per run.
  ASSERT_TRUE(engine.layOut(doc, area, texts, rects, formats));
  ASSERT_EQ(1, texts.size());
  EXPECT_TRUE(texts[0] == L"abc");
  EXPECT_EQ(10, rects[0].x);
  EXPECT_EQ(5, rects[0].y);
  EXPECT_DOUBLE_EQ(widthOf(L"abc"), rects[0].width);
  EXPECT_EQ(doc.charFormat(0), formats[0]);

  QeTextDocument empty;
  texts.clear();
  // Laying out an empty document succeeds with no runs, but boundingRect of it reports false.
  EXPECT_TRUE(engine.layOut(empty, area, texts, rects, formats));
  EXPECT_TRUE(texts.isEmpty());

  QeRectF box;
  EXPECT_TRUE(engine.boundingRect(doc, area, box));
  EXPECT_DOUBLE_EQ(10 + widthOf(L"abc"), box.right());
  EXPECT_FALSE(engine.boundingRect(empty, area, box));
}

TEST_F(QeTextLayoutTest, ClearFlagsTouchesOnlyTheThreeBits) {
  engine.setFlags(0xF);
  // From 0xF, clearing 1 and 8 leaves 0xE: bit 8 survives. Clearing 6 then leaves 0x8, so only
  // bits 1, 2 and 4 are affected.
  EXPECT_TRUE(engine.clearFlags(1 | 8));
  EXPECT_EQ(0xE, engine.flags());
  EXPECT_TRUE(engine.clearFlags(6));
  EXPECT_EQ(0x8, engine.flags());
}

TEST(QeCharFormatTest, DrawsTextOnlyIntoRectanglesWithAnArea) {
  QeCharFormat format;
  format.font().setSize(20);
  QeLayerImage layer(80, 40);
  QePainter p(&layer);
  // A rectangle of zero width yields size 0 by 30 and leaves the pixel at (5, 10) untouched.
  EXPECT_EQ(QeSizeF(0, 30), format.draw(&p, 0, 0, 0, 30, QeString(L"\x2588")));
  EXPECT_EQ(0u, layer.pixel(5, 10));
  const QeSizeF measured = format.measure(L'\x2588');
  const QeSizeF drawn = format.draw(&p, 2.5, 0.4, L'\x2588');
  // Drawing the same character at a fractional point returns its measured size rounded, and at
  // least one pixel gets set.
  EXPECT_EQ(QeSizeF(roundUp(measured.width), roundUp(measured.height)), drawn);
  bool any = false;
  for (int y = 0; y < 40 && !any; ++y)
    for (int x = 0; x < 80 && !any; ++x) any = layer.pixel(x, y) != 0;
  EXPECT_TRUE(any);
}

}  // namespace
