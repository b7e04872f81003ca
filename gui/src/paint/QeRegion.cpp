/*
 * Wraps a GDI+ region that is built from a rounded rectangle, deep-copied by cloning and deleted
 * in the destructor. When building or cloning fails, region_ stays null, status_ keeps the failing
 * status, and contains answers false.
 */
#include "qegui/QeRegion.h"

#include "QeGdiplusPrivate.h"

QeRegion::QeRegion() = default;

QeRegion::QeRegion(const QeRect& rect, int cornerWidth, int cornerHeight) {
  HRGN rgn = CreateRoundRectRgn(rect.left, rect.top, rect.right + 2, rect.bottom + 2, cornerWidth,
                                cornerHeight);
  if (!rgn) {
    status_ = Gdiplus::Win32Error;
    return;
  }
  const GpStatus s = gp::GdipCreateRegionHrgn(rgn, &region_);
  if (s != Gdiplus::Ok) {
    status_ = s;
    region_ = nullptr;
  }
  // The GDI handle is released on both the success and the failure path once GDI+ has been asked
  // to build from it.
  DeleteObject(rgn);
}

QeRegion::QeRegion(const QeRegion& other) : status_(other.status_) {
  if (other.region_) {
    const GpStatus s = gp::GdipCloneRegion(other.region_, &region_);
    if (s != Gdiplus::Ok) {
      status_ = s;
      region_ = nullptr;
    }
  }
}

QeRegion& QeRegion::operator=(const QeRegion& other) {
  if (this == &other) return *this;
  // Copy and swap: the old region moves into copy and is deleted when copy leaves scope.
  QeRegion copy(other);
  std::swap(region_, copy.region_);
  std::swap(status_, copy.status_);
  return *this;
}

QeRegion::~QeRegion() {
  if (region_) gp::GdipDeleteRegion(region_);
}

bool QeRegion::contains(const QePoint& p) const {
  if (!region_) return false;
  BOOL inside = FALSE;
  gp::GdipIsVisibleRegionPointI(region_, p.x, p.y, nullptr, &inside);
  return inside != FALSE;
}
