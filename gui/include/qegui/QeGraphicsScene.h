// The items of one window: an item index, the top-level items in stacking order, the items under
// a point (cached for one point until invalidated or an item is removed), the focus item, the
// mouse grab stack, a small table of items that play a role for the event handlers, repaint
// requests coalesced into an update region that the views get every 16 ms, and the draw pass.
// GUI thread only.
#pragma once

#include <cstdint>

#include "qegui/QeGeometry.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeItemScene.h"
#include "qegui/QeObject.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeTimer.h"
#include "qegui/QeTransform.h"
#include "qegui/QeVector.h"

class QeGraphicsSceneIndex;
class QeGraphicsScene;
class QeGraphicsView;
class QePainter;

// Observer of the scene's membership changes (the default view handler is one).
class QeSceneListener {
 public:
  enum Code {
    ItemAboutToBeAdded = 0,
    ItemAdded = 1,
    ItemAboutToBeRemoved = 2,
    ItemRemoved = 3,
    ItemBecameTopLevel = 4,
    ItemLeftTopLevel = 5,
    CodeCount = 13
  };
  typedef void (*Callback)(QeGraphicsItem* item, void* data);

  QeSceneListener();
  virtual ~QeSceneListener();
  virtual void attached(QeGraphicsScene* scene) = 0;
  virtual void detached(QeGraphicsScene* scene) = 0;
  virtual void notify(int code, QeGraphicsItem* item, void* data) = 0;

  void attachTo(QeGraphicsScene* scene);
  void detachFrom(QeGraphicsScene* scene);
  void detachAll();
  void setNotifyCallback(int code, Callback fn);
  // The table entry of the code, when set, then notify().
  void deliver(int code, QeGraphicsItem* item, void* data);
  const QeVector<QeGraphicsScene*>& scenes() const { return scenes_; }

 private:
  QeSceneListener(const QeSceneListener&) = delete;
  QeSceneListener& operator=(const QeSceneListener&) = delete;
  Callback callbacks_[CodeCount];
  QeVector<QeGraphicsScene*> scenes_;
};

class QeGraphicsScene : public QeObject,
                        public QeReceiverAnchor,
                        public QeRttiObject,
                        public QeItemScene {
  QE_OBJECT(QeGraphicsScene)

 public:
  enum Flag : uint32_t {
    kExplicitRect = 0x1,
    kTopLevelDirty = 0x2,
    kHasFocus = 0x8,
    kHitCacheValid = 0x10,
    kImplicitGrab = 0x20,
    kOwnsItems = 0x40,
    kFullUpdate = 0x80,
  };
  enum Role {
    HoverRole = 0,
    FocusRole = 1,
    LastFocusRole = 2,
    KeyTargetRole = 4,
    TabAnchorRole = 5,
    RootWidgetRole = 6,
    DragSourceRole = 7,
    PressedRole = 8,
    DraggedRole = 10,
    RoleCount = 15
  };
  enum FocusReason { MouseFocusReason = 0, TabFocusReason = 1, BacktabFocusReason = 2, OtherFocusReason = 7 };
  static constexpr int kUpdateIntervalMs = 16;

  explicit QeGraphicsScene(QeObject* parent = nullptr);
  ~QeGraphicsScene() override;
  static QeRttiObject* create() { return new QeGraphicsScene(); }

  // Membership (QeItemScene).
  void addItem(QeGraphicsItem* item) override;
  void removeItem(QeGraphicsItem* item) override;
  void addTopLevelItem(QeGraphicsItem* item) override;
  void removeTopLevelItem(QeGraphicsItem* item) override;
  // The top-level items, topmost first.
  QeVector<QeGraphicsItem*> topLevelItems();
  void ensureTopLevelOrder();
  QeGraphicsSceneIndex* index() const { return index_; }

  // Items under a point, topmost first; cached for the point until invalidateHitCache or a
  // removal, even when items move meanwhile.
  QeVector<QeGraphicsItem*> itemsAt(const QePointF& point);
  int itemsAt(const QePointF& point, QeGraphicsItem** out, int max) const override;
  void invalidateHitCache() { flags_ &= ~kHitCacheValid; }

  // Mouse grabs: the top of the stack receives the mouse.
  QeGraphicsItem* mouseGrabber() const override;
  void grabMouse(QeGraphicsItem* item, bool implicit);
  void ungrabMouse(QeGraphicsItem* item) override;
  void releaseImplicitGrab();
  const QeVector<QeGraphicsItem*>& grabStack() const { return grabStack_; }
  QeGraphicsItem* lastGrabber() const { return lastGrabber_; }

  // Focus.
  QeGraphicsItem* focusItem() const { return hasFocusBit() ? roles_[FocusRole] : nullptr; }
  void setFocusItem(QeGraphicsItem* item, int reason) override;
  bool hasFocusBit() const override { return (flags_ & kHasFocus) != 0; }
  virtual void activateFocus(int reason);
  virtual void clearFocus();
  virtual bool moveFocus(bool forward);

  // Role slots 0-14 (the caller keeps the index in range).
  QeGraphicsItem* roleItem(int role) const override { return roles_[role]; }
  void setRoleItem(int role, QeGraphicsItem* item) { roles_[role] = item; }

  // Delivery: the scene handler, then the event's target (retargeted to item when given).
  bool sendEvent(QeGraphicsItem* item, QeEvent* event) override;
  bool sendEvent(QeEvent* event);
  QeSceneEventHandler* eventHandler() const override { return handler_; }
  // The scene owns the handler; the previous one is deleted.
  void setEventHandler(QeSceneEventHandler* handler);

  // Repaint requests (scene coordinates) and their flush to the views.
  void update(const QeRectF& rect) override;
  void markItemDirty(QeGraphicsItem* item, const QeRectF& sceneRect) override;
  void itemChanged(QeGraphicsItem* item, int code, const QeVariant& newValue,
                   const QeVariant& oldValue) override;
  void flushUpdates();
  const QeVector<QeRectF>& updateRegion() const { return updateRegion_; }
  const QeVector<QeGraphicsItem*>& dirtyItems() const { return dirtyItems_; }
  const QeTimer& updateTimer() const { return updateTimer_; }

  QeRectF sceneRect();
  void setSceneRect(const QeRectF& rect);
  QeRectF itemsBounds();

  // Draws the items that meet the exposed rectangle (scene coordinates); viewTransform may be
  // null (scene and device coordinates coincide).
  void drawItems(QePainter* painter, const QeTransform* viewTransform, const QeRectF& exposed);
  QePainter* painterInUse() const { return painterInUse_; }

  const QeVector<QeGraphicsView*>& views() const { return views_; }
  void addView(QeGraphicsView* view);
  void removeView(QeGraphicsView* view);
  void addListener(QeSceneListener* listener);
  void removeListener(QeSceneListener* listener);

  uint32_t sceneFlags() const { return flags_; }
  // A scene that owns its items deletes the top-level items when it is destroyed.
  void setOwnsItems(bool on) { flags_ = on ? (flags_ | kOwnsItems) : (flags_ & ~kOwnsItems); }

  // Stacking: a below b.
  static bool siblingStacksBelow(QeGraphicsItem* a, QeGraphicsItem* b);
  static bool itemStacksBelow(QeGraphicsItem* a, QeGraphicsItem* b);
  static void sortByStacking(QeVector<QeGraphicsItem*>& items, int order);

 private:
  void notifyListeners(int code, QeGraphicsItem* item);
  void startUpdateTimer();
  void drawSubtree(QeGraphicsItem* item, QePainter* painter, const QeTransform* viewTransform,
                   const QeRectF& exposed, double opacity, bool enabled);
  void drawItem(QeGraphicsItem* item, QePainter* painter, const QeTransform& itemTransform,
                const QeTransform* viewTransform, const QeRectF& exposed, double opacity,
                bool enabled, bool drawsSelf);

  QeGraphicsSceneIndex* index_;
  QeVector<QeGraphicsItem*> topLevel_;
  int32_t nextTopLevelIndex_ = 0;
  QeVector<QeGraphicsView*> views_;
  QeSceneEventHandler* handler_ = nullptr;
  QeGraphicsItem* roles_[RoleCount] = {};
  QeRectF explicitRect_;
  uint32_t flags_ = kTopLevelDirty;
  QeTimer updateTimer_;
  QeVector<QeSceneListener*> listeners_;
  QePainter* painterInUse_ = nullptr;
  QePointF hitPoint_;
  QeVector<QeGraphicsItem*> hitItems_;
  QeVector<QeGraphicsItem*> grabStack_;
  QeGraphicsItem* lastGrabber_ = nullptr;
  QeVector<QeRectF> updateRegion_;
  QeVector<QeGraphicsItem*> dirtyItems_;
};
