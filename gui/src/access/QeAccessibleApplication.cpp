/*
 * Presents the application as the accessible root above its frame windows. Each query rebuilds the
 * list of windows from the application's windows, following each window through its view and scene
 * to the frame window at the scene's root. Children are numbered from 1 in that list's order. The
 * name is the active window's title, and the one action activates a window.
 */
#include "qegui/QeAccessibleApplication.h"

#include <windows.h>

#include "qegui/QeAccessible.h"
#include "qegui/QeApplication.h"
#include "qegui/QeAssignLib.h"
#include "qegui/QeFrameWindow.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeUrl.h"
#include "qegui/QeWindow.h"

QeAccessibleApplication::QeAccessibleApplication(QeApplication* app)
    : QeAccessibleInterface(app) {}

// A window is skipped when it has no handle, no view, no scene, or a root widget that is not a
// frame window.
QeVector<QeFrameWindow*> QeAccessibleApplication::windows() const {
  QeVector<QeFrameWindow*> out;
  QeApplication* app = static_cast<QeApplication*>(object_.get());
  if (!app) return out;
  for (QeAppWindow* aw : app->windows()) {
    QeWindow* w = dynamic_cast<QeWindow*>(aw);
    QeGraphicsView* view = w && w->winId() ? w->view() : nullptr;
    QeGraphicsScene* scene = view ? view->graphicsScene() : nullptr;
    QeFrameWindow* fw =
        scene ? qeCast<QeFrameWindow>(scene->roleItem(QeGraphicsScene::RootWidgetRole)) : nullptr;
    // Popups and message windows are no windows of the program.
    if (fw && fw->windowKind() != 1 && fw->windowKind() != 2) out.append(fw);
  }
  return out;
}

// Matches the thread's active window handle against the listed frame windows; null when none of
// them is active.
QeFrameWindow* QeAccessibleApplication::activeWindow() const {
  HWND active = GetActiveWindow();
  if (!active) return nullptr;
  for (QeFrameWindow* w : windows())
    if (w->winId() == active) return w;
  return nullptr;
}

int QeAccessibleApplication::childCount() const { return windows().size(); }

// indexOf gives -1 for an unlisted window, so the result is 0 (no child) then; the first window
// gives 1.
int QeAccessibleApplication::indexOfChild(const QeAccessibleInterface* other) const {
  QeFrameWindow* w = other ? qeCast<QeFrameWindow>(other->object()) : nullptr;
  const int k = w ? windows().indexOf(w) : -1;
  return k + 1;
}

// For this object itself: both ids 0 is Self; child 0 against a child id is Ancestor; a child id
// against 0 is Child. Any item lying in a listed window, or sharing its top-level item, counts the
// application as its Ancestor; objects that are not items get 0.
int QeAccessibleApplication::relationOf(int child, const QeAccessibleInterface* other,
                                        int otherChild) const {
  QeRttiObject* t = other ? other->object() : nullptr;
  if (!t || !object_.get()) return 0;
  if (t == object_.get()) {
    if (child == 0 && otherChild == 0) return Self;
    if (child == 0) return Ancestor;
    return otherChild == 0 ? Child : 0;
  }
  QeGraphicsItem* item = qeCast<QeGraphicsItem>(t);
  if (!item) return 0;
  for (QeFrameWindow* w : windows())
    if (w == item || w->isAncestorOf(item) || w->topLevelItem() == item->topLevelItem())
      return Ancestor;
  return 0;
}

// Gives the 1-based index of the first listed window whose geometry contains the point, or -1.
int QeAccessibleApplication::childAt(int x, int y) const {
  QeVector<QeFrameWindow*> list = windows();
  for (int k = 0; k < list.size(); ++k)
    if (list[k]->geometry().contains(QePoint(x, y))) return k + 1;
  return -1;
}

// Only Self, Child (1-based index) and FocusChild (the active window) are answered; every other
// relation gives -1. The caller owns *target.
int QeAccessibleApplication::navigate(int relation, int index,
                                      QeAccessibleInterface** target) const {
  if (target) *target = nullptr;
  if (!target || !object_.get()) return -1;
  QeRttiObject* found = nullptr;
  if (relation == Self) {
    found = object_.get();
  } else if (relation == Child) {
    QeVector<QeFrameWindow*> list = windows();
    if (index >= 1 && index <= list.size()) found = list[index - 1];
  } else if (relation == FocusChild) {
    found = activeWindow();
  }
  *target = found ? QeAccessible::interfaceFor(found) : nullptr;
  return *target ? 0 : -1;
}

QeString QeAccessibleApplication::text(int kind, int) const {
  if (!object_.get()) return QeString();
  if (kind == Name) {
    QeFrameWindow* w = activeWindow();
    return w ? w->windowTitle() : QeString();
  }
  // The description is the path part of the URL that the "bin:" alias resolves to.
  if (kind == Description) return QeUrl(resolveAlias(QeString(L"bin:"))).path();
  return QeString();
}

int QeAccessibleApplication::role(int) const { return RoleApplication; }

int QeAccessibleApplication::state(int) const { return activeWindow() ? StateFocused : 0; }

int QeAccessibleApplication::actionCount(int) const { return 1; }

// Actions 0 and 1 of the object itself have their own texts; everything else falls back to the
// shared table.
QeString QeAccessibleApplication::actionText(int action, int kind, int child) const {
  if ((action == 0 || action == 1) && child == 0) {
    if (kind == Name) return QeString(L"Activate");
    if (kind == Description) return QeString(L"Activates the program's main window");
  }
  return QeAccessibleInterface::actionText(action, kind, child);
}

// Activates the active window, or else the first listed window; false when the program has no
// listed window.
bool QeAccessibleApplication::doAction(int action, int, const QeVariant*) {
  if (action != 0 && action != 1) return false;
  QeFrameWindow* w = activeWindow();
  if (!w) {
    QeVector<QeFrameWindow*> list = windows();
    if (list.isEmpty()) return false;
    w = list[0];
  }
  SetActiveWindow(w->winId());
  return true;
}
