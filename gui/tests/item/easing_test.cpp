/*
 * Checks QeEasingCurve output by numeric type code, and how its optional configuration survives
 * type changes and copies. Also checks the per-type interpolators that QeVariantAnimation picks
 * for int, double, rect, point and string values.
 */
#include <gtest/gtest.h>

#include "qegui/QeAnimation.h"
#include "qegui/QeEasingCurve.h"

namespace {

TEST(EasingCurve, QuadraticTable) {
  // Type 3 gives 2 × 0.25² = 0.125 at 0.25 and 1 − 2 × 0.25² = 0.875 at 0.75. Type 4 gives 0.5 ×
  // (1 − 0.5²) = 0.375 at 0.25. Inputs outside [0, 1] give the end values, so type 1 at −1 gives 0
  // and type 2 at 2 gives 1. Codes 5, 28 and 30 are expected to return x unchanged.
  struct Case {
    int type;
    double x, want;
  } cases[] = {
      {0, 0.3, 0.3},    {1, 0.5, 0.25},    {2, 0.5, 0.75},   {3, 0.25, 0.125},
      {3, 0.75, 0.875}, {4, 0.25, 0.375},  {4, 0.75, 0.625}, {1, -1, 0},
      {2, 2, 1},        {5, 0.4, 0.4},     {28, 0.7, 0.7},   {30, 0.2, 0.2},
  };
  for (const Case& c : cases) {
    QeEasingCurve curve(c.type);
    // The streamed type and input identify the failing row.
    EXPECT_NEAR(curve.valueAt(c.x), c.want, 1e-12) << c.type << " at " << c.x;
  }
}

TEST(EasingCurve, ConfigurationIsKeptAcrossTypeChangesWithItsParameters) {
  QeEasingCurve curve(0);
  // Type 0 has no configuration. Setting type 33 creates one that holds the default period,
  // amplitude, overshoot and kind.
  EXPECT_EQ(curve.config(), nullptr);
  curve.setType(33);
  ASSERT_NE(curve.config(), nullptr);
  EXPECT_EQ(curve.config()->period, 0.3);
  EXPECT_EQ(curve.config()->amplitude, 1.0);
  EXPECT_EQ(curve.config()->overshoot, 1.70158);
  EXPECT_EQ(curve.config()->kind, 0);
  curve.setOvershoot(2.5);
  curve.setType(1);  // a quadratic type now answers through the kept configuration: linear
  ASSERT_NE(curve.config(), nullptr);
  EXPECT_EQ(curve.config()->overshoot, 2.5);
  // Without the configuration, type 1 at 0.5 would give 0.25; with it kept, the answer is 0.5.
  EXPECT_NEAR(curve.valueAt(0.5), 0.5, 1e-12);
  QeEasingCurve copy(curve);
  ASSERT_NE(copy.config(), nullptr);
  // Copying makes a separate configuration object with the same values.
  EXPECT_NE(copy.config(), curve.config());
  EXPECT_EQ(copy.config()->overshoot, 2.5);
}

TEST(Interpolation, ByTypeCode) {
  typedef QeVariantAnimation V;
  // 0 to 10 at 0.55 is 5.5, which comes back as the int 5.
  EXPECT_EQ(V::interpolatorFor(QeVariant(0).type())(QeVariant(0), QeVariant(10), 0.55).getInt(), 5);
  EXPECT_DOUBLE_EQ(
      V::interpolatorFor(QeVariant(0.0).type())(QeVariant(1.0), QeVariant(3.0), 0.25).getDouble(),
      1.5);
  QeVariant r = V::interpolatorFor(QeVariant(QeRect()).type())(
      QeVariant(QeRect::fromSize(0, 0, 10, 10)), QeVariant(QeRect::fromSize(10, 20, 20, 30)), 0.5);
  // Each of the four fromSize arguments moves halfway: 0→10, 0→20, 10→20 and 10→30 give 5, 10, 15
  // and 20.
  EXPECT_EQ(r.getRect(), QeRect::fromSize(5, 10, 15, 20));
  // Points: each part rounded on its own, then added (0.5 + 0.5 rounds up twice).
  QeVariant p = V::interpolatorFor(QeVariant(QePoint()).type())(QeVariant(QePoint(1, 3)),
                                                                QeVariant(QePoint(1, 0)), 0.5);
  // x = round(1 × 0.5) + round(1 × 0.5) = 1 + 1 = 2, and y = round(3 × 0.5) + round(0 × 0.5) = 2 +
  // 0 = 2.
  EXPECT_EQ(p.getPoint(), QePoint(2, 2));
  QeVariant s = V::interpolatorFor(QeVariant(QeString()).type())(
      QeVariant(QeString(L"a")), QeVariant(QeString(L"b")), 0.5);
  // Interpolating strings gives a null value.
  EXPECT_TRUE(s.isNull());
}

}  // namespace
