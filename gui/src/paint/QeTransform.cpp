/*
 * Holds a 3 x 3 matrix with rows [m11 m12 m13], [m21 m22 m23] and [dx dy m33]; a point (x, y) maps
 * to (m11 x + m21 y + dx, m12 x + m22 y + dy), divided by m13 x + m23 y + m33 for projections.
 * Each operation branches on type(), which runs from none through translation, scale, rotation and
 * shear to projection, and uses the cheapest formula that is exact for that kind. Edits call
 * raiseHint with the kind they may produce. type() then re-derives the kind from the entries,
 * starting at hint_, and caches it in type_.
 */
#include "qegui/QeTransform.h"

#include <algorithm>
#include <cmath>

namespace {
// kQeFuzz is the tolerance for the classification in type() and for the scale and projection
// inverses.
bool fuzzyZero(double v) { return std::fabs(v) <= kQeFuzz; }
// Rounds .5 upward for both signs: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }
}  // namespace

QeTransform::QeTransform() { reset(); }

// Affine constructor: hint_ TxShear makes the first type() call classify the given entries instead
// of trusting type_.
QeTransform::QeTransform(double m11, double m12, double m21, double m22, double dx, double dy)
    : m11_(m11), m12_(m12), m21_(m21), m22_(m22), dx_(dx), dy_(dy), m13_(0), m23_(0), m33_(1),
      type_(TxNone), hint_(TxShear) {}

QeTransform::QeTransform(double m11, double m12, double m13, double m21, double m22, double m23,
                         double dx, double dy, double m33)
    : m11_(m11), m12_(m12), m21_(m21), m22_(m22), dx_(dx), dy_(dy), m13_(m13), m23_(m23),
      m33_(m33), type_(TxNone), hint_(TxProject) {}

// Identity with type and hint both none, so type() answers none without inspecting the entries.
void QeTransform::reset() {
  m11_ = m22_ = m33_ = 1;
  m12_ = m21_ = dx_ = dy_ = m13_ = m23_ = 0;
  type_ = TxNone;
  hint_ = TxNone;
}

QeTransform QeTransform::makeTranslation(double dx, double dy) {
  QeTransform t;
  t.dx_ = dx;
  t.dy_ = dy;
  // The kind is set exactly here and hint_ stays none from the default constructor, so type()
  // returns it as it is.
  t.type_ = (dx != 0 || dy != 0) ? TxTranslate : TxNone;
  return t;
}

// Applies the translation before the existing mapping, so the offset grows by the linear part
// applied to (a, b): with scale 2, 3, translate(1, 1) adds 2 to dx and 3 to dy.
QeTransform& QeTransform::translate(double a, double b) {
  if (a == 0 && b == 0) return *this;
  switch (type()) {
    case TxNone:
      dx_ = a;
      dy_ = b;
      break;
    case TxTranslate:
      dx_ += a;
      dy_ += b;
      break;
    case TxScale:
      dx_ += m11_ * a;
      dy_ += m22_ * b;
      break;
    case TxProject:
      // For projections the shifted point also changes the divisor, through m33.
      m33_ += m13_ * a + m23_ * b;
      // fall through
    default:
      dx_ += m11_ * a + m21_ * b;
      dy_ += m12_ * a + m22_ * b;
      break;
  }
  raiseHint(TxTranslate);
  return *this;
}

// Scales before the existing mapping by multiplying the first row by sx and the second by sy;
// rotation with m12 1 and m21 -1, scaled by 2, 3, gets m12 2 and m21 -3.
QeTransform& QeTransform::scale(double sx, double sy) {
  if (sx == 1 && sy == 1) return *this;
  switch (type()) {
    case TxNone:
    case TxTranslate:
      // For none or translation the diagonal is taken as 1, so it is overwritten rather than
      // multiplied.
      m11_ = sx;
      m22_ = sy;
      break;
    case TxProject:
      m13_ *= sx;
      m23_ *= sy;
      // fall through
    case TxRotate:
    case TxShear:
      m12_ *= sx;
      m21_ *= sy;
      // fall through
    case TxScale:
      m11_ *= sx;
      m22_ *= sy;
      break;
  }
  raiseHint(TxScale);
  return *this;
}

void QeTransform::setTranslation(double dx, double dy) {
  if (dx_ != dx || dy_ != dy) {
    dx_ = dx;
    dy_ = dy;
  }
  raiseHint(TxTranslate);
}

// Composes so that this mapping applies first and o second: translation (5, 0) times scale 2 gives
// dx 5 * 2 = 10, so the origin lands at (10, 0).
QeTransform QeTransform::operator*(const QeTransform& o) const {
  const int ta = type();
  const int tb = o.type();
  if (ta == TxNone) return o;
  if (tb == TxNone) return *this;
  // Taking the larger kind relies on the kinds being ordered from none up to projection.
  const int t = std::max(ta, tb);
  QeTransform r;
  switch (t) {
    case TxTranslate:
      r.dx_ = dx_ + o.dx_;
      r.dy_ = dy_ + o.dy_;
      break;
    case TxScale:
      r.m11_ = m11_ * o.m11_;
      r.m22_ = m22_ * o.m22_;
      r.dx_ = dx_ * o.m11_ + o.dx_;
      r.dy_ = dy_ * o.m22_ + o.dy_;
      break;
    case TxRotate:
    case TxShear:
      r.m11_ = m11_ * o.m11_ + m12_ * o.m21_;
      r.m12_ = m11_ * o.m12_ + m12_ * o.m22_;
      r.m21_ = m21_ * o.m11_ + m22_ * o.m21_;
      r.m22_ = m21_ * o.m12_ + m22_ * o.m22_;
      r.dx_ = dx_ * o.m11_ + dy_ * o.m21_ + o.dx_;
      r.dy_ = dx_ * o.m12_ + dy_ * o.m22_ + o.dy_;
      break;
    default:  // projection: the full 3 x 3 product
      r.m11_ = m11_ * o.m11_ + m12_ * o.m21_ + m13_ * o.dx_;
      r.m12_ = m11_ * o.m12_ + m12_ * o.m22_ + m13_ * o.dy_;
      r.m13_ = m11_ * o.m13_ + m12_ * o.m23_ + m13_ * o.m33_;
      r.m21_ = m21_ * o.m11_ + m22_ * o.m21_ + m23_ * o.dx_;
      r.m22_ = m21_ * o.m12_ + m22_ * o.m22_ + m23_ * o.dy_;
      r.m23_ = m21_ * o.m13_ + m22_ * o.m23_ + m23_ * o.m33_;
      r.dx_ = dx_ * o.m11_ + dy_ * o.m21_ + m33_ * o.dx_;
      r.dy_ = dx_ * o.m12_ + dy_ * o.m22_ + m33_ * o.dy_;
      r.m33_ = dx_ * o.m13_ + dy_ * o.m23_ + m33_ * o.m33_;
      break;
  }
  // With hint_ equal to type_, the next type() re-examines the entries, so a product that cancels,
  // such as scale 2 times scale 0.5, drops back to a simpler kind.
  r.type_ = t;
  r.hint_ = t;
  return r;
}

QeTransform& QeTransform::operator*=(const QeTransform& o) { return *this = *this * o; }

QeTransform& QeTransform::operator*=(double f) {
  m11_ *= f; m12_ *= f; m21_ *= f; m22_ *= f; dx_ *= f; dy_ *= f;
  m13_ *= f; m23_ *= f; m33_ *= f;
  raiseHint(TxScale);
  return *this;
}

QeTransform QeTransform::operator*(double f) const {
  QeTransform r = *this;
  r *= f;
  return r;
}

QeTransform& QeTransform::operator/=(double f) {
  // Division by exact zero leaves the transform unchanged.
  if (f == 0) return *this;
  return *this *= 1.0 / f;
}

// Each kind has its own closed form, and r starts as identity. For scale 2 with dx 4, the inverse
// has m11 0.5 and dx -2, which takes 6 back to 1.
QeTransform QeTransform::inverse(bool* invertible) const {
  QeTransform r;
  bool ok = true;
  switch (type()) {
    case TxNone:
      break;
    case TxTranslate:
      r.dx_ = -dx_;
      r.dy_ = -dy_;
      break;
    case TxScale:
      ok = !fuzzyZero(m11_) && !fuzzyZero(m22_);
      if (ok) {
        r.m11_ = 1.0 / m11_;
        r.m22_ = 1.0 / m22_;
        r.dx_ = -dx_ / m11_;
        r.dy_ = -dy_ / m22_;
      }
      break;
    case TxRotate:
    case TxShear: {
      const double d = m11_ * m22_ - m12_ * m21_;
      ok = d != 0;
      if (ok) {
        r.m11_ = m22_ / d;
        r.m12_ = -m12_ / d;
        r.m21_ = -m21_ / d;
        r.m22_ = m11_ / d;
        r.dx_ = (m21_ * dy_ - m22_ * dx_) / d;
        r.dy_ = (m12_ * dx_ - m11_ * dy_) / d;
      }
      break;
    }
    default: {
      // Adjugate of [[m11 m12 m13] [m21 m22 m23] [dx dy m33]] over the determinant.
      const double det = m11_ * (m33_ * m22_ - dy_ * m23_) - m21_ * (m33_ * m12_ - dy_ * m13_) +
                         dx_ * (m23_ * m12_ - m22_ * m13_);
      ok = !fuzzyZero(det);
      if (ok) {
        r.m11_ = (m22_ * m33_ - m23_ * dy_) / det;
        r.m12_ = (m13_ * dy_ - m12_ * m33_) / det;
        r.m13_ = (m12_ * m23_ - m13_ * m22_) / det;
        r.m21_ = (m23_ * dx_ - m21_ * m33_) / det;
        r.m22_ = (m11_ * m33_ - m13_ * dx_) / det;
        r.m23_ = (m13_ * m21_ - m11_ * m23_) / det;
        r.dx_ = (m21_ * dy_ - m22_ * dx_) / det;
        r.dy_ = (m12_ * dx_ - m11_ * dy_) / det;
        r.m33_ = (m11_ * m22_ - m12_ * m21_) / det;
      }
      break;
    }
  }
  if (invertible) *invertible = ok;
  // A singular matrix yields identity, with *invertible, when given, set to false.
  if (!ok) return QeTransform();
  r.type_ = type_;
  r.hint_ = hint_;
  return r;
}

QePointF QeTransform::map(const QePointF& p) const {
  const double x = p.x, y = p.y;
  switch (type()) {
    case TxNone:
      return p;
    case TxTranslate:
      return QePointF(x + dx_, y + dy_);
    case TxScale:
      return QePointF(m11_ * x + dx_, m22_ * y + dy_);
    case TxRotate:
    case TxShear:
      return QePointF(m11_ * x + m21_ * y + dx_, m12_ * x + m22_ * y + dy_);
    default: {
      double w = m13_ * x + m23_ * y + m33_;
      if (w == 0) w = 1;  // a point on the horizon has no image; keep it finite
      return QePointF((m11_ * x + m21_ * y + dx_) / w, (m12_ * x + m22_ * y + dy_) / w);
    }
  }
}

QePoint QeTransform::map(const QePoint& p) const {
  const QePointF f = map(QePointF(p.x, p.y));
  return QePoint(roundHalfUp(f.x), roundHalfUp(f.y));
}

QeRectF QeTransform::mapRect(const QeRectF& r) const {
  switch (type()) {
    case TxNone:
      return r;
    case TxTranslate:
      return QeRectF(r.x + dx_, r.y + dy_, r.width, r.height);
    // A negative scale flips the rectangle: m11 -1 on x 10, width 5 gives x -10 and width -5,
    // corrected to x -15 and width 5.
    case TxScale: {
      double x = m11_ * r.x + dx_, y = m22_ * r.y + dy_;
      double w = m11_ * r.width, h = m22_ * r.height;
      if (w < 0) { w = -w; x -= w; }
      if (h < 0) { h = -h; y -= h; }
      return QeRectF(x, y, w, h);
    }
    default:
      break;
  }
  // w is linear in x and y, so its smallest value over the corners is found axis by axis; a corner
  // at or behind the horizon gives an empty rectangle.
  if (type() == TxProject) {
    const double near = std::min(r.x * m13_, (r.x + r.width) * m13_) +
                        std::min(r.y * m23_, (r.y + r.height) * m23_) + m33_;
    if (near < 1e-6) return QeRectF();  // behind the viewer
  }
  // Rotation, shear and the remaining projections take the bounding box of the four mapped
  // corners.
  const QePointF c[4] = {map(QePointF(r.x, r.y)), map(QePointF(r.x + r.width, r.y)),
                         map(QePointF(r.x, r.y + r.height)),
                         map(QePointF(r.x + r.width, r.y + r.height))};
  double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const QePointF& p : c) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return QeRectF(x0, y0, x1 - x0, y1 - y0);
}

QeRect QeTransform::mapRect(const QeRect& r) const {
  const QeRectF f = mapRect(QeRectF(r.left, r.top, r.width(), r.height()));
  return QeRect::fromSize(roundHalfUp(f.x), roundHalfUp(f.y), roundHalfUp(f.width),
                          roundHalfUp(f.height));
}

// A cached type_ stands when there is no hint, or when the hint is less general than type_.
// Otherwise the entries are tested from the hint downward, and each failing test falls through to
// the next simpler kind.
int QeTransform::type() const {
  if (hint_ == TxNone || hint_ < type_) return type_;
  int t = TxNone;
  switch (hint_) {
    case TxProject:
      if (!fuzzyZero(m13_) || !fuzzyZero(m23_) || !fuzzyZero(m33_ - 1)) {
        t = TxProject;
        break;
      }
      // fall through
    case TxRotate:
    case TxShear:
      if (!fuzzyZero(m12_) || !fuzzyZero(m21_)) {
        // Orthogonal columns mean rotation, so 90 degrees gives 0, while a shear with m21 0.5 and
        // a unit diagonal gives 0.5 and stays TxShear.
        t = fuzzyZero(m22_ * m21_ + m12_ * m11_) ? TxRotate : TxShear;
        break;
      }
      // fall through
    case TxScale:
      if (!fuzzyZero(m11_ - 1) || !fuzzyZero(m22_ - 1)) {
        t = TxScale;
        break;
      }
      // fall through
    case TxTranslate:
      if (!fuzzyZero(dx_) || !fuzzyZero(dy_)) {
        t = TxTranslate;
        break;
      }
      // fall through
    default:
      t = TxNone;
      break;
  }
  // type() is const yet updates the cache, clearing the hint so later calls return type_ directly.
  type_ = t;
  hint_ = TxNone;
  return t;
}

bool QeTransform::operator==(const QeTransform& o) const {
  return m11_ == o.m11_ && m12_ == o.m12_ && m21_ == o.m21_ && m22_ == o.m22_ && dx_ == o.dx_ &&
         dy_ == o.dy_ && m13_ == o.m13_ && m23_ == o.m23_ && m33_ == o.m33_;
}
