// Membership, the item index, stacking order and the update region of the scene.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "../item/pump.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeGraphicsSceneIndex.h"
#include "qegui/QeGraphicsView.h"
#include "qegui/QeSimpleItems.h"

namespace {

// Builds an item with a geometry and an object name. A child gets only its parent and no scene, so
// it reaches the scene through that parent. A top-level item is given the scene directly. Scenes
// do not own their items unless setOwnsItems(true) is called, so every test arranges either
// ownership or its own deletes.
QeGraphicsItem* box(QeGraphicsScene* scene, QeGraphicsItem* parent, double x, double y, double w,
                    double h, const wchar_t* name) {
  QeGraphicsItem* item = new QeGraphicsItem(parent, parent ? nullptr : scene);
  item->setGeometry(x, y, w, h);
  item->setObjectName(QeString(name));
  return item;
}

// Joins object names with commas and no trailing separator, so an empty list gives "" and items b
// then a give "b,a", ready to compare with the tables.
std::string names(const QeVector<QeGraphicsItem*>& items) {
  std::string s;
  for (QeGraphicsItem* i : items) s += (s.empty() ? "" : ",") + i->objectName().toUtf8();
  return s;
}

TEST(SceneIndex, ItemsAtPointAreTopmostFirstWithChildrenBeforeTheirParent) {
  QeGraphicsScene scene;
  QeGraphicsItem* a = box(&scene, nullptr, 0, 0, 100, 100, L"a");
  box(&scene, a, 10, 10, 20, 20, L"b");
  QeGraphicsItem* c = box(&scene, nullptr, 50, 50, 100, 100, L"c");
  // hidden covers every probed point, but because it is invisible it appears in no expected list.
  QeGraphicsItem* hidden = box(&scene, nullptr, 0, 0, 200, 200, L"hidden");
  hidden->setVisible(false);
  // Raised to z 1, c sorts above a (z 0) wherever they overlap, even though a was created first,
  // so (60,60) gives "c,a".
  c->setZValue(1);
  // d lies outside a's 100x100 bounds yet is still hit at (145,145), because a does not clip its
  // children yet.
  QeGraphicsItem* d = box(&scene, a, 140, 140, 10, 10, L"d");  // child outside its parent

  struct Case {
    QePointF at;
    const char* expected;
  } cases[] = {
      {QePointF(15, 15), "b,a"},
      {QePointF(60, 60), "c,a"},
      {QePointF(145, 145), "c,d"},  // c is a top-level item above a, d inside a
      {QePointF(0, 0), "a"},   // edges are inside
      {QePointF(300, 5), ""},
  };
  for (const Case& k : cases) {
    // The hit cache is dropped before each probe so every case is computed from the current items
    // rather than from an earlier query.
    scene.invalidateHitCache();
    EXPECT_EQ(names(scene.itemsAt(k.at)), k.expected) << k.at.x << "," << k.at.y;
  }
  // A parent that clips its children and misses the point hides them.
  a->setFlag(QeGraphicsItem::kClipsChildren, true);
  // Setting the clip flag does not clear the cache, so it is invalidated by hand. d then drops out
  // because (145,145) is outside a.
  scene.invalidateHitCache();
  EXPECT_EQ(names(scene.itemsAt(QePointF(145, 145))), "c");
  (void)d;
  // Ownership is switched on only at the end, so the scene's destructor deletes a, b, c, d and
  // hidden, none of which the test frees.
  scene.setOwnsItems(true);
}

// The cache is keyed by the queried point: after c moves to (500,500), the same query still
// returns the old answer until invalidateHitCache. Moving c back is likewise unseen until the next
// invalidation.
TEST(SceneIndex, HitCacheStaysStaleUntilInvalidatedOrAnItemIsRemoved) {
  QeGraphicsScene scene;
  scene.setOwnsItems(true);
  QeGraphicsItem* a = box(&scene, nullptr, 0, 0, 100, 100, L"a");
  QeGraphicsItem* c = box(&scene, nullptr, 50, 50, 100, 100, L"c");
  c->setZValue(1);
  EXPECT_EQ(names(scene.itemsAt(QePointF(60, 60))), "c,a");
  c->setPos(QePointF(500, 500));
  EXPECT_EQ(names(scene.itemsAt(QePointF(60, 60))), "c,a");  // same point: the cached answer
  scene.invalidateHitCache();
  EXPECT_EQ(names(scene.itemsAt(QePointF(60, 60))), "a");
  c->setPos(QePointF(50, 50));
  EXPECT_EQ(names(scene.itemsAt(QePointF(60, 60))), "a");  // still cached
  scene.invalidateHitCache();
  EXPECT_EQ(names(scene.itemsAt(QePointF(60, 60))), "c,a");
  scene.removeItem(c);
  EXPECT_EQ(names(scene.itemsAt(QePointF(60, 60))), "a");  // removal leaves the cache
  // c was removed from the owning scene, so the scene no longer deletes it and the test must. a is
  // still deleted with the scene.
  delete c;
  (void)a;
}

TEST(SceneStacking, EqualZStacksByInsertionAndRenumberingKeepsTheOrder) {
  QeGraphicsScene scene;
  scene.setOwnsItems(true);
  std::vector<QeGraphicsItem*> items;
  // Four items at equal z are listed newest first, so d, created last, is on top.
  for (const wchar_t* n : {L"a", L"b", L"c", L"d"}) items.push_back(box(&scene, nullptr, 0, 0, 10, 10, n));
  EXPECT_EQ(names(scene.topLevelItems()), "d,c,b,a");
  // Leaving and coming back puts b on top; numbers stay dense.
  scene.removeItem(items[1]);
  // Re-adding b gives it the next index, putting it above d. The indexes are renumbered so no gap
  // remains where b used to be.
  scene.addItem(items[1]);
  EXPECT_EQ(names(scene.topLevelItems()), "b,d,c,a");
  std::vector<int> indexes;
  // The indexes are read in topLevelItems order, from top to bottom, which is why they come out
  // descending.
  for (QeGraphicsItem* i : scene.topLevelItems()) indexes.push_back(i->siblingIndex());
  EXPECT_EQ(indexes, (std::vector<int>{3, 2, 1, 0}));
  // z overrides insertion order: a at z 2 moves to the top and c at z -1 to the bottom, while b
  // and d, both still at z 0, keep their order.
  items[0]->setZValue(2);
  items[2]->setZValue(-1);
  EXPECT_EQ(names(scene.topLevelItems()), "a,b,d,c");
  // A new item takes index 4, one past the four existing items, whatever their z values.
  QeGraphicsItem* e = box(&scene, nullptr, 0, 0, 10, 10, L"e");
  EXPECT_EQ(e->siblingIndex(), 4);
}

// A child counts as below another item when its top-level ancestor is, and a parent counts as
// below its own child. An item is not below itself.
TEST(SceneStacking, ItemsCompareThroughTheirAncestors) {
  QeGraphicsScene scene;
  scene.setOwnsItems(true);
  QeGraphicsItem* low = box(&scene, nullptr, 0, 0, 10, 10, L"low");
  QeGraphicsItem* high = box(&scene, nullptr, 0, 0, 10, 10, L"high");
  QeGraphicsItem* lowChild = box(&scene, low, 0, 0, 10, 10, L"lowChild");
  QeGraphicsItem* highChild = box(&scene, high, 0, 0, 10, 10, L"highChild");
  struct Case {
    QeGraphicsItem* a;
    QeGraphicsItem* b;
    bool below;
  } cases[] = {
      {low, high, true},        {high, low, false},     {lowChild, high, true},
      {low, highChild, true},   {low, lowChild, true},  {lowChild, low, false},
      {lowChild, highChild, true}, {high, high, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QeGraphicsScene::itemStacksBelow(c.a, c.b), c.below)
        << c.a->objectName().toUtf8() << " below " << c.b->objectName().toUtf8();
  // Raising low to z 3 flips the order of the two roots, and their children follow, so highChild
  // is now below lowChild.
  low->setZValue(3);
  EXPECT_TRUE(QeGraphicsScene::itemStacksBelow(highChild, lowChild));
}

TEST(SceneUpdates, RequestsCoalesceAndACoveringRectangleBecomesOneFullUpdate) {
  QeGraphicsScene scene;
  scene.setOwnsItems(true);
  QeGraphicsView view(&scene);
  box(&scene, nullptr, 0, 0, 200, 100, L"a");
  // Adding the item queues work of its own; flushing first leaves the region empty, so later
  // counts see only the test's requests.
  scene.flushUpdates();
  EXPECT_TRUE(scene.updateRegion().isEmpty());

  scene.update(QeRectF(10, 10, 0, 5));  // no width: nothing
  EXPECT_TRUE(scene.updateRegion().isEmpty());
  // The dropped zero-width rectangle does not start the update timer either.
  EXPECT_FALSE(scene.updateTimer().isActive());

  // Two rectangles that do not overlap stay as two entries, and the first request arms the update
  // timer.
  scene.update(QeRectF(10, 10, 5, 5));
  scene.update(QeRectF(30, 10, 5, 5));
  EXPECT_EQ(scene.updateRegion().size(), 2);
  EXPECT_TRUE(scene.updateTimer().isActive());
  scene.flushUpdates();
  EXPECT_FALSE(scene.updateTimer().isActive());
  ASSERT_EQ(view.dirtyRects().size(), 2);
  // The view receives integer rectangles with inclusive right and bottom edges: QeRectF(10,10,5,5)
  // becomes right = 10+5-1 = 14, bottom 14.
  EXPECT_EQ(view.dirtyRects().at(0), QeRect(10, 10, 14, 14));
  EXPECT_EQ(view.dirtyRects().at(1), QeRect(30, 10, 34, 14));

  scene.update(QeRectF(10, 10, 5, 5));
  // A request covering the whole 200x100 scene sets kFullUpdate, and requests made while the flag
  // is set add nothing.
  scene.update(QeRectF(-10, -10, 300, 300));  // covers the scene
  scene.update(QeRectF(50, 50, 5, 5));        // swallowed by the full update
  EXPECT_TRUE(scene.sceneFlags() & QeGraphicsScene::kFullUpdate);
  scene.flushUpdates();
  ASSERT_EQ(view.dirtyRects().size(), 2);  // the earlier rectangle and the whole scene
  // Each flush replaces the view's list, so only this flush's two rectangles are present. The full
  // update is reported as the scene's extent, the 200x100 item at the origin, not the requested
  // -10..289.
  EXPECT_EQ(view.dirtyRects().at(1), QeRect(0, 0, 199, 99));
  // The flush clears the flag, so later requests are collected as separate rectangles again.
  EXPECT_FALSE(scene.sceneFlags() & QeGraphicsScene::kFullUpdate);
}

TEST(SceneUpdates, TheTimerFlushesAndClearsTheQueuedItems) {
  QeGraphicsScene scene;
  scene.setOwnsItems(true);
  QeGraphicsView view(&scene);
  QeGraphicsItem* a = box(&scene, nullptr, 0, 0, 50, 50, L"a");
  scene.flushUpdates();
  // Moving an item marks it kIndexQueued and adds it to dirtyItems; the update timer, not an
  // explicit flush, then clears both.
  a->setPos(QePointF(5, 5));
  EXPECT_TRUE(a->state() & QeGraphicsItem::kIndexQueued);
  EXPECT_TRUE(scene.dirtyItems().contains(a));
  // Pumps messages, with a limit of 5000, until the update timer has stopped, which is when its
  // flush has run.
  ASSERT_TRUE(pumpUntil([&] { return !scene.updateTimer().isActive(); }, 5000));
  EXPECT_FALSE(a->state() & QeGraphicsItem::kIndexQueued);
  EXPECT_TRUE(scene.dirtyItems().isEmpty());
  EXPECT_FALSE(view.dirtyRects().isEmpty());
}

// Records attach, detach and each notification as "code:name", so one vector fixes the whole order
// of notifications.
struct Listener : QeSceneListener {
  std::vector<std::string> log;
  void attached(QeGraphicsScene*) override { log.push_back("attached"); }
  void detached(QeGraphicsScene*) override { log.push_back("detached"); }
  void notify(int code, QeGraphicsItem* item, void*) override {
    log.push_back(std::to_string(code) + ":" + item->objectName().toUtf8());
  }
};

TEST(SceneMembership, ListenersHearAddsAndRemovalsOfWholeSubtrees) {
  QeGraphicsScene scene;
  Listener l;
  l.attachTo(&scene);
  QeGraphicsItem* root = new QeGraphicsItem();
  root->setObjectName(QeString(L"r"));
  QeGraphicsItem* child = new QeGraphicsItem(root);
  child->setObjectName(QeString(L"c"));
  // Adding the root also brings its child into the scene.
  scene.addItem(root);
  EXPECT_EQ(child->scene(), &scene);
  scene.removeItem(root);
  EXPECT_EQ(child->scene(), nullptr);
  EXPECT_EQ(child->parentItem(), root);  // the subtree stays whole
  // The order of notifications is fixed here. When the root is added, it gets 0, 4 and 1, and the
  // child gets 0 and 1. When it is removed, the root gets 2 and 3, the child 2 and 3, and the root
  // finally gets 5. Codes 4 and 5 go only to the item passed to addItem or removeItem.
  EXPECT_EQ(l.log, (std::vector<std::string>{"attached", "0:r", "4:r", "1:r", "0:c", "1:c", "2:r",
                                             "3:r", "2:c", "3:c", "5:r"}));
  l.detachAll();
  EXPECT_EQ(l.log.back(), "detached");
  // The scene does not own items and root was removed anyway, so the test deletes it.
  delete root;
}

TEST(SceneMembership, OnlyAnOwningSceneDeletesItsItems) {
  QeGraphicsItem* kept = nullptr;
  {
    QeGraphicsScene scene;
    kept = new QeGraphicsItem(nullptr, &scene);
    // Created only with a parent, the child joins the scene through kept.
    new QeGraphicsItem(kept);
  }
  // Destroying a scene that does not own its items leaves them alive, detached from it and still
  // holding their children.
  EXPECT_EQ(kept->scene(), nullptr);
  EXPECT_EQ(kept->children().size(), 1);
  delete kept;

  // QeCountedRef reads null once its item is deleted, which lets the test check deletion without
  // touching freed memory.
  QeCountedRef gone;
  QeCountedRef goneChild;
  {
    QeGraphicsScene scene;
    scene.setOwnsItems(true);
    QeGraphicsItem* item = new QeGraphicsItem(nullptr, &scene);
    gone = item;
    goneChild = new QeGraphicsItem(item);
  }
  // An owning scene deletes its top-level items and their children when it is destroyed.
  EXPECT_EQ(gone.get(), nullptr);
  EXPECT_EQ(goneChild.get(), nullptr);
}

TEST(SceneMembership, AnItemMovesBetweenScenesWithItsChildren) {
  QeGraphicsScene one, two;
  two.setOwnsItems(true);
  QeGraphicsItem* item = new QeGraphicsItem(nullptr, &one);
  QeGraphicsItem* child = new QeGraphicsItem(item);
  // addItem on an item that belongs to another scene moves it with its child. one loses it from
  // both its top-level list and its index, and two, the only owning scene, deletes both at the
  // end.
  two.addItem(item);
  EXPECT_EQ(item->scene(), &two);
  EXPECT_EQ(child->scene(), &two);
  EXPECT_TRUE(one.topLevelItems().isEmpty());
  EXPECT_EQ(two.topLevelItems().size(), 1);
  // allItems(0) on two counts the item and its child.
  EXPECT_EQ(one.index()->allItems(0).size(), 0);
  EXPECT_EQ(two.index()->allItems(0).size(), 2);
}

}  // namespace
