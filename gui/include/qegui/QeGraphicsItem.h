// Node of the retained-mode scene: local rectangle, whole-number position in the parent, stacking
// value, owned children kept in stacking order, an event handler, change listeners, animations
// that target it and dynamic properties. Changes are told to its own hooks (itemChange,
// itemChanged, the latter forwarded to the scene), to attached QeItemChangeListeners and to the
// scene, which is asked to repaint areas and refresh its index. GUI thread only.
//
// The local transform is always the translation by pos(), so the item-to-scene transform is the
// sum of the positions up the parent chain; it is cached and invalidated as a translation.
#pragma once

#include <cstdint>

#include "qegui/QeGeometry.h"
#include "qegui/QeVector.h"
#include "qegui/QeMap.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeString.h"
#include "qegui/QeTransform.h"
#include "qegui/QeVariant.h"

class QeItemScene;
class QeEventHandler;
class QeEvent;
class QePainter;
class QeRegion;
class QeItemChangeListener;
class QeAnchors;
class QeGraphicsItem;

// What an animation offers the item it targets (implemented by the animation classes).
class QeItemAnimationLink {
 public:
  virtual ~QeItemAnimationLink() = default;
  virtual void attachTo(QeGraphicsItem* item) = 0;
  virtual void detachFrom(QeGraphicsItem* item) = 0;
  virtual void stopForItemDestroyed() = 0;
};

class QeGraphicsItem : public QeRttiObject {
  QE_OBJECT(QeGraphicsItem)

 public:
  // Public flag bits.
  enum Flag : uint32_t {
    kDraggable = 0x1,
    kFocusable = 0x4,
    kClipsSelf = 0x8,
    kClipsChildren = 0x10,
    kNoContents = 0x400,
    kHover = 0x10000,
    kStopsClickFocus = 0x20000,
    kTabLeaves = 0x80000,
    kBlocksMouse = 0x100000,
    kChildrenInside = 0x200000,
    kWidget = 0x400000,
  };
  // State bits.
  enum State : uint32_t {
    kAcceptsDrops = 0x2000,
    kIndexQueued = 0x4000,
    kOldAreaInvalidated = 0x8000,
    kRepaintQueued = 0x10000,
    kBeingDestroyed = 0x20000,
    kVisible = 0x40000,
    kEnabled = 0x80000,
    kChildrenRectDirty = 0x200000,
    kSceneTransformDirty = 0x400000,
    kNeedsSort = 0x1000000,
    kGeometryBatch = 0x2000000,
    kMouseButtonShift = 26,
    kMouseButtonMask = 0x7C000000,
  };
  // Change codes of itemChange / itemChanged.
  enum Change : int {
    kPositionChange = 0,
    kParentChange = 4,
    kChildAdded = 5,
    kChildRemoved = 6,
    kFlagsChange = 11,
    kZValueChange = 12,
    kGeometryChange = 14,
  };

  explicit QeGraphicsItem(QeGraphicsItem* parent = nullptr, QeItemScene* scene = nullptr);
  ~QeGraphicsItem() override;
  static QeRttiObject* create() { return new QeGraphicsItem(); }
  static QeGraphicsItem* itemById(int32_t id);

  // Virtual operations.
  virtual QeRectF rect() const { return rect_; }
  virtual QeRectF boundingRect() const;
  virtual void setBoundingRect(const QeRectF& r);
  virtual void paint(QePainter* painter, void* option);
  virtual QeString objectPath() const;
  virtual QeVariant itemChange(int code, const QeVariant& value);
  virtual void itemChanged(int code, const QeVariant& newValue, const QeVariant& oldValue);
  virtual QeGraphicsItem* focusNext() { return this; }
  virtual QeGraphicsItem* focusPrevious() { return this; }
  virtual QeString toolTip() const { return toolTip_; }
  virtual QeString accessibleName() const { return accessibleName_; }
  virtual QeString accessibleDescription() const { return accessibleDescription_; }
  virtual QeString whatsThis() const { return whatsThis_; }
  virtual void setProperty(const QeString& name, const QeVariant& value);
  virtual QeVariant property(const QeString& name) const;
  virtual bool hasProperty(const QeString& name) const;
  virtual void ensurePropertiesRegistered() const;

  // Identity.
  int32_t id() const { return id_; }
  const QeString& objectName() const { return objectName_; }
  void setObjectName(const QeString& name) { objectName_ = name; }
  uint32_t flags() const { return flags_; }
  uint32_t state() const { return state_; }
  // The scene reads and clears the index, old-area and repaint bits.
  void clearStateBits(uint32_t bits) { state_ &= ~bits; }

  // Geometry.
  void setRect(const QeRectF& r);
  QePointF pos() const { return pos_; }
  void setPos(const QePointF& p);
  void setX(double x);
  void setY(double y);
  void setGeometry(double x, double y, double width, double height);
  QeRectF geometry() const;
  QeSizeF size() const { return QeSizeF(rect_.width, rect_.height); }
  void setSize(double width, double height);
  void setWidth(double width);
  void setHeight(double height);
  QeRectF childrenBoundingRect();
  // Item-to-scene offset (the scene transform of a translation-only tree), cached.
  QePointF sceneOffset();
  // The local transform (the translation by pos) and the item-to-scene transform.
  QeTransform transform() const { return QeTransform::makeTranslation(pos_.x, pos_.y); }
  QeTransform sceneTransform() {
    QePointF o = sceneOffset();
    return QeTransform::makeTranslation(o.x, o.y);
  }
  QePointF mapToParent(const QePointF& p) const { return p + pos_; }
  QeRectF mapToParent(const QeRectF& r) const;
  QePointF mapToScene(const QePointF& p);
  QeRectF mapRectToScene(const QeRectF& r);
  QePoint mapFromScene(const QePoint& p);
  QeRectF sceneRect();
  QeRectF sceneBoundingRect();

  // Stacking, tree and state.
  void setZValue(double z);
  double zValue() const { return zValue_; }
  void setOpacity(double o);
  double opacity() const { return opacity_; }
  void setVisible(bool v);
  bool isVisible() const { return (state_ & kVisible) != 0; }
  void setEnabled(bool e);
  bool isEnabled() const { return (state_ & kEnabled) != 0; }
  void setFlag(uint32_t bits, bool on);
  bool testFlag(uint32_t bits) const { return (flags_ & bits) != 0; }
  void setAcceptedMouseButtons(uint32_t buttons, bool on);
  uint32_t acceptedMouseButtons() const { return (state_ & kMouseButtonMask) >> kMouseButtonShift; }
  void setAcceptsDrops(bool on);

  void setParentItem(QeGraphicsItem* parent);
  QeGraphicsItem* parentItem() const { return parent_; }
  const QeVector<QeGraphicsItem*>& children() const { return children_; }
  QeItemScene* scene() const { return scene_; }
  // Only the scene sets this, when it adds or removes the item.
  void setSceneField(QeItemScene* scene) { scene_ = scene; }
  int32_t siblingIndex() const { return siblingIndex_; }
  // Only the scene sets this, for top-level items (children are numbered by their parent).
  void setSiblingIndexField(int32_t index) { siblingIndex_ = index; }
  int32_t depth();
  bool isAncestorOf(QeGraphicsItem* other);
  QeGraphicsItem* commonAncestorItem(QeGraphicsItem* other);
  QeGraphicsItem* topLevelItem();
  bool isVisibleTo(const QeGraphicsItem* other) const;
  void ensureChildrenSorted();

  // Focus and mouse grab.
  void setFocus();
  bool hasFocus() const;
  void setFocusProxy(QeGraphicsItem* proxy);
  QeGraphicsItem* focusProxy() const { return focusProxy_; }
  uint32_t focusPolicy() const { return focusPolicy_; }
  void setFocusPolicy(uint32_t policy) { focusPolicy_ = policy; }
  void ungrabMouse();

  // Others.
  void setEventHandler(QeEventHandler* handler);
  QeEventHandler* eventHandler() const { return handler_; }
  void setAccessibleName(const QeString& name) { accessibleName_ = name; }
  // The item keeps its own copy; null removes it.
  void setClipRegion(const QeRegion* region);
  const QeRegion* clipRegion() const { return clipRegion_; }
  double baselineOffset() const { return baselineOffset_; }
  void setBaselineOffset(double offset) { baselineOffset_ = offset; }
  void sendEvent(QeEvent* event);
  void update(const QeRectF& r = QeRectF());
  void prepareGeometryChange();
  void attachAnimation(QeItemAnimationLink* animation);
  void detachAnimation(QeItemAnimationLink* animation);
  int animationCount() const { return animations_.size(); }
  void addChangeListener(QeItemChangeListener* listener);
  void removeChangeListener(QeItemChangeListener* listener);
  const QeMap<QeString, QeVariant>& dynamicProperties() const { return dynamicProperties_; }
  // The item's anchors, made on first use and owned by the item. Dropping them keeps the current
  // geometry; the next anchors() call starts afresh.
  QeAnchors* anchors();
  void dropAnchors();
  bool hasAnchors() const { return anchors_ != nullptr; }

 protected:
  uint32_t flags_ = 0;
  uint32_t state_;

 private:
  friend class QeItemChangeListener;
  void addChild(QeGraphicsItem* child);
  void removeChild(QeGraphicsItem* child);
  void markChildrenRectDirtyUpwards();
  void markSceneTransformDirtyDownwards();
  void invalidateDepth();
  void queueIndexUpdate();
  bool openBatch();
  void reportGeometry(const QeRectF& oldGeometry);
  void notifyListeners(uint32_t bit, const QeVariant& newValue, const QeVariant& oldValue);

  int32_t id_;
  QeRectF rect_;
  QeRectF childrenRect_;
  QeRectF boundingRect_;
  QeRegion* clipRegion_ = nullptr;
  QePointF pos_;
  QePointF sceneOffset_;
  int32_t depth_ = -1;
  int32_t siblingIndex_ = -1;
  double zValue_ = 0;
  QeString objectName_;
  QeEventHandler* handler_ = nullptr;
  QeVector<QeItemChangeListener*> changeListeners_;
  double baselineOffset_ = 0;
  uint32_t focusPolicy_ = 0;
  QeGraphicsItem* focusProxy_ = nullptr;
  QeVector<QeGraphicsItem**> focusProxyRefs_;
  double opacity_ = 1;
  QeString toolTip_;
  QeVector<QeItemAnimationLink*> animations_;
  QeString accessibleName_;
  QeString accessibleDescription_;
  QeString whatsThis_;
  QeItemScene* scene_ = nullptr;
  QeGraphicsItem* parent_ = nullptr;
  QeVector<QeGraphicsItem*> children_;
  QeMap<QeString, QeVariant> dynamicProperties_;
  QeRectF batchOldGeometry_;
  QeAnchors* anchors_ = nullptr;
};
