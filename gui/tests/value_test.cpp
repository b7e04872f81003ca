/*
 * Checks the value types of the GUI library. These are QeVariant's exact getters and its
 * converting ones, rounding when geometry changes between integer and floating forms, and
 * rectangle set operations. Point, size and colour arithmetic is covered too, along with the
 * implicit sharing of QeVector, QeList and QeMap. An integer QeRect is built from left, top, right
 * and bottom, all inclusive: 0..9 has a width of 10. A QeRectF is built from x, y, width and
 * height.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qegui/QeColor.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeList.h"
#include "qegui/QeMap.h"
#include "qegui/QeMargins.h"
#include "qegui/QeVariant.h"
#include "qegui/QeVector.h"

TEST(QeVariant, ExactGettersMatchOnlyTheirOwnCode) {
  QeVariant i(7);
  bool ok = true;
  // The get* functions match only the stored type code, so an int yields 0 with ok false from
  // getDouble. The to* functions convert across numeric codes.
  EXPECT_EQ(0.0, i.getDouble(&ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(7.0, i.toDouble(&ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(7, i.getInt(&ok));
  EXPECT_TRUE(ok);
  QeVariant n;
  EXPECT_TRUE(n.isNull());
  EXPECT_EQ(0, n.type());
  // A null variant has type code 0, and converting it to a rect gives QeRect(0, 0, -1, -1) with ok
  // false.
  EXPECT_EQ(QeRect(0, 0, -1, -1), n.toRect(&ok));
  EXPECT_FALSE(ok);
}

TEST(QeVariant, NumericConversionsTable) {
  const struct {
    QeVariant v;
    double d;
    int i;
    unsigned u;
  } cases[] = {
      {QeVariant::fromChar(-3), -3.0, -3, 0xFFFFFFFDu},
      {QeVariant::fromUChar(200), 200.0, 200, 200u},
      {QeVariant(true), 1.0, 1, 1u},
      {QeVariant(-9), -9.0, -9, 0xFFFFFFF7u},
      {QeVariant(4000000000u), 4000000000.0, -294967296, 4000000000u},
      {QeVariant(2.75), 2.75, 2, 2u},
      {QeVariant(-2.75), -2.75, -2, 0xFFFFFFFEu},
      {QeVariant(1.5f), 1.5, 1, 1u},
      {QeVariant(0x100000005LL), 4294967301.0, 5, 5u},
      {QeVariant(0x100000007ULL), 4294967303.0, 7, 7u},
  };
  // Reading the table: the unsigned column is the int's bit pattern, so -3 gives 0xFFFFFFFD.
  // 4000000000 wraps to 4000000000 - 4294967296 = -294967296. Doubles truncate toward zero, so
  // -2.75 gives -2. 64-bit values keep their low 32 bits, so 0x100000005 gives 5.
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_DOUBLE_EQ(c.d, c.v.toDouble(&ok)) << c.v.type();
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(static_cast<float>(c.d), c.v.toFloat(&ok)) << c.v.type();
    EXPECT_EQ(c.i, c.v.toInt(&ok)) << c.v.type();
    EXPECT_EQ(c.u, c.v.toUInt(&ok)) << c.v.type();
  }
  bool ok = true;
  // Strings and points are not numeric, so even "12" converts to 0 and clears ok.
  EXPECT_EQ(0, QeVariant(QeString(L"12")).toInt(&ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(0.0, QeVariant(QePoint(1, 2)).toDouble(&ok));
  EXPECT_FALSE(ok);
}

TEST(QeVariant, GeometryConversionsRoundHalvesUp) {
  EXPECT_EQ(QePoint(2, -2), QeVariant(QePointF(1.5, -2.5)).toPoint());
  EXPECT_EQ(QeSize(3, 1), QeVariant(QeSizeF(2.5, 0.5)).toSize());
  // Rounding the float rect (x 0.5, y 1.6, w 10.4, h 19.5) gives x 1, y 2, width 10 and height 20.
  // That makes right 1 + 10 - 1 = 10 and bottom 2 + 20 - 1 = 21.
  EXPECT_EQ(QeRect(1, 2, 10, 21), QeVariant(QeRectF(0.5, 1.6, 10.4, 19.5)).toRect());
  EXPECT_EQ(QeRectF(1, 2, 10, 20), QeVariant(QeRect(1, 2, 10, 21)).toRectF());
  EXPECT_EQ(QePointF(3, 4), QeVariant(QePoint(3, 4)).toPointF());
  EXPECT_EQ(QeSizeF(5, 6), QeVariant(QeSize(5, 6)).toSizeF());
  EXPECT_EQ(QePoint(7, 8), QeVariant(QePoint(7, 8)).toPoint());
  const struct {
    double x;
    int r;
  } rounding[] = {{-2.5, -2}, {-2.6, -3}, {-0.5, 0}, {0.5, 1}, {2.49, 2}, {-1.0, -1}};
  for (const auto& c : rounding) EXPECT_EQ(c.r, qeRound(c.x)) << c.x;
}

TEST(QeVariant, AssignmentReusesTheHeapCopyOfTheSameCode) {
  QeVariant a(QeRectF(1, 2, 3, 4));
  const void* copy = a.heapCopy();
  ASSERT_NE(nullptr, copy);
  a = QeVariant(QeRectF(5, 6, 7, 8));  // move assignment takes the other's copy
  QeVariant b(QeRectF(0, 0, 1, 1));
  const void* bCopy = b.heapCopy();
  // Assigning a variant of the same type code into b writes into b's existing heap copy rather
  // than allocating a new one.
  b = a;
  EXPECT_EQ(bCopy, b.heapCopy());
  EXPECT_EQ(QeRectF(5, 6, 7, 8), b.getRectF());
  EXPECT_NE(a.heapCopy(), b.heapCopy());
  // An int is stored without a heap copy, so switching b to an int leaves heapCopy null.
  b = QeVariant(3);
  EXPECT_EQ(nullptr, b.heapCopy());
  EXPECT_EQ(3, b.getInt());
  QeVariant s(QeString(L"text"));
  QeVariant t = s;
  // Copying a string variant shares the string's data instead of duplicating it.
  EXPECT_TRUE(s.getString().isSharedWith(t.getString()));
  // Self-assignment must leave the value intact.
  s = s;
  EXPECT_EQ(QeString(L"text"), s.getString());
  EXPECT_EQ(QeVariant::String, QeVariant(L"wide").type());
  EXPECT_EQ(QeVariant::String, QeVariant("narrow").type());
}

TEST(QeRect, IntersectionUnionAndContainment) {
  const QeRect a(0, 0, 9, 9), b(10, 0, 19, 9);
  // 0..9 and 10..19 share no pixel, so their intersection is null.
  EXPECT_TRUE(a.intersected(b).isNull());
  EXPECT_EQ(QeRect(0, 0, 19, 9), a.united(b));
  EXPECT_EQ(QeRect(5, 5, 9, 9), a.intersected(QeRect(5, 5, 20, 20)));
  // A reversed rect is normalised to 2..5 before intersecting.
  EXPECT_EQ(QeRect(2, 2, 5, 5), QeRect(5, 5, 2, 2).intersected(QeRect(0, 0, 9, 9)));
  // A null rect adds nothing to a union.
  EXPECT_EQ(a, QeRect().united(a));
  EXPECT_EQ(10, a.width());
  EXPECT_TRUE(a.contains(QePoint(9, 9)));
  // Passing true asks for proper containment, which excludes the edge pixel 9.
  EXPECT_FALSE(a.contains(QePoint(9, 9), true));
  EXPECT_TRUE(a.contains(QeRect(1, 1, 8, 8), true));
  EXPECT_FALSE(a.contains(QeRect()));
  EXPECT_TRUE(QeRect().isNull());
  EXPECT_TRUE(QeRect().isEmpty());
  // A one-pixel rect from 0 to 0 is not empty.
  EXPECT_FALSE(QeRect(0, 0, 0, 0).isEmpty());
}

TEST(QeRectF, IntersectionUnionContainmentAndAlignment) {
  const QeRectF r(0, 100, 50, 20);
  EXPECT_TRUE(r.contains(QePointF(10, 110)));
  EXPECT_TRUE(r.contains(QePointF(50, 120)));  // on the edge
  EXPECT_FALSE(r.contains(QePointF(10, 121)));
  // 0.5..10.5 widens to whole pixels 0..10 inclusive.
  EXPECT_EQ(QeRect(0, 0, 10, 10), QeRectF(0.5, 0.5, 10, 10).toAlignedRect());
  // Rects that only touch at x = 10 give the default, null QeRectF.
  EXPECT_EQ(QeRectF(), QeRectF(0, 0, 10, 10).intersected(QeRectF(10, 0, 5, 5)));
  // The negative size is normalised to 5..15 on each axis, and its overlap with 0..10 is 5..10.
  EXPECT_EQ(QeRectF(5, 5, 5, 5), QeRectF(0, 0, 10, 10).intersected(QeRectF(15, 15, -10, -10)));
  EXPECT_EQ(QeRectF(0, 0, 20, 10), QeRectF(0, 0, 10, 10).united(QeRectF(10, 0, 10, 5)));
  EXPECT_EQ(QeRectF(1, 1, 2, 2), QeRectF().united(QeRectF(1, 1, 2, 2)));
  // Sizes within 1e-13 of zero count as null.
  EXPECT_TRUE(QeRectF(0, 0, 1e-13, -1e-13).isNull());
  EXPECT_FALSE(QeRectF(0, 0, 1, 1).contains(QeRectF()));
}

TEST(QeValues, PointsSizesMarginsAndColours) {
  EXPECT_EQ(QePoint(4, 1), QePoint(1, 2) + QePoint(3, -1));
  EXPECT_EQ(QePointF(3, 6), QePointF(1, 2) * 3);
  EXPECT_EQ(QeSize(3, 8), QeSize(2, 5) * 1.5);  // 3.0 and 7.5 rounded up
  EXPECT_EQ(QeSizeF(3, 4), QeSizeF(1, 1) + QeSizeF(2, 3));
  EXPECT_EQ(0xFF000000u, QeColor().rgbaWord());
  // rgbaWord packs red into the lowest byte and alpha into the highest, whereas argb orders alpha,
  // red, green and blue from the top. The default colour is opaque black.
  EXPECT_EQ(0x80332211u, QeColor(0x11, 0x22, 0x33, 0x80).rgbaWord());
  EXPECT_EQ(0x80112233u, QeColor(0x11, 0x22, 0x33, 0x80).argb());
  EXPECT_TRUE(QeMargins().isNull());
}

TEST(QeVector, ChangingACopyLeavesTheSourceAndUnsharedChangesDoNotCopy) {
  QeVector<int> a{1, 2, 3};
  QeVector<int> b = a;
  // The copy shares storage until one side is written.
  EXPECT_TRUE(a.isSharedWith(b));
  EXPECT_EQ(a.constData(), b.constData());  // reads do not detach
  // Writing through b while the data is shared gives b its own storage, so a keeps 1.
  b[0] = 9;
  EXPECT_EQ(1, a.at(0));
  EXPECT_EQ(9, b.at(0));
  const int* before = b.constData();
  b[1] = 8;  // unshared now: changed in place
  EXPECT_EQ(before, b.constData());
  b.removeAt(0);
  EXPECT_EQ(2, b.size());
  EXPECT_EQ(3, a.size());
  EXPECT_EQ(1, a.indexOf(2));
  EXPECT_TRUE(a.removeOne(2));
  EXPECT_FALSE(a.contains(2));
}

TEST(QeList, InsertionOrderAndSharing) {
  QeList<QeString> l;
  l.append(QeString(L"b"));
  l.prepend(QeString(L"a"));
  l.append(QeString(L"c"));
  QeList<QeString> copy = l;
  // Removing from the copy detaches it, so l keeps all three entries in insertion order.
  copy.removeOne(QeString(L"b"));
  std::vector<std::wstring> got;
  for (const QeString& s : l) got.push_back(s.c_str());
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), got);
  EXPECT_EQ(2, copy.size());
  EXPECT_EQ(QeString(L"a"), copy.takeFirst());
  EXPECT_EQ(3, l.size());
}

TEST(QeMap, OrderedByKeyInsertKeepsExistingAndSubscriptAdds) {
  QeMap<QeString, int> m;
  EXPECT_TRUE(m.insert(QeString(L"b"), 2));
  EXPECT_TRUE(m.insert(QeString(L"a"), 1));
  EXPECT_TRUE(m.insert(QeString(L"Z"), 0));
  // A duplicate key is refused and the existing value 1 is kept.
  EXPECT_FALSE(m.insert(QeString(L"a"), 100));
  EXPECT_EQ(1, m.value(QeString(L"a")));
  // Subscripting a missing key adds it with a default-constructed 0.
  EXPECT_EQ(0, m[QeString(L"new")]);
  EXPECT_TRUE(m.contains(QeString(L"new")));
  std::vector<std::wstring> keys;
  for (const auto& e : m) keys.push_back(e.first.c_str());
  // Keys are ordered by character code, which puts uppercase "Z" before "a".
  EXPECT_EQ((std::vector<std::wstring>{L"Z", L"a", L"b", L"new"}), keys);
  QeMap<QeString, int> copy = m;
  copy.remove(QeString(L"a"));
  EXPECT_TRUE(m.contains(QeString(L"a")));
  EXPECT_EQ(-1, copy.value(QeString(L"a"), -1));
  QeSet<int> s;
  EXPECT_TRUE(s.insert(3));
  EXPECT_FALSE(s.insert(3));
  EXPECT_TRUE(s.insert(1));
  // Iteration starts at the smallest element.
  EXPECT_EQ(1, *s.begin());
}
