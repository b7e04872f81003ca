/*
 * The base paint engine around one GDI+ graphics object: a save/restore stack, transforms,
 * clipping and clearing. Each operation does nothing without a graphics object. Each GDI+ status
 * goes through record, which keeps the last failure in status_. resize, begin and end do nothing
 * here.
 */
#include "qegui/QePaintEngine.h"

#include "QeGdiplusPrivate.h"
#include "qegui/QeRegion.h"
#include "qegui/QeTransform.h"

namespace {
Gdiplus::CombineMode combineModeOf(int operation) {
  switch (operation) {
    case QePaintEngine::IntersectClip: return Gdiplus::CombineModeIntersect;
    case QePaintEngine::UniteClip: return Gdiplus::CombineModeUnion;
    // Any other operation replaces the clip.
    default: return Gdiplus::CombineModeReplace;
  }
}
}  // namespace

QePaintEngine::~QePaintEngine() { deleteGraphics(); }

void QePaintEngine::resize(const QeSize&) {}
void QePaintEngine::begin() {}
void QePaintEngine::end() {}

int QePaintEngine::record(int status) {
  // A success never clears a failure recorded earlier.
  if (status != 0) status_ = status;
  return status;
}

void QePaintEngine::deleteGraphics() {
  if (graphics_) gp::GdipDeleteGraphics(graphics_);
  graphics_ = nullptr;
  // Saved states belong to the deleted graphics object, so they are dropped with it.
  states_.clear();
}

void QePaintEngine::clearRect(const QeRect& rect, bool active) {
  if (!active || !graphics_) return;
  if (rect.isEmpty()) {
    // An empty rect clears the whole surface.
    record(gp::GdipGraphicsClear(graphics_, 0));
    return;
  }
  // Source-copy so that transparent black replaces the pixels instead of blending over them.
  Gdiplus::CompositingMode previous = Gdiplus::CompositingModeSourceOver;
  // Source-over is kept as the mode to restore if reading the mode fails.
  record(gp::GdipGetCompositingMode(graphics_, &previous));
  record(gp::GdipSetCompositingMode(graphics_, Gdiplus::CompositingModeSourceCopy));
  Gdiplus::GpSolidFill* brush = nullptr;
  if (record(gp::GdipCreateSolidFill(0, &brush)) == 0 && brush) {
    record(gp::GdipFillRectangleI(graphics_, brush, rect.left, rect.top, rect.width(),
                                  rect.height()));
    gp::GdipDeleteBrush(brush);
  }
  record(gp::GdipSetCompositingMode(graphics_, previous));
}

void QePaintEngine::save() {
  if (!graphics_) return;
  Gdiplus::GraphicsState state = 0;
  // Only successful saves are pushed, so each restore matches one.
  if (record(gp::GdipSaveGraphics(graphics_, &state)) == 0) states_.append(state);
}

void QePaintEngine::restore() {
  if (!graphics_ || states_.isEmpty()) return;
  const unsigned state = states_.last();
  states_.removeLast();
  record(gp::GdipRestoreGraphics(graphics_, state));
}

void QePaintEngine::setTransform(const QeTransform& t) {
  if (!graphics_) return;
  // Example: a translation by (10, 0) resets the transform and then translates by 10 along x; an
  // identity only resets.
  if (t.type() <= QeTransform::TxTranslate) {
    // Items are placed by translations: no matrix object for those.
    record(gp::GdipResetWorldTransform(graphics_));
    if (t.dx() != 0 || t.dy() != 0)
      record(gp::GdipTranslateWorldTransform(graphics_, static_cast<Gdiplus::REAL>(t.dx()),
                                             static_cast<Gdiplus::REAL>(t.dy()),
                                             Gdiplus::MatrixOrderPrepend));
    return;
  }
  Gdiplus::GpMatrix* m = nullptr;
  if (record(gp::GdipCreateMatrix2(static_cast<Gdiplus::REAL>(t.m11()),
                                   static_cast<Gdiplus::REAL>(t.m12()),
                                   static_cast<Gdiplus::REAL>(t.m21()),
                                   static_cast<Gdiplus::REAL>(t.m22()),
                                   static_cast<Gdiplus::REAL>(t.dx()),
                                   static_cast<Gdiplus::REAL>(t.dy()), &m)) != 0 || !m)
    return;
  record(gp::GdipSetWorldTransform(graphics_, m));
  gp::GdipDeleteMatrix(m);
}

void QePaintEngine::setClipRect(const QeRect& rect, int operation) {
  if (!graphics_) return;
  record(gp::GdipSetClipRectI(graphics_, rect.left, rect.top, rect.width(), rect.height(),
                              combineModeOf(operation)));
}

void QePaintEngine::setClipRegion(const QeRegion& region, int operation) {
  // A region without a handle leaves the clip unchanged.
  if (!graphics_ || !region.handle()) return;
  record(gp::GdipSetClipRegion(graphics_, region.handle(), combineModeOf(operation)));
}
