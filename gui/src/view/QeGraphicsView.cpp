/*
 * Connects a scene to a native window and keeps the transforms between window, view and scene
 * coordinates. The scene and viewport areas determine a scaling view-to-scene transform. The scene
 * area's origin determines the view-to-window offset. Identity flags let mapping calls skip the
 * matrix work. repaintSceneRects turns scene rectangles into a pending window dirty rectangle and
 * invalidates the window. The next drawViewPort may widen its exposed area to that rectangle, then
 * clears it. show creates and owns a window if none was set, and seeds any empty area from the
 * client size.
 */
#include "qegui/QeGraphicsView.h"

#include <cmath>

#include "qegui/QeDebug.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QePainter.h"
#include "qegui/QeWindow.h"

QE_REGISTER_CLASS_IMPL(QeGraphicsView, QeRttiObject, 'QGVW', &QeGraphicsView::create)

namespace {

bool differs(const QeRectF& a, const QeRectF& b) { return !(a == b); }
// Written with negated comparisons, so a NaN width or height also counts as empty.
bool emptyArea(const QeRectF& r) { return !(r.width > kQeFuzz) || !(r.height > kQeFuzz); }

// Each field is rounded separately, so the rounded right edge can differ from rounding x + width.
QeRect toIntRect(const QeRectF& r) {
  return QeRect::fromSize(qeRound(r.x), qeRound(r.y), qeRound(r.width), qeRound(r.height));
}

// Formats as "left,top,right,bottom" for debug output.
QeString rectText(const QeRect& r) {
  QeString s;
  s += QeString::number(r.left);
  s += L",";
  s += QeString::number(r.top);
  s += L",";
  s += QeString::number(r.right);
  s += L",";
  s += QeString::number(r.bottom);
  return s;
}

}  // namespace

QeGraphicsView::QeGraphicsView(QeGraphicsScene* scene, QeObject* parent, QeWindow* window)
    : QeObject(parent) {
  setScene(scene);
  setWindow(window);
}

// The handler is deleted first; detaching from scene and window then unregisters this view and
// deletes a window only if this view created it in show.
QeGraphicsView::~QeGraphicsView() {
  delete handler_;
  handler_ = nullptr;
  setScene(nullptr);
  setWindow(nullptr);
}

QeItemScene* QeGraphicsView::scene() const { return scene_; }

void QeGraphicsView::setScene(QeGraphicsScene* scene) {
  // Setting the same scene again is a no-op, so the view is never added to one scene twice.
  if (scene == scene_) return;
  if (scene_) scene_->removeView(this);
  scene_ = scene;
  if (scene_) scene_->addView(this);
}

void QeGraphicsView::setWindow(QeWindow* window) {
  if (window == window_) return;
  QeWindow* old = window_;
  const bool owned = (flags_ & kOwnsWindow) != 0;
  // The field and the ownership bit are cleared before the old window is detached or deleted, so
  // any call back into this view during that sees no window.
  window_ = nullptr;
  flags_ &= ~kOwnsWindow;
  if (old) {
    old->setView(nullptr);
    if (owned) delete old;
  }
  // A window passed in here is never marked owned; only show sets kOwnsWindow.
  window_ = window;
  if (window_) window_->setView(this);
}

void QeGraphicsView::setEventHandler(QeViewEventHandler* handler) {
  if (handler == handler_) return;
  delete handler_;
  handler_ = handler;
}

void QeGraphicsView::show(int showCommand, const QeRect& geometry) {
  if (!window_) {
    QeWindow* w = new QeWindow();
    setWindow(w);
    // Set after setWindow because setWindow clears the ownership bit.
    flags_ |= kOwnsWindow;
  }
  window_->show(showCommand, geometry);
  const QeRectF client(0, 0, window_->clientWidth(), window_->clientHeight());
  // Only empty areas are seeded, so areas set before show are kept.
  if (emptyArea(sceneArea_)) setSceneArea(client);
  if (emptyArea(viewportArea_)) setViewportArea(client);
}

// An unchanged rectangle skips the recompute.
void QeGraphicsView::setSceneArea(const QeRectF& rect) {
  if (!differs(rect, sceneArea_)) return;
  sceneArea_ = rect;
  recomputeTransforms();
}

void QeGraphicsView::setViewportArea(const QeRectF& rect) {
  if (!differs(rect, viewportArea_)) return;
  viewportArea_ = rect;
  recomputeTransforms();
}

void QeGraphicsView::recomputeTransforms() {
  // With either area empty the previous transforms and identity flags stay in force.
  if (emptyArea(sceneArea_) || emptyArea(viewportArea_)) return;
  double sx = sceneArea_.width / viewportArea_.width;
  double sy = sceneArea_.height / viewportArea_.height;
  // In aspect mode 1 both axes take the smaller factor. Example: scene 800x300 over viewport
  // 400x300 gives sx 2 and sy 1, so both become 1.
  if (aspectMode_ == 1) sx = sy = std::min(sx, sy);
  // View to scene: leave the viewport's origin, then scale; view to window: the scene's origin.
  sceneTransform_ = QeTransform::makeTranslation(-viewportArea_.x, -viewportArea_.y) *
                    QeTransform(sx, 0, 0, sy, 0, 0);
  windowTransform_ = QeTransform::makeTranslation(sceneArea_.x, sceneArea_.y);
  // Each identity bit is set only when its transform is exactly the identity.
  flags_ &= ~(kSceneIdentity | kWindowIdentity);
  if (sceneTransform_.isIdentity()) flags_ |= kSceneIdentity;
  if (windowTransform_.isIdentity()) flags_ |= kWindowIdentity;
}

// The inverse is computed on every non-identity call.
QePoint QeGraphicsView::mapFromWindow(const QePoint& p) const {
  return (flags_ & kWindowIdentity) ? p : windowTransform_.inverse().map(p);
}
QeRect QeGraphicsView::mapFromWindow(const QeRect& r) const {
  return (flags_ & kWindowIdentity) ? r : windowTransform_.inverse().mapRect(r);
}
QePoint QeGraphicsView::mapToWindow(const QePoint& p) const {
  return (flags_ & kWindowIdentity) ? p : windowTransform_.map(p);
}
QeRect QeGraphicsView::mapToWindow(const QeRect& r) const {
  return (flags_ & kWindowIdentity) ? r : windowTransform_.mapRect(r);
}
QePoint QeGraphicsView::mapToScene(const QePoint& p) const {
  return (flags_ & kSceneIdentity) ? p : sceneTransform_.map(p);
}
QePointF QeGraphicsView::mapToScene(const QePointF& p) const {
  return (flags_ & kSceneIdentity) ? p : sceneTransform_.map(p);
}
QeRectF QeGraphicsView::mapToScene(const QeRectF& r) const {
  return (flags_ & kSceneIdentity) ? r : sceneTransform_.mapRect(r);
}
QePointF QeGraphicsView::mapFromScene(const QePointF& p) const {
  return (flags_ & kSceneIdentity) ? p : sceneTransform_.inverse().map(p);
}
QeRectF QeGraphicsView::mapFromScene(const QeRectF& r) const {
  return (flags_ & kSceneIdentity) ? r : sceneTransform_.inverse().mapRect(r);
}

QePoint QeGraphicsView::mapToGlobal(const QePoint& p) const {
  QePoint w = mapToWindow(p);
  HWND hwnd = window_ ? window_->winId() : nullptr;
  // Without a native window the point is returned as given, not window-mapped.
  if (!hwnd) return p;
  POINT pt = {w.x, w.y};
  ClientToScreen(hwnd, &pt);
  return QePoint(pt.x, pt.y);
}

QePoint QeGraphicsView::mapFromGlobal(const QePoint& p) const {
  HWND hwnd = window_ ? window_->winId() : nullptr;
  if (!hwnd) return p;
  POINT pt = {p.x, p.y};
  ScreenToClient(hwnd, &pt);
  return mapFromWindow(QePoint(pt.x, pt.y));
}

// A null event counts as not accepted; otherwise the result is the event's accepted state after
// the dispatcher's send.
bool QeGraphicsView::sendEvent(QeSceneEvent* event) {
  if (!event) return false;
  QeEventDispatcher::instance().send(this, event);
  return event->isAccepted();
}

bool QeGraphicsView::sendEvent(QeGraphicsItem* target, QeSceneEvent* event) {
  if (!event) return false;
  event->setTargetItem(target);
  return sendEvent(event);
}

void QeGraphicsView::drawViewPort(QePainter* painter, const QeRectF& exposed) {
  if (!scene_ || !painter) return;
  const QeRectF whole = scene_->sceneRect();
  QeRectF r = emptyArea(exposed) ? whole : exposed;
  // A pending dirty rectangle that strictly contains the exposed area replaces it, so one paint
  // covers every rectangle gathered by repaintSceneRects.
  if (!dirty_.isEmpty() && r != whole) {
    const QeRect ir = toIntRect(r);
    if (ir != dirty_ && dirty_.contains(ir)) {
      QeDebug() << "QeGraphicsView::drawViewPort hi jack upateRect: ";
      QeDebug() << rectText(ir) + L" to " + rectText(dirty_);
      r = QeRectF(dirty_.left, dirty_.top, dirty_.width(), dirty_.height());
    }
  }
  // The dirty rectangle is consumed by every paint, whether or not it was used.
  dirty_ = QeRect();
  const bool partial = r != whole;
  // The clip is set only for a partial paint, and save and restore stay paired around the drawing.
  if (partial) {
    painter->save();
    painter->setClipRect(toIntRect(r), QePaintEngine::ReplaceClip);
  }
  QeTransform viewTransform;
  const bool identity = (flags_ & kSceneIdentity) && (flags_ & kWindowIdentity);
  // Scene to window: undo the view-to-scene transform, then add the window offset.
  if (!identity) viewTransform = sceneTransform_.inverse() * windowTransform_;
  const QeRect windowRect = toIntRect(r);
  const QeRect viewRect = mapFromWindow(windowRect);
  // The exposed window rectangle goes to view, then scene coordinates, to tell the scene which
  // items to draw; a null transform means draw unmapped.
  scene_->drawItems(painter, identity ? nullptr : &viewTransform,
                    mapToScene(QeRectF(viewRect.left, viewRect.top, viewRect.width(),
                                       viewRect.height())));
  if (partial) painter->restore();
}

void QeGraphicsView::repaintSceneRects(const QeVector<QeRectF>& rects) {
  if (!scene_) return;
  const QeRect whole = toIntRect(scene_->sceneRect());
  // The list is rebuilt per call, while dirty_ keeps growing until drawViewPort clears it.
  dirtyList_.clear();
  for (const QeRectF& r : rects) {
    const QeRect w = mapToWindow(toIntRect(mapFromScene(r)));
    // Rectangles that fall wholly outside the scene rectangle are dropped.
    if (!w.intersected(whole).isNull()) dirtyList_.append(w);
  }
  for (const QeRect& r : dirtyList_) dirty_ = dirty_.united(r);
  // The window is invalidated only when at least one rectangle was kept, with the whole
  // accumulated rectangle.
  if (window_ && !dirtyList_.isEmpty())
    window_->invalidate(dirty_.left, dirty_.top, dirty_.right, dirty_.bottom);
}
