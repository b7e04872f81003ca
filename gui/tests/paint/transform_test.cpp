/*
 * Tests of the 3×3 transform: type classification after each operation, mapping of points and
 * rectangles, composition order, inversion and scalar division. The six-argument constructor gives
 * the affine part, and the nine-argument one adds the projective column. The rotation (0, 1, -1,
 * 0, 0, 0) maps (x, y) to (-y, x). Expected values come from tracing those terms by hand.
 */
#include <gtest/gtest.h>

#include "qegui/QeTransform.h"

namespace {

TEST(QeTransformTest, OperationsClassifyTheirType) {
  struct Case {
    const char* name;
    QeTransform t;
    int type;
  };
  QeTransform rot(0, 1, -1, 0, 0, 0);
  // 0.5 off the diagonal with unit scale is classified as shear, not rotation.
  QeTransform shear(1, 0.5, 0, 1, 0, 0);
  QeTransform proj(1, 0, 0.001, 0, 1, 0, 0, 0, 1);
  // Translating by (3, 4) and back checks that the type follows the resulting values, not the
  // operations applied.
  QeTransform back = QeTransform().translate(3, 4);
  back.translate(-3, -4);
  const Case cases[] = {
      {"identity", QeTransform(), QeTransform::TxNone},
      {"translate", QeTransform().translate(2, 3), QeTransform::TxTranslate},
      {"translate back to identity", back, QeTransform::TxNone},
      {"scale", QeTransform().scale(2, 3), QeTransform::TxScale},
      {"scale by one", QeTransform().scale(1, 1), QeTransform::TxNone},
      {"rotation", rot, QeTransform::TxRotate},
      {"shear", shear, QeTransform::TxShear},
      {"projection", proj, QeTransform::TxProject},
      {"makeTranslation 0", QeTransform::makeTranslation(0, 0), QeTransform::TxNone},
      {"makeTranslation", QeTransform::makeTranslation(1, 0), QeTransform::TxTranslate},
      {"scalar product", QeTransform() * 2.0, QeTransform::TxScale},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type, c.t.type()) << c.name;
}

TEST(QeTransformTest, MapsPointsAndRectangles) {
  const QeTransform tr = QeTransform().translate(10, 20);
  EXPECT_EQ(QePointF(11, 22), tr.map(QePointF(1, 2)));
  const QeTransform sc = QeTransform().scale(2, 3);
  EXPECT_EQ(QePointF(2, 6), sc.map(QePointF(1, 2)));
  // Translate then scale: the scale applies inside the translated frame.
  QeTransform ts = QeTransform().translate(10, 20);
  ts.scale(2, 2);
  // (1, 2) is scaled to (2, 4), then shifted by (10, 20) to give (12, 24).
  EXPECT_EQ(QePointF(12, 24), ts.map(QePointF(1, 2)));
  const QeTransform rot(0, 1, -1, 0, 0, 0);  // 90 degrees: (x, y) -> (-y, x)
  EXPECT_EQ(QePointF(-2, 1), rot.map(QePointF(1, 2)));
  // Corners span x 1..4 and y 2..4. After rotation, x = -y spans -4..-2 and y = x spans 1..4,
  // giving (-4, 1, 2, 3).
  EXPECT_EQ(QeRectF(-4, 1, 2, 3), rot.mapRect(QeRectF(1, 2, 3, 2)));
  // A negative scale keeps the width positive by moving the corner.
  EXPECT_EQ(QeRectF(-8, 2, 6, 2), QeTransform().scale(-2, 1).mapRect(QeRectF(1, 2, 3, 2)));
  const QeTransform half = QeTransform::makeTranslation(0.5, -0.5);
  // Integer mapping rounds 0.5 up to 1 and -0.5 up to 0.
  EXPECT_EQ(QePoint(1, 0), half.map(QePoint(0, 0)));
  // The four values shift as corner coordinates: left and right by 10, top and bottom by 20.
  EXPECT_EQ(QeRect(11, 22, 13, 23), tr.mapRect(QeRect(1, 2, 3, 3)));
}

TEST(QeTransformTest, ProjectiveRectangleBehindTheViewerIsEmpty) {
  const QeTransform proj(1, 0, -1, 0, 1, 0, 0, 0, 1);  // w = 1 - x
  // x from 2 to 3 gives w from -1 to -2, all behind the viewer, so the mapped rectangle is empty.
  const QeRectF r = proj.mapRect(QeRectF(2, 0, 1, 1));
  EXPECT_EQ(0, r.width);
  EXPECT_EQ(0, r.height);
  const QePointF p = proj.map(QePointF(0.5, 1));  // w = 0.5
  // (0.5, 1) divided by w = 0.5 gives (1, 2).
  EXPECT_DOUBLE_EQ(1, p.x);
  EXPECT_DOUBLE_EQ(2, p.y);
}

TEST(QeTransformTest, MultiplicationAppliesThisThenOther) {
  const QeTransform a = QeTransform::makeTranslation(1, 2);
  const QeTransform b = QeTransform().scale(2, 3);
  // a runs first: (1, 1) becomes (2, 3), then (4, 9). The product still classifies as TxScale
  // although it also translates.
  const QeTransform ab = a * b;
  EXPECT_EQ(QePointF(4, 9), ab.map(QePointF(1, 1)));  // (2, 3) scaled
  EXPECT_EQ(QeTransform::TxScale, ab.type());
  const QeTransform rot(0, 1, -1, 0, 0, 0);
  const QeTransform ar = a * rot;
  EXPECT_EQ(rot.map(a.map(QePointF(3, 5))), ar.map(QePointF(3, 5)));
  const QeTransform proj(1, 0, 0.01, 0, 1, 0.02, 0, 0, 1);
  const QeTransform ap = a * proj;
  const QePointF want = proj.map(a.map(QePointF(3, 5)));
  const QePointF got = ap.map(QePointF(3, 5));
  EXPECT_NEAR(want.x, got.x, 1e-9);
  EXPECT_NEAR(want.y, got.y, 1e-9);
  // The identity on the left leaves b unchanged.
  EXPECT_EQ(b, QeTransform() * b);
  QeTransform in = a;
  in *= b;
  // *= gives the same result as the binary product.
  EXPECT_EQ(ab, in);
}

TEST(QeTransformTest, InverseUndoesEachKindAndRefusesSingularOnes) {
  const QeTransform kinds[] = {
      QeTransform::makeTranslation(3, -4), QeTransform(2, 0, 0, 4, 5, 6),
      QeTransform(0, 2, -2, 0, 1, 1),     QeTransform(1, 0.5, 0.25, 1, 3, 2),
      QeTransform(1, 0, 0.01, 0, 1, 0.02, 3, 4, 1)};
  for (const QeTransform& t : kinds) {
    bool ok = false;
    const QeTransform inv = t.inverse(&ok);
    ASSERT_TRUE(ok);
    const QePointF back = inv.map(t.map(QePointF(7, -3)));
    EXPECT_NEAR(7, back.x, 1e-9);
    EXPECT_NEAR(-3, back.y, 1e-9);
  }
  // ok starts true, so false afterwards shows inverse set it.
  bool ok = true;
  // Near-zero determinants are refused too, not only exact zeros: the result is the identity and
  // ok is false.
  const QeTransform tiny = QeTransform().scale(1e-13, 1);
  EXPECT_TRUE(tiny.inverse(&ok).isIdentity());
  EXPECT_FALSE(ok);
  ok = true;
  // 1 * 4 - 2 * 2 = 0.
  EXPECT_TRUE(QeTransform(1, 2, 2, 4, 0, 0).inverse(&ok).isIdentity());  // determinant 0
  EXPECT_FALSE(ok);
  ok = true;
  // A zero last element with zero translation gives a 3×3 determinant of 0.
  EXPECT_TRUE(QeTransform(1, 0, 0, 0, 1, 0, 0, 0, 0).inverse(&ok).isIdentity());
  EXPECT_FALSE(ok);
}

TEST(QeTransformTest, ScalarDivisionByZeroChangesNothing) {
  QeTransform t = QeTransform().scale(2, 4);
  // Dividing by zero is ignored and leaves every element as it was.
  t /= 0;
  EXPECT_EQ(QeTransform().scale(2, 4), t);
  t /= 2;
  // After dividing by 2, scale(2, 4) maps (1, 1) to (1, 2), as scale(1, 2) would.
  EXPECT_EQ(QePointF(1, 2), t.map(QePointF(1, 1)));
}

}  // namespace
