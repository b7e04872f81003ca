// The scene's item index: every item of the scene, queried by point (event routing) and for the
// top-level candidates of a draw pass. The linear index keeps the items in insertion order and
// answers every query by walking the top-level items in stacking order.
#pragma once

#include "qegui/QeGeometry.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeTransform.h"
#include "qegui/QeVariant.h"
#include "qegui/QeVector.h"

class QeGraphicsItem;
class QeGraphicsScene;

class QeGraphicsSceneIndex : public QeRttiObject {
  QE_OBJECT(QeGraphicsSceneIndex)

 public:
  // Orders: ascending is bottom-most first, descending topmost first.
  enum Order { Ascending = 0, Descending = 1 };
  // Selection modes: 0 and 2 contain, 1 and 3 intersect.
  enum Mode { ContainsShape = 0, IntersectsShape = 1, ContainsBounds = 2, IntersectsBounds = 3 };

  // What a query keeps: one verdict per item.
  class Intersector {
   public:
    virtual ~Intersector() = default;
    virtual bool intersects(QeGraphicsItem* item, int mode, const QeTransform& transform) const = 0;
  };

  explicit QeGraphicsSceneIndex(QeGraphicsScene* scene = nullptr);
  ~QeGraphicsSceneIndex() override;
  QeGraphicsScene* scene() const { return scene_; }

  virtual QeVector<QeGraphicsItem*> itemsInRect(const QeRectF& rect, int mode, int order,
                                                const QeTransform& transform);
  virtual QeVector<QeGraphicsItem*> itemsAtPoint(const QePointF& point, int mode, int order,
                                                 const QeTransform& transform);
  virtual QeVector<QeGraphicsItem*> allItems(int order) = 0;
  virtual QeVector<QeGraphicsItem*> candidatesInRect(const QeRectF& rect, int order) = 0;
  virtual QeVector<QeGraphicsItem*> candidatesAtPoint(const QePointF& point, int order);
  virtual QeVector<QeGraphicsItem*> topLevelCandidates(const QeRectF& rect, int order);
  virtual void clear();
  virtual void addItem(QeGraphicsItem* item) = 0;
  virtual void removeItem(QeGraphicsItem* item) = 0;
  virtual void deleteItem(QeGraphicsItem* item);
  virtual void boundsWillChange(QeGraphicsItem*) {}
  virtual void itemChanged(QeGraphicsItem*, int, const QeVariant&) {}

 protected:
  // Visible items the intersector keeps, children before their parent, topmost first (reversed
  // for the ascending order); a clip-children item that is not kept hides its children.
  QeVector<QeGraphicsItem*> collect(const Intersector& keep, int mode, int order,
                                    const QeTransform& transform);

 private:
  QeGraphicsScene* scene_;
  Intersector* pointIntersector_;
  Intersector* rectIntersector_;
};

class QeGraphicsSceneLinearIndex : public QeGraphicsSceneIndex {
  QE_OBJECT(QeGraphicsSceneLinearIndex)

 public:
  explicit QeGraphicsSceneLinearIndex(QeGraphicsScene* scene = nullptr)
      : QeGraphicsSceneIndex(scene) {}
  QeVector<QeGraphicsItem*> allItems(int order) override;
  QeVector<QeGraphicsItem*> candidatesInRect(const QeRectF& rect, int order) override;
  void addItem(QeGraphicsItem* item) override;
  void removeItem(QeGraphicsItem* item) override;
  int count() const { return items_.size(); }

 private:
  QeVector<QeGraphicsItem*> items_;
};
