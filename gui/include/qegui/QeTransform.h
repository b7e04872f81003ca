// 2D transform for items, views and the painter. Points are row vectors:
// x' = m11*x + m21*y + dx, y' = m12*x + m22*y + dy, and for projective transforms the result is
// divided by w = m13*x + m23*y + m33. The type (identity, translation, scale, rotation, shear,
// projection) is kept with a hint so that common cases map and multiply on short paths; the
// hint says the type must be classified again (lazily, in type()).
#pragma once

#include "qegui/QeGeometry.h"

class QeTransform {
 public:
  enum Type { TxNone = 0, TxTranslate = 1, TxScale = 2, TxRotate = 4, TxShear = 8, TxProject = 16 };

  QeTransform();  // identity
  QeTransform(double m11, double m12, double m21, double m22, double dx, double dy);
  QeTransform(double m11, double m12, double m13, double m21, double m22, double m23, double dx,
              double dy, double m33);

  void reset();
  QeTransform& translate(double a, double b);
  QeTransform& scale(double sx, double sy);
  void setTranslation(double dx, double dy);
  static QeTransform makeTranslation(double dx, double dy);

  // This transform followed by other.
  QeTransform operator*(const QeTransform& other) const;
  QeTransform& operator*=(const QeTransform& other);
  QeTransform operator*(double f) const;
  QeTransform& operator*=(double f);
  QeTransform& operator/=(double f);  // nothing for 0

  // A non-invertible transform gives the identity and *invertible = false.
  QeTransform inverse(bool* invertible = nullptr) const;

  QePointF map(const QePointF& p) const;
  QePoint map(const QePoint& p) const;  // coordinates to the nearest integer, halves upward
  QeRectF mapRect(const QeRectF& r) const;
  QeRect mapRect(const QeRect& r) const;

  int type() const;
  bool isIdentity() const { return type() == TxNone; }

  double m11() const { return m11_; }
  double m12() const { return m12_; }
  double m13() const { return m13_; }
  double m21() const { return m21_; }
  double m22() const { return m22_; }
  double m23() const { return m23_; }
  double dx() const { return dx_; }
  double dy() const { return dy_; }
  double m33() const { return m33_; }

  bool operator==(const QeTransform& o) const;
  bool operator!=(const QeTransform& o) const { return !(*this == o); }

 private:
  void raiseHint(int t) {
    if (hint_ < t) hint_ = t;
  }
  double m11_, m12_, m21_, m22_, dx_, dy_, m13_, m23_, m33_;
  mutable unsigned type_ : 5;
  mutable unsigned hint_ : 5;
};
