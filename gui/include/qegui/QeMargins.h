// Four integer margins (nine-patch and content margins).
#pragma once

struct QeMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
  QeMargins() = default;
  // The sides are taken in left, top, right, bottom order, as in QeLabel's default of 2, 2, 2, 2.
  QeMargins(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  // Null only when all four sides are zero; negative margins also count as not null.
  bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool operator==(const QeMargins& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const QeMargins& o) const { return !(*this == o); }
};
