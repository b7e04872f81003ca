/*
 * Implements geometry values: integer rectangles with inclusive left, top, right and bottom edges,
 * and floating rectangles given as an origin plus a width and height. Floating comparisons treat
 * values within kQeFuzz as equal. Intersection and union normalize both operands first, and
 * intersection returns a default rectangle when either input is null or the overlap is empty.
 */
#include "qegui/QeGeometry.h"

#include <cmath>

namespace {
inline bool fuzzyEq(double a, double b) { return std::fabs(a - b) <= kQeFuzz; }
inline int imin(int a, int b) { return a < b ? a : b; }
inline int imax(int a, int b) { return a > b ? a : b; }
}  // namespace

// Rounds halves toward positive infinity: 2.5 gives 3 and -2.5 gives -2. Negative input is shifted
// by an integer n below it so that truncation acts as floor; for -2.6, n is -3 and the result is
// -3 + 0 = -3.
int qeRound(double x) {
  if (x >= 0) return static_cast<int>(x + 0.5);
  const int n = static_cast<int>(x - 1);
  return n + static_cast<int>(x - n + 0.5);
}

bool QePointF::operator==(const QePointF& o) const { return fuzzyEq(x, o.x) && fuzzyEq(y, o.y); }
bool QeSizeF::operator==(const QeSizeF& o) const {
  return fuzzyEq(width, o.width) && fuzzyEq(height, o.height);
}

QeRect QeRect::normalized() const {
  QeRect r = *this;
  // Only a span shorter than the null rectangle's (right < left - 1) counts as reversed.
  if (r.right < r.left - 1) {
    int t = r.left;
    r.left = r.right;
    r.right = t;
  }
  if (r.bottom < r.top - 1) {
    int t = r.top;
    r.top = r.bottom;
    r.bottom = t;
  }
  return r;
}

QeRect QeRect::intersected(const QeRect& o) const {
  if (isNull() || o.isNull()) return QeRect();
  const QeRect a = normalized(), b = o.normalized();
  QeRect r(imax(a.left, b.left), imax(a.top, b.top), imin(a.right, b.right),
           imin(a.bottom, b.bottom));
  // Disjoint inputs give crossed edges: lefts 0 and 10 with rights 5 and 15 give left 10 and right
  // 5, so the result is a default rectangle.
  if (r.left > r.right || r.top > r.bottom) return QeRect();
  return r;
}

QeRect QeRect::united(const QeRect& o) const {
  if (isNull()) return o;
  if (o.isNull()) return *this;
  const QeRect a = normalized(), b = o.normalized();
  return QeRect(imin(a.left, b.left), imin(a.top, b.top), imax(a.right, b.right),
                imax(a.bottom, b.bottom));
}

// With proper set the edges are excluded: between edges 0 and 10, x 5 passes but 0 and 10 do not.
bool QeRect::contains(const QePoint& p, bool proper) const {
  if (proper) return left < p.x && p.x < right && top < p.y && p.y < bottom;
  return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

bool QeRect::contains(const QeRect& r, bool proper) const {
  if (isNull() || r.isNull()) return false;
  return contains(QePoint(r.left, r.top), proper) && contains(QePoint(r.right, r.top), proper) &&
         contains(QePoint(r.left, r.bottom), proper) &&
         contains(QePoint(r.right, r.bottom), proper);
}

// Only a rectangle with both width and height near zero is null, so a zero-width line of height 5
// is not.
bool QeRectF::isNull() const {
  return std::fabs(width) <= kQeFuzz && std::fabs(height) <= kQeFuzz;
}

// Negative extents are flipped by moving the origin: x 10 with width -4 becomes x 6 with width 4.
QeRectF QeRectF::normalized() const {
  QeRectF r = *this;
  if (r.width < 0) {
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.y += r.height;
    r.height = -r.height;
  }
  return r;
}

QeRectF QeRectF::intersected(const QeRectF& o) const {
  if (isNull() || o.isNull()) return QeRectF();
  const QeRectF a = normalized(), b = o.normalized();
  const double l = a.x > b.x ? a.x : b.x;
  const double t = a.y > b.y ? a.y : b.y;
  const double r = a.right() < b.right() ? a.right() : b.right();
  const double btm = a.bottom() < b.bottom() ? a.bottom() : b.bottom();
  if (r - l <= kQeFuzz || btm - t <= kQeFuzz) return QeRectF();
  return QeRectF(l, t, r - l, btm - t);
}

QeRectF QeRectF::united(const QeRectF& o) const {
  if (isNull()) return o;
  if (o.isNull()) return *this;
  const QeRectF a = normalized(), b = o.normalized();
  const double l = a.x < b.x ? a.x : b.x;
  const double t = a.y < b.y ? a.y : b.y;
  const double r = a.right() > b.right() ? a.right() : b.right();
  const double btm = a.bottom() > b.bottom() ? a.bottom() : b.bottom();
  return QeRectF(l, t, r - l, btm - t);
}

bool QeRectF::contains(const QePointF& p) const {
  const QeRectF a = normalized();
  return a.x <= p.x && p.x <= a.right() && a.y <= p.y && p.y <= a.bottom();
}

bool QeRectF::contains(const QeRectF& r) const {
  if (isNull() || r.isNull()) return false;
  const QeRectF n = r.normalized();
  return contains(QePointF(n.x, n.y)) && contains(QePointF(n.right(), n.y)) &&
         contains(QePointF(n.x, n.bottom())) && contains(QePointF(n.right(), n.bottom()));
}

// Gives the smallest inclusive integer rectangle that covers this one: x 0.5 with width 2 spans
// 0.5 to 2.5, so left is 0 and right is ceil(2.5) - 1 = 2.
QeRect QeRectF::toAlignedRect() const {
  const int l = static_cast<int>(std::floor(x));
  const int t = static_cast<int>(std::floor(y));
  return QeRect(l, t, static_cast<int>(std::ceil(x + width)) - 1,
                static_cast<int>(std::ceil(y + height)) - 1);
}

bool QeRectF::operator==(const QeRectF& o) const {
  return fuzzyEq(x, o.x) && fuzzyEq(y, o.y) && fuzzyEq(width, o.width) &&
         fuzzyEq(height, o.height);
}
