// Children, screen rectangles, hit tests, relations and navigation of item interfaces.
#include <cmath>

#include "qegui/QeAccessible.h"
#include "qegui/QeAccessibleApplication.h"
#include "qegui/QeAccessibleItem.h"
#include "qegui/QeApplication.h"
#include "qegui/QeFrameWindow.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsView.h"

namespace {

QeGraphicsScene* sceneOf(QeGraphicsItem* item) {
  return item ? dynamic_cast<QeGraphicsScene*>(item->scene()) : nullptr;
}

QeGraphicsView* firstView(QeGraphicsItem* item) {
  QeGraphicsScene* s = sceneOf(item);
  return s && !s->views().isEmpty() ? s->views()[0] : nullptr;
}

// The item's origin on the screen (through the first view of its scene; without one the scene
// point as it is) and its size cut to whole numbers, as an inclusive rectangle.
QeRect screenRect(QeGraphicsItem* item) {
  // A missing or hidden item gives an empty rectangle.
  if (!item || !item->isVisible()) return QeRect(0, 0, -1, -1);
  const QePointF scenePos = item->mapToScene(QePointF(0, 0));
  QeGraphicsView* view = firstView(item);
  const QePointF v = view ? view->mapFromScene(scenePos) : scenePos;
  QePoint p(qeRound(v.x), qeRound(v.y));
  if (view) p = view->mapToGlobal(p);
  const QeRectF r = item->rect();
  // Example: an origin mapped to (10,20) and a size of 30.7 by 15 give left 10, top 20, right 39
  // and bottom 34.
  return QeRect(p.x, p.y, p.x + static_cast<int>(r.width) - 1,
                p.y + static_cast<int>(r.height) - 1);
}

bool intersects(const QeRect& a, const QeRect& b) { return !a.intersected(b).isEmpty(); }

// Example: the rectangle (10,20)-(39,34) has its centre at (24,27).
QePoint centre(const QeRect& r) { return QePoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Midpoint of one edge: low + (high - low + 1) / 2 along it.
int mid(int low, int high) { return low + (high - low + 1) / 2; }

// Reference points of a directional move: the edge of the start facing the direction and the
// facing edge of the candidate.
void edgePoints(int relation, const QeRect& from, const QeRect& to, QePoint* a, QePoint* b) {
  // Any relation other than Up, Down or Left is treated as Right.
  switch (relation) {
    case QeAccessibleInterface::Up:
      *a = QePoint(mid(from.left, from.right), from.top);
      *b = QePoint(mid(to.left, to.right), to.bottom);
      break;
    case QeAccessibleInterface::Down:
      *a = QePoint(mid(from.left, from.right), from.bottom);
      *b = QePoint(mid(to.left, to.right), to.top);
      break;
    case QeAccessibleInterface::Left:
      *a = QePoint(from.left, mid(from.top, from.bottom));
      *b = QePoint(to.right, mid(to.top, to.bottom));
      break;
    default:
      *a = QePoint(from.right, mid(from.top, from.bottom));
      *b = QePoint(to.left, mid(to.top, to.bottom));
      break;
  }
}

// Strict comparisons: a candidate whose centre is level with the start in that direction is not
// toward it.
bool liesToward(int relation, const QePoint& from, const QePoint& c) {
  switch (relation) {
    case QeAccessibleInterface::Up: return c.y < from.y;
    case QeAccessibleInterface::Down: return c.y > from.y;
    case QeAccessibleInterface::Left: return c.x < from.x;
    default: return c.x > from.x;
  }
}

}  // namespace

// Appends without clearing, so several parents can be listed into one vector. Children are sorted
// first so the order is stable. Frame windows and hidden children are left out.
void QeAccessibleItem::listChildren(QeGraphicsItem* parent, QeVector<QeGraphicsItem*>& out) {
  if (!parent) return;
  parent->ensureChildrenSorted();
  for (QeGraphicsItem* c : parent->children()) {
    if (qeCast<QeFrameWindow>(c) || !c->isVisible()) continue;
    out.append(c);
  }
}

QeVector<QeGraphicsItem*> QeAccessibleItem::accessibleChildren() const {
  QeVector<QeGraphicsItem*> out;
  listChildren(item(), out);
  return out;
}

// The background's children come first, then the window's own, then the popup layer's, and child
// numbers run across all three.
QeVector<QeGraphicsItem*> QeAccessibleWindow::accessibleChildren() const {
  QeVector<QeGraphicsItem*> out;
  QeFrameWindow* w = qeCast<QeFrameWindow>(item());
  if (!w) return out;
  listChildren(w->background(), out);
  listChildren(w, out);
  listChildren(w->popupLayer(), out);
  return out;
}

int QeAccessibleItem::childCount() const { return accessibleChildren().size(); }

// 0 when other is not one of the listed children.
int QeAccessibleItem::indexOfChild(const QeAccessibleInterface* other) const {
  QeRttiObject* o = other ? other->object() : nullptr;
  if (!o) return 0;
  QeVector<QeGraphicsItem*> list = accessibleChildren();
  for (int k = 0; k < list.size(); ++k)
    if (list[k] == o) return k + 1;
  return 0;
}

QeRect QeAccessibleItem::rect(int) const { return screenRect(item()); }

// -1 when the point lies outside the item's screen rectangle, 0 when it lies inside but on no
// child, otherwise the 1-based index of the first listed child containing it. The point is mapped
// from global through the view and scene into item coordinates.
int QeAccessibleItem::childAt(int x, int y) const {
  QeGraphicsItem* i = item();
  if (!i || !i->isVisible() || !screenRect(i).contains(QePoint(x, y))) return -1;
  QeGraphicsView* view = firstView(i);
  QePoint p(x, y);
  if (view) p = view->mapToScene(view->mapFromGlobal(p));
  p = i->mapFromScene(p);
  QeVector<QeGraphicsItem*> list = accessibleChildren();
  for (int k = 0; k < list.size(); ++k)
    if (list[k]->geometry().contains(QePointF(p.x, p.y))) return k + 1;
  return 0;
}

// The caller deletes the result. Items without a parent report the application.
QeAccessibleInterface* QeAccessibleItem::parentInterface() const {
  QeGraphicsItem* i = item();
  if (!i) return nullptr;
  if (QeGraphicsItem* p = i->parentItem()) return QeAccessible::interfaceFor(p);
  return QeAccessible::interfaceFor(QeApplication::instance());
}

int QeAccessibleItem::relationOf(int a, const QeAccessibleInterface* other, int b) const {
  QeGraphicsItem* i = item();
  QeRttiObject* t = other ? other->object() : nullptr;
  // The other object's relationOf is asked in reverse below, and for an item that call would ask
  // back; inRelation_ makes the nested call return 0 and so ends the recursion.
  if (inRelation_ || !i || !t) return 0;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(inRelation_);

  QeGraphicsItem* ti = qeCast<QeGraphicsItem>(t);
  QeGraphicsItem* p = i->parentItem();
  int f = 0;
  QeGraphicsScene* scene = sceneOf(i);
  // FocusChild is set when this item holds the scene focus and other is the item itself or one of
  // its ancestors.
  if (scene && scene->focusItem() == i && ti && (ti == i || ti->isAncestorOf(i))) f = FocusChild;
  const int reverse = other->relationOf(b, this, a);
  if (reverse & Controller) f += Controlled;
  if (reverse & Label) f += Labelled;

  if (ti == i) {
    if (a == 0 && b == 0) return f + Self;
    if (a == 0) return f + Ancestor;
    if (b == 0) return f + Child;
    return f;
  }
  if (!ti) return f;
  if (ti == p) return f + Child;
  if (ti->parentItem() != p) {
    if (ti->isAncestorOf(i)) return f + Descendent;
    if (i->isAncestorOf(ti)) return f + Ancestor;
    return f;
  }
  // Siblings that overlap are ordered by their place in the parent's sorted list: other earlier
  // than this item adds Covers, later adds Covered.
  const QeRect ri = screenRect(i), rt = screenRect(ti);
  f += Sibling;
  if (intersects(ri, rt)) {
    QeVector<QeGraphicsItem*> list;
    listChildren(p, list);
    const int posI = list.indexOf(i), posT = list.indexOf(ti);
    if (posI >= 0 && posT >= 0) f += posT < posI ? Covers : Covered;
    return f;
  }
  // Siblings that do not overlap get a direction from their centres, and two can combine. Example:
  // centres (24,27) and (60,80) add Left and Up.
  const QePoint ci = centre(ri), ct = centre(rt);
  if (ci.x < ct.x) f += Left;
  if (ci.x > ct.x) f += Right;
  if (ci.y < ct.y) f += Up;
  if (ci.y > ct.y) f += Down;
  return f;
}

int QeAccessibleItem::navigate(int relation, int index, QeAccessibleInterface** target) const {
  if (target) *target = nullptr;
  QeGraphicsItem* i = item();
  if (!i || !target) return -1;
  switch (relation) {
    case Self:
      *target = QeAccessible::interfaceFor(i);
      return *target ? 0 : -1;
    case Ancestor: {
      // Index 1 is the parent. Example: with a parent but no grandparent, index 2 steps past the
      // top to null and yields the application, while index 3 fails on the null.
      if (index < 1) return -1;
      QeGraphicsItem* a = i;
      for (int level = 0; level < index; ++level) {
        if (!a) return -1;
        a = a->parentItem();
      }
      // Above the top-level item comes the application.
      *target = a ? QeAccessible::interfaceFor(a)
                  : QeAccessible::interfaceFor(QeApplication::instance());
      return *target ? 0 : -1;
    }
    case Child: {
      QeVector<QeGraphicsItem*> list = accessibleChildren();
      if (index < 1 || index > list.size()) return -1;
      *target = QeAccessible::interfaceFor(list[index - 1]);
      return *target ? 0 : -1;
    }
    // The index counts the parent's children, so the item's own index gives the item itself.
    case Sibling: {
      QeAccessibleInterface* parent = parentInterface();
      if (!parent) return -1;
      const int r = parent->navigate(Child, index, target);
      delete parent;
      return r;
    }
    case Up:
    case Down:
    case Left:
    case Right: {
      QeAccessibleInterface* parent = parentInterface();
      if (!parent) return -1;
      const QeRect start = screenRect(i);
      const QePoint c = centre(start);
      QeAccessibleInterface* best = nullptr;
      // Candidates 100000 or more away are never chosen.
      int bestDistance = 100000;
      // Each candidate must differ from the start item, be visible, and have its centre toward the
      // direction from the start's centre.
      for (int k = 1, n = parent->childCount(); k <= n; ++k) {
        QeAccessibleInterface* cand = nullptr;
        parent->navigate(Child, k, &cand);
        const bool usable = cand && cand->object() != i &&
                            !(cand->state(0) & StateInvisible) &&
                            liesToward(relation, c, centre(cand->rect(0)));
        if (usable) {
          QePoint from, to;
          edgePoints(relation, start, cand->rect(0), &from, &to);
          const double dx = to.x - from.x, dy = to.y - from.y;
          // The distance runs between facing edge midpoints and is truncated. Example: from
          // (39,27) to (50,30) it is sqrt(121 + 9) ≈ 11.4, so 11.
          const int d = static_cast<int>(std::sqrt(dx * dx + dy * dy));
          // Strictly less, so on a tie the earlier child is kept.
          if (d < bestDistance) {
            delete best;
            best = cand;
            bestDistance = d;
            // best now owns the candidate, so the delete below must be skipped.
            continue;
          }
        }
        delete cand;
      }
      delete parent;
      *target = best;
      return best ? 0 : -1;
    }
    case Covers:
    case Covered: {
      QeVector<QeGraphicsItem*> list;
      listChildren(i->parentItem(), list);
      const int self = list.indexOf(i);
      if (self < 0 || index < 1) return -1;
      const QeRect ri = screenRect(i);
      // Covers walks toward later entries of the parent's list and Covered toward earlier ones.
      // Only overlapping siblings are counted, and the index-th of them is returned.
      const int step = relation == Covers ? 1 : -1;
      int found = 0;
      for (int k = self + step; k >= 0 && k < list.size(); k += step) {
        if (!intersects(ri, screenRect(list[k])) || ++found != index) continue;
        *target = QeAccessible::interfaceFor(list[k]);
        return *target ? 0 : -1;
      }
      return -1;
    }
    // The item itself when it has focus; otherwise the scene's focus item, but only if it lies
    // below this item.
    case FocusChild: {
      if (i->hasFocus()) {
        *target = QeAccessible::interfaceFor(i);
        return *target ? 0 : -1;
      }
      QeGraphicsScene* scene = sceneOf(i);
      QeGraphicsItem* focus = scene ? scene->focusItem() : nullptr;
      if (!focus || !i->isAncestorOf(focus)) return -1;
      *target = QeAccessible::interfaceFor(focus);
      return *target ? 0 : -1;
    }
    case Label: {
      QeAccessibleInterface* parent = parentInterface();
      if (!parent) return -1;
      int found = 0;
      for (int k = 1, n = parent->childCount(); k <= n; ++k) {
        QeAccessibleInterface* sib = nullptr;
        parent->navigate(Child, k, &sib);
        // Returns the index-th sibling (counted from 1) that reports Label toward this item; that
        // sibling's interface goes to the caller.
        if (sib && (sib->relationOf(0, this, 0) & Label) && ++found == index) {
          delete parent;
          *target = sib;
          return 0;
        }
        delete sib;
      }
      // When index is 1 and no sibling matched, a parent that reports Label toward this item is
      // returned.
      const int parentIndex = (parent->relationOf(0, this, 0) & Label) ? 1 : 0;
      if (index == parentIndex) {
        *target = parent;
        return 0;
      }
      delete parent;
      return -1;
    }
    default:
      return -1;
  }
}
