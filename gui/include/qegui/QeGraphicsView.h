// Shows one scene in one native window: receives the window's events through its event handler
// and the dispatcher, draws the scene into the window's back buffer when the window paints, and
// turns the scene's update region into window invalidations (one dirty rectangle per view between
// paints). Scene, view and window client coordinates coincide in practice; the transforms are
// kept general. GUI thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "qegui/QeEvent.h"
#include "qegui/QeEventDispatcher.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeObject.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeTransform.h"
#include "qegui/QeVector.h"

class QeGraphicsScene;
class QeWindow;
class QePainter;
class QeViewEventHandler;

class QeGraphicsView : public QeObject,
                       public QeRttiObject,
                       public QeViewLink,
                       public QeDispatchView {
  QE_OBJECT(QeGraphicsView)

 public:
  enum Flag : uint32_t { kSceneIdentity = 0x1, kWindowIdentity = 0x2, kOwnsWindow = 0x4 };

  explicit QeGraphicsView(QeGraphicsScene* scene = nullptr, QeObject* parent = nullptr,
                          QeWindow* window = nullptr);
  ~QeGraphicsView() override;
  static QeRttiObject* create() { return new QeGraphicsView(); }

  // QeViewLink and QeDispatchView.
  QeItemScene* scene() const override;
  QePoint mapToScene(const QePoint& viewPos) const override;
  QeRttiObject* viewObject() override { return this; }
  QeViewLink* link() override { return this; }
  QeViewEventHandler* eventHandler() const override { return handler_; }

  QeGraphicsScene* graphicsScene() const { return scene_; }
  void setScene(QeGraphicsScene* scene);
  QeWindow* window() const { return window_; }
  // The previous window forgets the view and is deleted when the view owned it.
  void setWindow(QeWindow* window);
  // The view owns the handler; the previous one is deleted.
  void setEventHandler(QeViewEventHandler* handler);
  // Creates (and owns) the window on first use and shows it; empty areas become the client area.
  void show(int showCommand, const QeRect& geometry);

  void setSceneArea(const QeRectF& rect);
  void setViewportArea(const QeRectF& rect);
  QeRectF sceneArea() const { return sceneArea_; }
  QeRectF viewportArea() const { return viewportArea_; }
  uint32_t viewFlags() const { return flags_; }

  QePoint mapFromWindow(const QePoint& p) const;
  QeRect mapFromWindow(const QeRect& r) const;
  QePoint mapToWindow(const QePoint& p) const;
  QeRect mapToWindow(const QeRect& r) const;
  QePointF mapToScene(const QePointF& p) const;
  QeRectF mapToScene(const QeRectF& r) const;
  QePointF mapFromScene(const QePointF& p) const;
  QeRectF mapFromScene(const QeRectF& r) const;
  QePoint mapToGlobal(const QePoint& p) const;
  QePoint mapFromGlobal(const QePoint& p) const;

  // Through the dispatcher; returns the accepted bit.
  bool sendEvent(QeSceneEvent* event);
  bool sendEvent(QeGraphicsItem* target, QeSceneEvent* event);

  // Draws the scene for an exposed window rectangle (empty: the whole scene), widened to the
  // pending dirty rectangle when that holds it.
  void drawViewPort(QePainter* painter, const QeRectF& exposed);
  // Called by the scene's flush: the rectangles become one dirty rectangle and an invalidation.
  void repaintSceneRects(const QeVector<QeRectF>& rects);
  QeRect dirtyRect() const { return dirty_; }
  const QeVector<QeRect>& dirtyRects() const { return dirtyList_; }

 private:
  void recomputeTransforms();
  QeGraphicsScene* scene_ = nullptr;
  QeWindow* window_ = nullptr;
  QeViewEventHandler* handler_ = nullptr;
  uint32_t flags_ = kSceneIdentity | kWindowIdentity;
  QeRectF sceneArea_, viewportArea_;
  QeTransform sceneTransform_, windowTransform_;
  int aspectMode_ = 1;
  QeRect dirty_;
  QeVector<QeRect> dirtyList_;
};
