// Plain geometry values. QeRect is inclusive (width = right - left + 1, null = (0,0,-1,-1));
// QeRectF is x, y, width, height. Coordinates within 1e-12 count as equal.
#pragma once

constexpr double kQeFuzz = 1e-12;

// Nearest integer with halves rounded up (-2.5 gives -2).
int qeRound(double x);

struct QePoint {
  int x = 0, y = 0;
  QePoint() = default;
  QePoint(int x_, int y_) : x(x_), y(y_) {}
  QePoint operator+(const QePoint& o) const { return QePoint(x + o.x, y + o.y); }
  QePoint operator-(const QePoint& o) const { return QePoint(x - o.x, y - o.y); }
  bool operator==(const QePoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const QePoint& o) const { return !(*this == o); }
};

struct QePointF {
  double x = 0, y = 0;
  QePointF() = default;
  QePointF(double x_, double y_) : x(x_), y(y_) {}
  QePointF operator+(const QePointF& o) const { return QePointF(x + o.x, y + o.y); }
  QePointF operator-(const QePointF& o) const { return QePointF(x - o.x, y - o.y); }
  QePointF operator*(double f) const { return QePointF(x * f, y * f); }
  bool operator==(const QePointF& o) const;
  bool operator!=(const QePointF& o) const { return !(*this == o); }
};

struct QeSize {
  int width = 0, height = 0;
  QeSize() = default;
  QeSize(int w, int h) : width(w), height(h) {}
  // Each dimension is rounded on its own with qeRound, so QeSize(5, 3) * 0.5 gives (2.5 → 3, 1.5 →
  // 2) = QeSize(3, 2), not the truncated (2, 1).
  QeSize operator*(double f) const { return QeSize(qeRound(width * f), qeRound(height * f)); }
  bool operator==(const QeSize& o) const { return width == o.width && height == o.height; }
  bool operator!=(const QeSize& o) const { return !(*this == o); }
};

struct QeSizeF {
  double width = 0, height = 0;
  QeSizeF() = default;
  QeSizeF(double w, double h) : width(w), height(h) {}
  QeSizeF operator+(const QeSizeF& o) const { return QeSizeF(width + o.width, height + o.height); }
  QeSizeF operator*(double f) const { return QeSizeF(width * f, height * f); }
  bool operator==(const QeSizeF& o) const;
  bool operator!=(const QeSizeF& o) const { return !(*this == o); }
};

struct QeRect {
  // These defaults make a default-constructed QeRect the null rectangle, with width() and height()
  // both 0.
  int left = 0, top = 0, right = -1, bottom = -1;
  QeRect() = default;
  QeRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  // Converts a size to inclusive corners: fromSize(10, 20, 3, 2) gives (10, 20, 12, 21), and
  // width() = 12 - 10 + 1 = 3; a width of 0 leaves right = x - 1, an empty rectangle.
  static QeRect fromSize(int x, int y, int w, int h) { return QeRect(x, y, x + w - 1, y + h - 1); }

  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  // isNull holds only when width and height are both exactly 0, while isEmpty holds when either is
  // 0 or below; (5, 5, 4, 4) is both, but (0, 0, -5, -1) is empty and not null.
  bool isNull() const { return left == right + 1 && top == bottom + 1; }
  bool isEmpty() const { return right < left || bottom < top; }
  QeRect normalized() const;
  QeRect intersected(const QeRect& o) const;
  QeRect united(const QeRect& o) const;
  bool contains(const QePoint& p, bool proper = false) const;
  bool contains(const QeRect& r, bool proper = false) const;
  bool operator==(const QeRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const QeRect& o) const { return !(*this == o); }
};

struct QeRectF {
  double x = 0, y = 0, width = 0, height = 0;
  QeRectF() = default;
  QeRectF(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}

  bool isNull() const;
  // Unlike QeRect, right and bottom here lie one past the last covered coordinate: x = 2, width =
  // 3 gives right() = 5, while QeRect::fromSize(2, 0, 3, 1).right is 4.
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  QeRectF normalized() const;
  QeRectF intersected(const QeRectF& o) const;
  QeRectF united(const QeRectF& o) const;
  bool contains(const QePointF& p) const;
  bool contains(const QeRectF& r) const;
  QeRect toAlignedRect() const;
  bool operator==(const QeRectF& o) const;
  bool operator!=(const QeRectF& o) const { return !(*this == o); }
};
