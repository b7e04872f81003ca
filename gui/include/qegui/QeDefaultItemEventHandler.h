// The standard reactions of items and widgets. The default item handler routes an unaccepted
// event by its kind to one virtual slot (and repaints the owner on hover and focus changes); the
// widget handler first publishes the event through the widget's signal dispatch, then accepts
// presses, releases, hover changes and drags, and moves the widget along a drag.
#pragma once

#include "qegui/QeEventHandler.h"
#include "qegui/QeGeometry.h"

class QeMouseEvent;
class QeMouseWheelEvent;
class QeMouseMoveEvent;
class QeKeyEvent;
class QeCharEvent;
class QeHoverEvent;
class QeFocusEvent;
class QeSceneEvent;
class QeEventSignalDispatch;

class QeDefaultItemEventHandler : public QeItemEventHandler {
  QE_OBJECT(QeDefaultItemEventHandler)

 public:
  explicit QeDefaultItemEventHandler(QeGraphicsItem* owner = nullptr) : QeItemEventHandler(owner) {}
  void event(QeEvent* event) override;
  virtual void mouseDown(QeMouseEvent*) {}
  virtual void mouseUp(QeMouseEvent*) {}
  virtual void mouseWheel(QeMouseWheelEvent*) {}
  virtual void mouseMove(QeMouseMoveEvent*) {}
  virtual void mouseDoubleClick(QeMouseEvent*) {}
  virtual void mouseClicked(QeMouseEvent*) {}
  virtual void keyDown(QeKeyEvent*) {}
  virtual void keyUp(QeKeyEvent*) {}
  virtual void character(QeCharEvent*) {}
  virtual void hoverEnter(QeHoverEvent* e);
  virtual void hoverLeave(QeHoverEvent* e);
  virtual void focusIn(QeFocusEvent* e);
  virtual void focusOut(QeFocusEvent* e);
  // Drag events (their classes come with the scene's drag recognition).
  virtual void dragStart(QeSceneEvent*) {}
  virtual void dragMove(QeSceneEvent*, const QePoint&) {}
  virtual void dragEnd(QeSceneEvent*) {}
};

// What the widget handler switches on the widget's background frame (the frame item implements
// it): hover, pressed and focus states.
class QeWidgetBackground {
 public:
  enum StateKind { Hover = 0, Pressed = 1, Focus = 2 };
  virtual ~QeWidgetBackground() = default;
  virtual void setBackgroundState(int kind, bool on) = 0;
};

class QeWidgetEventHandler : public QeDefaultItemEventHandler {
  QE_OBJECT(QeWidgetEventHandler)

 public:
  explicit QeWidgetEventHandler(QeGraphicsItem* widget = nullptr,
                                QeWidgetBackground* background = nullptr)
      : QeDefaultItemEventHandler(widget), background_(background) {}
  QeWidgetBackground* backgroundItem() const { return background_; }

  // The cursor service: save the current cursor and show a shape (13 is the hand), and restore
  // the saved one. Installed by the cursor module; without it hovering changes no cursor.
  typedef void (*PushCursor)(int shape);
  typedef void (*PopCursor)();
  static void setCursorService(PushCursor push, PopCursor pop);
  static constexpr int kHandCursor = 13;
  ~QeWidgetEventHandler() override;
  void event(QeEvent* event) override;
  // Created with the widget as owner on first use.
  QeEventSignalDispatch* signalDispatch();

  void mouseDown(QeMouseEvent* e) override;
  void mouseUp(QeMouseEvent* e) override;
  void hoverEnter(QeHoverEvent* e) override;
  void hoverLeave(QeHoverEvent* e) override;
  void dragStart(QeSceneEvent* e) override;
  void dragMove(QeSceneEvent* e, const QePoint& delta) override;
  void dragEnd(QeSceneEvent* e) override;
  void focusIn(QeFocusEvent* e) override;
  void focusOut(QeFocusEvent* e) override;

 private:
  void setBackground(int kind, bool on);
  bool showsHand() const;
  QeWidgetBackground* background_;
  QeEventSignalDispatch* dispatch_ = nullptr;
};
