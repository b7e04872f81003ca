/*
 * Routes a scene event from a view to the item that should handle it. send() gives the view's
 * handler the first chance, maps the event into scene coordinates, and passes it to propagate(),
 * which offers it to the scene handler and then asks the event for its target item. deliver() then
 * bubbles the event up from the target through its ancestors, or broadcasts it down the target's
 * subtree. Either walk stops at the first handler that accepts the event, and acceptedBy() reports
 * that item to the scene handler.
 */
#include "qegui/QeEventDispatcher.h"

#include <atomic>

#include "qegui/QeEvent.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeItemScene.h"

QeEventDispatcher& QeEventDispatcher::instance() {
  // Allocated once and never deleted, so the returned reference stays valid for the rest of the
  // process.
  static QeEventDispatcher* d = new QeEventDispatcher();  // thread-safe local static
  return *d;
}

void QeEventDispatcher::send(QeDispatchView* view, QeSceneEvent* event) {
  if (!view || !event) return;
  event->setView(view->link());
  if (QeViewEventHandler* h = view->eventHandler()) h->handle(event);
  if (event->isAccepted()) return;
  // Reached only when the view handler left the event unaccepted, so scene handlers and hit tests
  // see positions converted for the linked view.
  event->mapToTarget(view->link());
  propagate(view->link() ? view->link()->scene() : nullptr, event);
}

void QeEventDispatcher::propagate(QeItemScene* scene, QeSceneEvent* event) {
  if (!scene || !event) return;
  if (QeSceneEventHandler* h = scene->eventHandler()) h->handle(event);
  if (event->isAccepted()) return;
  QeGraphicsItem* target = event->findTarget(scene);
  if (!target) return;
  event->setTarget(target);
  deliver(target, event);
}

void QeEventDispatcher::deliver(QeGraphicsItem* item, QeSceneEvent* event) {
  if (event->isBroadcast())
    broadcast(item, event);
  else
    bubble(item, event);
}

bool QeEventDispatcher::offer(QeGraphicsItem* item, QeSceneEvent* event, bool atTarget,
                              unsigned bit) {
  QeItemEventHandler* h = qeCast<QeItemEventHandler>(item->eventHandler());
  // The target's handler gets the event whenever the event accepts the item; an ancestor or
  // descendant also needs the given bit in its handler flags.
  if (h && event->accepts(item) && (atTarget || (h->handlerFlags() & bit))) h->handle(event);
  return event->isAccepted();
}

void QeEventDispatcher::acceptedBy(QeGraphicsItem* item, QeSceneEvent* event) {
  event->setCurrentItem(item);
  if (QeItemScene* scene = item->scene()) {
    QeEventAcceptedEvent wrapper(event);
    // Straight to the scene handler: the wrapper accepts no item, so it is never retargeted.
    if (QeSceneEventHandler* h = scene->eventHandler()) h->handle(&wrapper);
  }
}

void QeEventDispatcher::bubble(QeGraphicsItem* item, QeSceneEvent* event) {
  if (!item || !event) return;
  // A handler that deletes its item outright must not leave us walking a freed item.
  QeCountedRef alive(item);
  // Depth 0 marks the target itself. Example: a click on a button inside a panel reaches the panel
  // at depth 1, and only if the panel's handler sets kReceivesBubbled.
  bool accepted = offer(item, event, event->bubbleDepth == 0, QeItemEventHandler::kReceivesBubbled);
  if (!alive.get()) return;
  if (accepted) {
    acceptedBy(item, event);
    return;
  }
  if (QeGraphicsItem* parent = item->parentItem()) {
    // The depth is raised around the recursive call and restored after it, so it reads 0 again
    // when the walk returns to deliver().
    ++event->bubbleDepth;
    bubble(parent, event);
    --event->bubbleDepth;
  }
}

void QeEventDispatcher::broadcast(QeGraphicsItem* item, QeSceneEvent* event) {
  if (!item || !event) return;
  QeCountedRef alive(item);
  bool accepted =
      offer(item, event, event->broadcastDepth == 0, QeItemEventHandler::kReceivesBroadcast);
  if (!alive.get()) return;
  if (accepted) {
    acceptedBy(item, event);
    return;
  }
  if (item->children().isEmpty()) return;
  ++event->broadcastDepth;
  item->ensureChildrenSorted();
  // The list is copied because handlers may add or remove children during the loop. It is walked
  // from the back of the sorted order to the front.
  QeVector<QeGraphicsItem*> children = item->children();
  for (int i = children.size() - 1; i >= 0 && !event->isAccepted(); --i) {
    if (!alive.get()) break;
    // Skip a child that an earlier handler removed or deleted.
    if (!item->children().contains(children.at(i))) continue;
    broadcast(children.at(i), event);
  }
  --event->broadcastDepth;
}
