// What a graphics item needs from the scene it belongs to. The scene class implements it; items
// hold only this interface, so the item layer does not depend on the scene's index, painting or
// focus machinery.
#pragma once

#include "qegui/QeGeometry.h"
#include "qegui/QeVariant.h"

class QeGraphicsItem;
class QeEvent;
class QeSceneEventHandler;

class QeItemScene {
 public:
  virtual ~QeItemScene() = default;

  // Membership: addItem moves the item and its subtree into this scene; removeItem also detaches
  // it from its parent and forgets every reference to it.
  virtual void addItem(QeGraphicsItem* item) = 0;
  virtual void removeItem(QeGraphicsItem* item) = 0;
  virtual void addTopLevelItem(QeGraphicsItem* item) = 0;
  virtual void removeTopLevelItem(QeGraphicsItem* item) = 0;

  // Repaint and index bookkeeping.
  virtual void markItemDirty(QeGraphicsItem* item, const QeRectF& sceneRect) = 0;
  virtual void update(const QeRectF& sceneRect) = 0;
  virtual void itemChanged(QeGraphicsItem* item, int code, const QeVariant& newValue,
                           const QeVariant& oldValue) = 0;

  // Focus and mouse grab. roleItem slots: 0 hover, 1 focus, 4 all key input, 6 root widget.
  virtual void setFocusItem(QeGraphicsItem* item, int reason) = 0;
  virtual bool hasFocusBit() const = 0;
  virtual QeGraphicsItem* roleItem(int slot) const = 0;
  virtual QeGraphicsItem* mouseGrabber() const = 0;
  virtual void ungrabMouse(QeGraphicsItem* item) = 0;

  // Items under a scene point, topmost first (count = how many were written, at most max).
  virtual int itemsAt(const QePointF& scenePos, QeGraphicsItem** out, int max) const = 0;

  // Routed delivery: the scene handler first, then the event's own target search.
  // Returns whether the event came back accepted.
  virtual bool sendEvent(QeGraphicsItem* item, QeEvent* event) = 0;
  virtual QeSceneEventHandler* eventHandler() const = 0;
};
