// Event classes. An event is handled once its accepted bit is set; the broadcast bit makes the
// dispatcher deliver it from its target down into the children instead of up to the ancestors.
// Routed events (QeSceneEvent and below) say through virtual hooks how they are mapped from the
// view to an item, which item they are for (findTarget) and which items may take them (accepts).
#pragma once

#include <cstdint>

#include "qegui/QeCountedRef.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeRttiObject.h"

class QeGraphicsItem;
class QeItemScene;

// What an event needs from the view it travels through.
class QeViewLink {
 public:
  virtual ~QeViewLink() = default;
  virtual QeItemScene* scene() const = 0;
  virtual QePoint mapToScene(const QePoint& viewPos) const = 0;
  // The registered object behind the link, which events hold a counted reference to.
  virtual QeRttiObject* viewObject() = 0;
};

class QeEvent : public QeRttiObject {
  QE_OBJECT(QeEvent)

 public:
  enum : uint16_t { kAccepted = 1, kBroadcast = 2 };
  QeEvent() = default;
  QeEvent(const QeEvent& o) : QeRttiObject(), flags_(o.flags_) {}
  const QeMetaClass* type() const { return metaObject(); }
  bool isOfType(const QeMetaClass* record) const { return type()->inherits(record); }
  bool isAccepted() const { return (flags_ & kAccepted) != 0; }
  void setAccepted(bool on) { setFlag(kAccepted, on); }
  bool isBroadcast() const { return (flags_ & kBroadcast) != 0; }
  void setBroadcast(bool on) { setFlag(kBroadcast, on); }
  uint16_t flags() const { return flags_; }

 private:
  void setFlag(uint16_t bit, bool on) {
    flags_ = on ? static_cast<uint16_t>(flags_ | bit) : static_cast<uint16_t>(flags_ & ~bit);
  }
  uint16_t flags_ = 0;
};

class QeSceneEvent : public QeEvent {
  QE_OBJECT(QeSceneEvent)

 public:
  QeSceneEvent() = default;
  QeSceneEvent(const QeSceneEvent& o)
      : QeEvent(o),
        bubbleDepth(o.bubbleDepth),
        broadcastDepth(o.broadcastDepth),
        target_(o.target_),
        current_(o.current_),
        viewRef_(o.viewRef_),
        view_(o.view_) {}

  void setTargetItem(QeGraphicsItem* item);
  QeGraphicsItem* targetItem() const;
  void setCurrentItem(QeGraphicsItem* item);
  QeGraphicsItem* currentItem() const;
  // The view is held as a counted reference: it reads null once the view is destroyed.
  void setView(QeViewLink* view) {
    viewRef_ = view ? view->viewObject() : nullptr;
    view_ = view;
  }
  QeViewLink* view() const { return viewRef_.get() ? view_ : nullptr; }

  virtual void mapToTarget(QeViewLink* view);
  virtual void setTarget(QeGraphicsItem* item);
  virtual QeGraphicsItem* findTarget(QeItemScene* scene);
  virtual QeGraphicsItem* route(QeViewLink* view);
  virtual bool accepts(QeGraphicsItem* item);

  int32_t bubbleDepth = 0;
  int32_t broadcastDepth = 0;

 protected:
  QeCountedRef target_;
  QeCountedRef current_;
  QeCountedRef viewRef_;
  QeViewLink* view_ = nullptr;
};

// --- mouse family --------------------------------------------------------------------------

class QeMouseEvent : public QeSceneEvent {
  QE_OBJECT(QeMouseEvent)

 public:
  enum : uint32_t { kNoButton = 0, kLeft = 1, kRight = 2, kMiddle = 4 };
  QeMouseEvent() = default;
  QeMouseEvent(const QeMouseEvent&) = default;
  void mapToTarget(QeViewLink* view) override;
  void setTarget(QeGraphicsItem* item) override;
  QeGraphicsItem* findTarget(QeItemScene* scene) override;
  bool accepts(QeGraphicsItem* item) override;

  QePoint screenPos, windowPos, viewPos, scenePos, itemPos;
  uint32_t button = 0;
  uint8_t targetResolved = 0;
  uint8_t nonClient = 0;
  int32_t hitTestCode = 0;

 protected:
  // Walks the items under scenePos for the first that accepts, ending at a mouse blocker.
  QeGraphicsItem* findByPoint(QeItemScene* scene);
};

class QeMouseDownEvent : public QeMouseEvent {
  QE_OBJECT(QeMouseDownEvent)
 public:
  QeMouseDownEvent() = default;
};
class QeMouseUpEvent : public QeMouseEvent {
  QE_OBJECT(QeMouseUpEvent)
 public:
  QeMouseUpEvent() = default;
};
class QeMouseDbClickEvent : public QeMouseEvent {
  QE_OBJECT(QeMouseDbClickEvent)
 public:
  QeMouseDbClickEvent() = default;
};
class QeMouseMoveEvent : public QeMouseEvent {
  QE_OBJECT(QeMouseMoveEvent)
 public:
  QeMouseMoveEvent() = default;
  QeGraphicsItem* findTarget(QeItemScene* scene) override;
  QePoint delta;
};
class QeMouseWheelEvent : public QeMouseEvent {
  QE_OBJECT(QeMouseWheelEvent)
 public:
  QeMouseWheelEvent() = default;
  QeGraphicsItem* findTarget(QeItemScene* scene) override;
  bool accepts(QeGraphicsItem* item) override;
  bool isUpward() const { return wheelDelta >= 1e-8; }
  uint32_t keyState = 0;
  double wheelDelta = 0;
};
class QeMouseClickedEvent : public QeMouseEvent {
  QE_OBJECT(QeMouseClickedEvent)
 public:
  QeMouseClickedEvent() = default;
  QeGraphicsItem* findTarget(QeItemScene* scene) override;
  QeGraphicsItem* route(QeViewLink* view) override;
  QeGraphicsItem* clickedItem = nullptr;
};

// --- keys ------------------------------------------------------------------------------------

class QeKeyEvent : public QeSceneEvent {
  QE_OBJECT(QeKeyEvent)
 public:
  enum : uint32_t { kShiftModifier = 0x2000000, kControlModifier = 0x4000000, kAltModifier = 0x8000000 };
  QeKeyEvent();
  QeGraphicsItem* findTarget(QeItemScene* scene) override;
  bool accepts(QeGraphicsItem* item) override;
  // Asked of the key-state query at that moment (GetKeyState unless replaced).
  static bool isModifierDown(uint32_t modifier);
  // The key-state query (a virtual key to GetKeyState's answer: the high bit set while the key
  // is down). Tests replace it so that keyboard input needs no real key state; null restores
  // GetKeyState. Returns the query in place before.
  typedef short (*KeyStateQuery)(int virtualKey);
  static KeyStateQuery setKeyStateQuery(KeyStateQuery query);
  uint32_t key = 0;
  uint32_t keyData = 0;
  uint8_t modifiers = 0;
};
class QeKeyDownEvent : public QeKeyEvent {
  QE_OBJECT(QeKeyDownEvent)
 public:
  QeKeyDownEvent() = default;
};
class QeKeyUpEvent : public QeKeyEvent {
  QE_OBJECT(QeKeyUpEvent)
 public:
  QeKeyUpEvent() = default;
};
class QeCharEvent : public QeSceneEvent {
  QE_OBJECT(QeCharEvent)
 public:
  QeCharEvent() = default;
  QeGraphicsItem* findTarget(QeItemScene* scene) override;
  bool accepts(QeGraphicsItem* item) override;
  uint32_t character = 0;
  uint32_t keyData = 0;
};

// --- hover and focus ----------------------------------------------------------------------

class QeHoverEvent : public QeSceneEvent {
  QE_OBJECT(QeHoverEvent)
 public:
  QeHoverEvent() = default;
  bool accepts(QeGraphicsItem* item) override;
};
class QeHoverEnterEvent : public QeHoverEvent {
  QE_OBJECT(QeHoverEnterEvent)
 public:
  QeHoverEnterEvent() = default;
};
class QeHoverLeaveEvent : public QeHoverEvent {
  QE_OBJECT(QeHoverLeaveEvent)
 public:
  QeHoverLeaveEvent() = default;
};

class QeFocusEvent : public QeSceneEvent {
  QE_OBJECT(QeFocusEvent)
 public:
  explicit QeFocusEvent(int32_t r = 8) : reason(r) {}
  bool accepts(QeGraphicsItem* item) override;
  int32_t reason;
};
class QeFocusInEvent : public QeFocusEvent {
  QE_OBJECT(QeFocusInEvent)
 public:
  explicit QeFocusInEvent(int32_t r = 8) : QeFocusEvent(r) {}
};
class QeFocusOutEvent : public QeFocusEvent {
  QE_OBJECT(QeFocusOutEvent)
 public:
  explicit QeFocusOutEvent(int32_t r = 8) : QeFocusEvent(r) {}
};

// --- bookkeeping, window and widget events --------------------------------------------------

class QeEventAcceptedEvent : public QeSceneEvent {
  QE_OBJECT(QeEventAcceptedEvent)
 public:
  explicit QeEventAcceptedEvent(QeEvent* accepted = nullptr) : acceptedEvent(accepted) {}
  bool accepts(QeGraphicsItem*) override { return false; }
  QeEvent* acceptedEvent;
};

class QeWinEventBase : public QeSceneEvent {
  QE_OBJECT(QeWinEventBase)
 public:
  QeWinEventBase() = default;
  // Window events go to the target they were given, else to the scene's root widget.
  QeGraphicsItem* findTarget(QeItemScene* scene) override;
};
class QeResizeEvent : public QeWinEventBase {
  QE_OBJECT(QeResizeEvent)
 public:
  QeResizeEvent() { setBroadcast(true); }
  bool accepts(QeGraphicsItem* item) override;
  void* hwnd = nullptr;
  uint32_t sizeType = 0;
  QeSizeF windowSize, clientSize;
  QeRect windowRect{0, 0, -1, -1};
};
class QeWindowEvent : public QeWinEventBase {
  QE_OBJECT(QeWindowEvent)
 public:
  QeWindowEvent() = default;
  void* hwnd = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  intptr_t result = 0;
};

class QeWidgetEvent : public QeSceneEvent {
  QE_OBJECT(QeWidgetEvent)
 public:
  QeWidgetEvent() = default;
};
class QeCheckBoxEvent : public QeWidgetEvent {
  QE_OBJECT(QeCheckBoxEvent)
 public:
  QeCheckBoxEvent() = default;
  uint8_t checked = 0;
  int32_t state = 0;
};
