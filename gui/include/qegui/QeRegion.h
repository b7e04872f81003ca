// Clip region value: an owned GDI+ region with the status of its last GDI+ call. Copies clone
// the region.
#pragma once

#include "qegui/QeGdiplus.h"
#include "qegui/QeGeometry.h"

class QeRegion {
 public:
  QeRegion();  // no region
  // A rounded rectangle around the inclusive rectangle: GDI's round-rect region
  // (left, top, right + 2, bottom + 2) with the corner ellipse's width and height.
  QeRegion(const QeRect& rect, int cornerWidth, int cornerHeight);
  QeRegion(const QeRegion& other);
  QeRegion& operator=(const QeRegion& other);
  ~QeRegion();

  bool isNull() const { return region_ == nullptr; }
  bool contains(const QePoint& p) const;
  Gdiplus::GpRegion* handle() const { return region_; }
  int lastStatus() const { return status_; }

 private:
  Gdiplus::GpRegion* region_ = nullptr;
  int status_ = 0;
};
