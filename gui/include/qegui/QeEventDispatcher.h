// Moves an event from the view it enters through to the items that handle it: the view's
// handler, the scene's handler, then the event's target item, bubbling up to the ancestors or,
// for broadcast events, down into the children topmost first. The first accept ends delivery.
#pragma once

class QeEvent;
class QeSceneEvent;
class QeGraphicsItem;
class QeItemScene;
class QeViewLink;
class QeViewEventHandler;

// What the dispatcher needs of a view beyond what an event needs.
class QeDispatchView {
 public:
  virtual ~QeDispatchView() = default;
  virtual QeViewLink* link() = 0;
  virtual QeViewEventHandler* eventHandler() const = 0;
};

class QeEventDispatcher {
 public:
  static QeEventDispatcher& instance();
  virtual ~QeEventDispatcher() = default;

  void send(QeDispatchView* view, QeSceneEvent* event);
  // The scene's handler, then the event's target; nothing without a scene.
  void propagate(QeItemScene* scene, QeSceneEvent* event);
  void deliver(QeGraphicsItem* item, QeSceneEvent* event);
  void bubble(QeGraphicsItem* item, QeSceneEvent* event);
  void broadcast(QeGraphicsItem* item, QeSceneEvent* event);

 private:
  QeEventDispatcher() = default;
  bool offer(QeGraphicsItem* item, QeSceneEvent* event, bool atTarget, unsigned bit);
  void acceptedBy(QeGraphicsItem* item, QeSceneEvent* event);
};
