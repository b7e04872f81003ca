/*
 * Tests QeFont defaults and the process-wide default size, then text measurement through
 * boundingRect for mapped and unknown families, trailing spaces and wrapping at a width limit.
 */
#include <gtest/gtest.h>

#include "qegui/QeFont.h"

namespace {

TEST(QeFontTest, DefaultFontAndItsSize) {
  const QeFont before;
  EXPECT_EQ(QeString(L"SimSun"), before.family());
  EXPECT_EQ(14.0, before.size());
  EXPECT_EQ(QeColor(0, 0, 0, 255), before.color());
  EXPECT_EQ(0, before.style());
  // The new default reaches only fonts made afterwards; it is put back to 14 at once so later
  // tests see the usual default.
  QeFont::setDefaultSize(12.0);
  const QeFont after;
  QeFont::setDefaultSize(14.0);
  EXPECT_EQ(12.0, after.size());
  EXPECT_EQ(14.0, before.size());  // existing fonts are copies
}

TEST(QeFontTest, MappedCjkFamiliesMeasureText) {
  const wchar_t* families[] = {L"SimSun", L"\x5b8b\x4f53", L"\x5fae\x8f6f\x96c5\x9ed1", L"Tahoma"};
  // Every family in the list must measure the two characters wider than one 14-unit cell and
  // taller than 10.
  for (const wchar_t* family : families) {
    const QeFont font(QeString(family), 14.0);
    const QeRectF r = font.boundingRect(QeString(L"\x4f60\x597d"));  // two CJK characters
    // The family's length is streamed as the failure label in place of the wide name itself.
    EXPECT_GT(r.width, 14.0) << QeString(family).length();
    EXPECT_GT(r.height, 10.0) << QeString(family).length();
  }
}

TEST(QeFontTest, TrailingSpacesCountAndAWidthWraps) {
  const QeFont font(QeString(L"Tahoma"), 14.0);
  const QeRectF word = font.boundingRect(QeString(L"ab"));
  const QeRectF spaced = font.boundingRect(QeString(L"ab  "));
  // Trailing spaces add width rather than being trimmed.
  EXPECT_GT(spaced.width, word.width);
  const QeString text(L"aaaa bbbb cccc dddd");
  const QeRectF line = font.boundingRect(text);
  // At a 40-unit limit the four words cannot share one line, so the height covers at least two
  // lines, and the width is a whole number no wider than the limit.
  const QeRectF wrapped = font.boundingRect(text, 40);
  EXPECT_GE(wrapped.height, 2 * line.height);
  EXPECT_LE(wrapped.width, 40);
  EXPECT_EQ(wrapped.width, static_cast<double>(static_cast<int>(wrapped.width)));  // ceil
  EXPECT_EQ(0, wrapped.x);
}

TEST(QeFontTest, UnknownFamilyMeasuresWithTheSansSerifFallback) {
  // Drawing falls back to the generic sans-serif family; measuring must agree with it, or the
  // text would be drawn but laid out as 0 x 0.
  const QeFont font(QeString(L"No Such Family At All"), 14.0);
  const QeRectF r = font.boundingRect(QeString(L"Hello"));
  EXPECT_GT(r.width, 0);
  EXPECT_GT(r.height, 0);
  EXPECT_GT(font.boundingRect(QeString(L"Hello"), 100).width, 0);
}

}  // namespace
