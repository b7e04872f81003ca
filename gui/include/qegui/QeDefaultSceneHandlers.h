// The interaction every framework window has. The view handler (first to see an event) keeps
// the stack of hovered items and sends hover enter and leave, gives the focus on a click, moves
// it on Tab and follows the window's size; the scene handler (next) takes an implicit mouse grab
// on a press, recognises clicks and drags and sends the clicked, drag and drop events. They
// share the scene's role slots: hover, drag source, pressed item and item being dragged.
#pragma once

#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeVector.h"

class QeGraphicsView;
class QeMouseEvent;
class QeMouseMoveEvent;
class QeMouseWheelEvent;
class QeKeyEvent;
class QeCharEvent;
class QeHoverEvent;
class QeEventAcceptedEvent;
class QeResizeEvent;
class QePaintEvent;
class QeUpdateHoverEvent;

class QeDefaultSceneEventHandler : public QeSceneEventHandler {
  QE_OBJECT(QeDefaultSceneEventHandler)

 public:
  explicit QeDefaultSceneEventHandler(QeGraphicsScene* scene = nullptr)
      : QeSceneEventHandler(scene), scene_(scene) {}
  void event(QeEvent* event) override;

  virtual void mouseDown(QeMouseEvent* e);
  virtual void mouseUp(QeMouseEvent* e);
  virtual void mouseWheel(QeMouseWheelEvent*) {}
  virtual void mouseMove(QeMouseMoveEvent* e);
  virtual void keyDown(QeKeyEvent*) {}
  virtual void keyUp(QeKeyEvent*) {}
  virtual void character(QeCharEvent*) {}
  virtual void hoverEnter(QeHoverEvent*) {}
  virtual void hoverGain(QeHoverEvent*) {}
  virtual void hoverLeave(QeHoverEvent*) {}
  virtual void eventAccepted(QeEventAcceptedEvent* wrapper);
  virtual void resize(QeResizeEvent*) {}

  int implicitGrabCount() const { return implicitGrabCount_; }

 private:
  void releaseCountedGrabs();
  QeGraphicsScene* scene_;
  int implicitGrabCount_ = 0;
  bool forwardingRelease_ = false;
};

class QeDefaultViewEventHandler : public QeViewEventHandler,
                                  public QeReceiverAnchor,
                                  public QeSceneListener {
  QE_OBJECT(QeDefaultViewEventHandler)

 public:
  explicit QeDefaultViewEventHandler(QeGraphicsView* view = nullptr);
  ~QeDefaultViewEventHandler() override;
  void event(QeEvent* event) override;

  virtual void mouseDown(QeMouseEvent* e);
  virtual void mouseUp(QeMouseEvent* e);
  virtual void mouseWheel(QeMouseWheelEvent*) {}
  virtual void mouseMove(QeMouseEvent* e);
  virtual void keyDown(QeKeyEvent* e);
  virtual void keyUp(QeKeyEvent*) {}
  virtual void character(QeCharEvent*) {}
  virtual void hoverEnter(QeHoverEvent* e);
  virtual void hoverGain(QeHoverEvent*) {}
  virtual void hoverLeave(QeHoverEvent* e);
  virtual void resize(QeResizeEvent* e);
  virtual void paint(QePaintEvent* e);
  virtual void acceptEvent(QeEvent* e);
  virtual void updateHover(QeUpdateHoverEvent* e);

  const QeVector<QeGraphicsItem*>& hoverStack() const { return hoverStack_; }
  const QeVector<QeGraphicsItem*>& itemsUnderCursor() const { return underCursor_; }

  // QeSceneListener: an item about to leave the scene is forgotten.
  void attached(QeGraphicsScene*) override {}
  void detached(QeGraphicsScene*) override {}
  void notify(int code, QeGraphicsItem* item, void* data) override;

 private:
  QeGraphicsScene* scene() const;
  void fillUnderCursor(QeMouseEvent* e);
  void hoverUpdate(QeMouseEvent* e);
  void clickFocus(QeMouseEvent* e);
  void leaveAll();
  QeGraphicsView* view_;
  QeVector<QeGraphicsItem*> underCursor_;
  QeVector<QeGraphicsItem*> hoverStack_;
};
