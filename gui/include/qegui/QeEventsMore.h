// The remaining event classes: drag and drop, the mouse and hover classes that only factories
// make, focus gain, hover updates, painting and the native-window family, and the widget
// notifications of message boxes and edit fields.
#pragma once

#include "qegui/QeEvent.h"

class QeWindowLink;
class QePainter;

// Adds nothing to QeMouseEvent, so it differs only by its class record; handlers and signal tables
// match classes exactly, so a callback registered for QeMouseEvent does not receive it.
class QeMouseHoverEvent : public QeMouseEvent {
  QE_OBJECT(QeMouseHoverEvent)
 public:
  QeMouseHoverEvent() = default;
};
class QeMouseLeaveEvent : public QeMouseEvent {
  QE_OBJECT(QeMouseLeaveEvent)
 public:
  QeMouseLeaveEvent() = default;
};
class QeSceneMouseEvent : public QeMouseEvent {
  QE_OBJECT(QeSceneMouseEvent)
 public:
  QeSceneMouseEvent() = default;
};

// --- drag and drop ---------------------------------------------------------------------------

class QeSceneDragEvent : public QeSceneEvent {
  QE_OBJECT(QeSceneDragEvent)
 public:
  // The item, null by default, becomes the target through setTargetItem, so the drag event carries
  // its target from construction.
  explicit QeSceneDragEvent(QeGraphicsItem* item = nullptr) { setTargetItem(item); }
  bool accepts(QeGraphicsItem* item) override;
  // Maps the mouse event to its view again and takes its view, button and positions.
  virtual void copyFromMouseEvent(QeMouseEvent* mouse);
  // Unlike QeMouseEvent, it has no itemPos and no targetResolved flag, only the view-side
  // positions and the button.
  QePoint screenPos, windowPos, viewPos, scenePos;
  uint32_t button = 0;
};
class QeDragStartEvent : public QeSceneDragEvent {
  QE_OBJECT(QeDragStartEvent)
 public:
  explicit QeDragStartEvent(QeGraphicsItem* item = nullptr) : QeSceneDragEvent(item) {}
};
class QeDragEndEvent : public QeSceneDragEvent {
  QE_OBJECT(QeDragEndEvent)
 public:
  explicit QeDragEndEvent(QeGraphicsItem* item = nullptr) : QeSceneDragEvent(item) {}
};
class QeDragMoveEvent : public QeSceneDragEvent {
  QE_OBJECT(QeDragMoveEvent)
 public:
  explicit QeDragMoveEvent(QeGraphicsItem* item = nullptr) : QeSceneDragEvent(item) {}
  QePoint delta;
  QePoint position;
};

// Derives from QeMouseEvent, not QeSceneDragEvent, so it keeps the full mouse position set.
// copyFromDragEvent and copyFromMouseEvent are its two ways of being filled.
class QeDragDropEvent : public QeMouseEvent {
  QE_OBJECT(QeDragDropEvent)
 public:
  QeDragDropEvent() = default;
  // The point rule without the grabber: a drop goes where the cursor is.
  QeGraphicsItem* findTarget(QeItemScene* scene) override;
  bool accepts(QeGraphicsItem* item) override;
  virtual void copyFromMouseEvent(QeMouseEvent* mouse);
  virtual void copyFromDragEvent(QeSceneDragEvent* drag);
  void setDraggedItem(QeGraphicsItem* item);
  QeGraphicsItem* draggedItem() const;

 private:
  // Held as a counted reference, in the same way as the event's target, current item and view.
  QeCountedRef dragged_;
};

// --- hover and focus extras ------------------------------------------------------------------

class QeHoverGainEvent : public QeHoverEvent {
  QE_OBJECT(QeHoverGainEvent)
 public:
  // Sets the target item at construction, in the same way as the drag events.
  explicit QeHoverGainEvent(QeGraphicsItem* item = nullptr) { setTargetItem(item); }
};
class QeFocusGainEvent : public QeFocusEvent {
  QE_OBJECT(QeFocusGainEvent)
 public:
  explicit QeFocusGainEvent(int32_t r = 8) : QeFocusEvent(r) {}
};
class QeUpdateHoverEvent : public QeSceneEvent {
  QE_OBJECT(QeUpdateHoverEvent)
 public:
  // Keeps a plain pointer, not a counted reference, so it does not read null when the mouse event
  // is destroyed.
  explicit QeUpdateHoverEvent(QeMouseEvent* cause = nullptr) : mouseEvent(cause) {}
  QeMouseEvent* mouseEvent;
};
class QeMouseNcToClientEvent : public QeSceneEvent {
  QE_OBJECT(QeMouseNcToClientEvent)
 public:
  QeMouseNcToClientEvent() = default;
};

// --- painting ----------------------------------------------------------------------------

class QeEraseBkgndEvent : public QeSceneEvent {
  QE_OBJECT(QeEraseBkgndEvent)
 public:
  QeEraseBkgndEvent() = default;
  // The window is a counted reference, while the painter below is a plain pointer that stays null
  // until set.
  QeCountedRef window;
  QeRectF rect;
};
class QePaintEvent : public QeSceneEvent {
  QE_OBJECT(QePaintEvent)
 public:
  QePaintEvent() = default;
  QeCountedRef window;
  QeRectF exposedRect;
  QePainter* painter = nullptr;
};

// --- native-window family ------------------------------------------------------------------

class QeWinEvent : public QeWinEventBase {
  QE_OBJECT(QeWinEvent)
 public:
  QeWinEvent() = default;
  void* hwnd = nullptr;
};

// Not a mouse event, so it repeats the mouse position fields and its own targetResolved flag. That
// lets it override mapToTarget and setTarget as QeMouseEvent does.
class QeNcHitTestEvent : public QeWinEvent {
  QE_OBJECT(QeNcHitTestEvent)
 public:
  QeNcHitTestEvent() = default;
  void mapToTarget(QeViewLink* view) override;
  void setTarget(QeGraphicsItem* item) override;
  // The point rule over scenePos, without the grabber.
  QeGraphicsItem* findTarget(QeItemScene* scene) override;
  // Only widgets answer hit tests.
  bool accepts(QeGraphicsItem* item) override;
  // Starts with the same rectangle as QeResizeEvent and QeMoveEvent.
  QeRect windowRect{0, 0, -1, -1};
  QePoint screenPos, windowPos, viewPos, scenePos, itemPos;
  // Starts at 1, not 0.
  int32_t result = 1;
  uint8_t targetResolved = 0;
};

class QeMoveEvent : public QeWinEventBase {
  QE_OBJECT(QeMoveEvent)
 public:
  QeMoveEvent() = default;
  QeRect windowRect{0, 0, -1, -1};
};

class QeWinOnShowEvent : public QeWinEventBase {
  QE_OBJECT(QeWinOnShowEvent)
 public:
  QeWinOnShowEvent() = default;
  // Carries the window both as a raw handle and as a counted reference, and shown starts at 1.
  void* hwnd = nullptr;
  QeCountedRef window;
  int32_t shown = 1;
};

class QeWinCommandEventBase : public QeWinEventBase {
  QE_OBJECT(QeWinCommandEventBase)
 public:
  QeWinCommandEventBase() = default;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  // result starts at 1 and handled at 0. The command and system-command subclasses add nothing and
  // differ only by class record.
  intptr_t result = 1;
  int32_t handled = 0;
};
class QeWinCommandEvent : public QeWinCommandEventBase {
  QE_OBJECT(QeWinCommandEvent)
 public:
  QeWinCommandEvent() = default;
};
class QeWinSysCommandEvent : public QeWinCommandEventBase {
  QE_OBJECT(QeWinSysCommandEvent)
 public:
  QeWinSysCommandEvent() = default;
};

// --- widget notifications -------------------------------------------------------------------

class QeMessageBoxEvent : public QeWidgetEvent {
  QE_OBJECT(QeMessageBoxEvent)
 public:
  QeMessageBoxEvent() = default;
  QeGraphicsItem* button = nullptr;  // the push button that was clicked
};
class QeTextEditEvent : public QeWidgetEvent {
  QE_OBJECT(QeTextEditEvent)
 public:
  // change takes one of these values, and its default 0 is Replaced. character holds one 16-bit
  // code unit.
  enum : int32_t { Replaced = 0, Inserted = 1, Removed = 2 };
  QeTextEditEvent() = default;
  int32_t change = 0;
  uint16_t character = 0;
};
