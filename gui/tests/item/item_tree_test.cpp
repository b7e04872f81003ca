/*
 * Exercises the item tree: registry creation and id lookup, which scene a child joins, reparenting
 * and its change codes, and ancestry and visibility queries. It also covers stacking by z value
 * and sibling index, flags, opacity and properties, and destruction order. Further tests cover
 * focus proxies, detaching a listener during a notification, clip regions, and moving subtrees in
 * and out of a scene. FakeScene and the recorders show what an item tells its scene and listeners
 * at each step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_scene.h"
#include "qegui/QeRegion.h"
#include "recorders.h"

namespace {

// Sets the object name that RecordingListener writes to its log and returns the item, so it can
// wrap a new expression.
QeGraphicsItem* named(QeGraphicsItem* item, const wchar_t* name) {
  item->setObjectName(QeString(name));
  return item;
}

TEST(ItemTree, RegisteredUnderItsIdAndCreatedByTheRegistry) {
  QeRttiObject* made = QeClassRegistry::instance().createById('ITEM');
  ASSERT_NE(made, nullptr);
  // The registry hands back a QeRttiObject; qeCast confirms it really is an item before any item
  // call.
  QeGraphicsItem* item = qeCast<QeGraphicsItem>(made);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(QeGraphicsItem::itemById(item->id()), item);
  EXPECT_TRUE(item->isVisible());
  EXPECT_TRUE(item->isEnabled());
  int id = item->id();
  QeGraphicsItem second;
  // Ids increase with each new item, and once an item is deleted its id no longer finds anything.
  EXPECT_GT(second.id(), id);
  delete item;
  EXPECT_EQ(QeGraphicsItem::itemById(id), nullptr);
}

TEST(ItemTree, ChildJoinsTheParentsSceneNotTheGivenOne) {
  FakeScene a, b;
  QeGraphicsItem* parent = new QeGraphicsItem(nullptr, &a);
  // When a parent is given, the scene argument b is ignored; the child takes the parent's scene a
  // and never enters b's top-level list.
  QeGraphicsItem* child = new QeGraphicsItem(parent, &b);
  EXPECT_EQ(child->scene(), &a);
  ASSERT_EQ(a.topLevel.size(), 1u);
  EXPECT_EQ(a.topLevel[0], parent);
  EXPECT_TRUE(b.topLevel.empty());
  EXPECT_EQ(child->depth(), 1);
  EXPECT_EQ(parent->depth(), 0);
  delete parent;
  EXPECT_TRUE(a.topLevel.empty());
}

TEST(ItemTree, ReparentingMovesTopLevelMembershipAndReportsCodes) {
  FakeScene scene;
  RecordingItem* a = new RecordingItem(nullptr, &scene);
  RecordingItem* b = new RecordingItem(nullptr, &scene);
  EXPECT_EQ(scene.topLevel.size(), 2u);
  // Giving b a parent takes it off the top-level list, and each side gets one record: a sees
  // kChildAdded, and b sees kParentChange with a as the new value.
  b->setParentItem(a);
  EXPECT_EQ(scene.topLevel.size(), 1u);
  EXPECT_EQ(b->parentItem(), a);
  EXPECT_EQ(a->count(QeGraphicsItem::kChildAdded), 1);
  EXPECT_EQ(b->count(QeGraphicsItem::kParentChange), 1);
  EXPECT_EQ(b->changed.back().newValue.getObject(), a);
  // Detaching puts b back on the top-level list, and its sibling index then reads -1.
  b->setParentItem(nullptr);
  EXPECT_EQ(scene.topLevel.size(), 2u);
  EXPECT_EQ(a->count(QeGraphicsItem::kChildRemoved), 1);
  EXPECT_EQ(b->siblingIndex(), -1);
  // Refused: itself, and a descendant (that would make a cycle).
  b->setParentItem(a);
  a->setParentItem(a);
  a->setParentItem(b);
  EXPECT_EQ(a->parentItem(), nullptr);
  delete a;
}

TEST(ItemTree, AncestryQueries) {
  QeGraphicsItem root;
  QeGraphicsItem* a = new QeGraphicsItem(&root);
  QeGraphicsItem* a1 = new QeGraphicsItem(a);
  QeGraphicsItem* b = new QeGraphicsItem(&root);
  EXPECT_TRUE(root.isAncestorOf(a1));
  EXPECT_FALSE(a1->isAncestorOf(&root));
  // isAncestorOf is strict, so an item is never its own ancestor.
  EXPECT_FALSE(a->isAncestorOf(a));
  EXPECT_FALSE(b->isAncestorOf(a1));
  EXPECT_EQ(a1->commonAncestorItem(b), &root);
  // commonAncestorItem returns a itself when a is already above a1, and null for a null argument
  // or an item in a separate tree.
  EXPECT_EQ(a1->commonAncestorItem(a), a);
  EXPECT_EQ(a1->commonAncestorItem(nullptr), nullptr);
  QeGraphicsItem other;
  EXPECT_EQ(a1->commonAncestorItem(&other), nullptr);
  EXPECT_EQ(a1->topLevelItem(), &root);
  EXPECT_TRUE(a1->isVisibleTo(&root));
  // A null argument checks visibility up to the top; hiding a makes both queries false for a1
  // though a1's own flag never changed.
  EXPECT_TRUE(a1->isVisibleTo(nullptr));
  a->setVisible(false);
  EXPECT_FALSE(a1->isVisibleTo(&root));
  EXPECT_FALSE(a1->isVisibleTo(nullptr));
  // Depth is recomputed after a move.
  EXPECT_EQ(a1->depth(), 2);
  a1->setParentItem(nullptr);
  EXPECT_EQ(a1->depth(), 0);
  // a1 is no longer root's child after detaching, so the test deletes it directly.
  delete a1;
}

// Copies the children in their current stored order so EXPECT_EQ can compare them as a vector.
std::vector<QeGraphicsItem*> order(const QeGraphicsItem& p) {
  return std::vector<QeGraphicsItem*>(p.children().begin(), p.children().end());
}

TEST(ItemStacking, EqualZKeepsInsertionOrderAndRaisedZMovesToTheEnd) {
  QeGraphicsItem parent;
  QeGraphicsItem* a = new QeGraphicsItem(&parent);
  QeGraphicsItem* b = new QeGraphicsItem(&parent);
  QeGraphicsItem* c = new QeGraphicsItem(&parent);
  // All three share the default z, so sorting keeps insertion order a, b, c.
  parent.ensureChildrenSorted();
  EXPECT_EQ(order(parent), (std::vector<QeGraphicsItem*>{a, b, c}));
  a->setZValue(5);
  // Changing a child's z raises kNeedsSort on the parent; the next ensureChildrenSorted reorders,
  // moving a at 5 to the end.
  EXPECT_TRUE(parent.state() & QeGraphicsItem::kNeedsSort);
  parent.ensureChildrenSorted();
  EXPECT_EQ(order(parent), (std::vector<QeGraphicsItem*>{b, c, a}));
  // Negative z puts c before default-z b, and a at 5 stays last.
  c->setZValue(-1);
  parent.ensureChildrenSorted();
  EXPECT_EQ(order(parent), (std::vector<QeGraphicsItem*>{c, b, a}));
}

TEST(ItemStacking, RemovingTheMiddleChildRenumbersTheRest) {
  QeGraphicsItem parent;
  QeGraphicsItem* a = new QeGraphicsItem(&parent);
  QeGraphicsItem* b = new QeGraphicsItem(&parent);
  QeGraphicsItem* c = new QeGraphicsItem(&parent);
  EXPECT_EQ(c->siblingIndex(), 2);
  // Deleting b leaves a at 0 and c at 2; the gap closes only when ensureChildrenSorted renumbers
  // everything to 0, 1, 2.
  delete b;
  QeGraphicsItem* d = new QeGraphicsItem(&parent);
  EXPECT_EQ(d->siblingIndex(), 3);  // last index plus one, before renumbering
  parent.ensureChildrenSorted();
  EXPECT_EQ(a->siblingIndex(), 0);
  EXPECT_EQ(c->siblingIndex(), 1);
  EXPECT_EQ(d->siblingIndex(), 2);
}

TEST(ItemFlags, SetFlagReportsEvenWhenNothingChanged) {
  RecordingItem item;
  item.setFlag(QeGraphicsItem::kFocusable, true);
  // Setting a flag that is already set still reports a flags change, with equal old and new
  // values.
  item.setFlag(QeGraphicsItem::kFocusable, true);
  ASSERT_EQ(item.count(QeGraphicsItem::kFlagsChange), 2);
  EXPECT_EQ(item.changed.back().newValue.getUInt(), 0x4u);
  EXPECT_EQ(item.changed.back().oldValue.getUInt(), 0x4u);
  // testFlag with several bits is true if any one is set, so kFocusable alone satisfies kFocusable
  // | kHover.
  EXPECT_TRUE(item.testFlag(QeGraphicsItem::kFocusable | QeGraphicsItem::kHover));
  EXPECT_FALSE(item.testFlag(QeGraphicsItem::kHover));
  // Buttons 1 and 2 are set, then 1 is cleared, leaving 2; they live in the state word under
  // kMouseButtonMask and report no flags change.
  item.setAcceptedMouseButtons(1 | 2, true);
  item.setAcceptedMouseButtons(1, false);
  EXPECT_EQ(item.acceptedMouseButtons(), 2u);
  EXPECT_EQ(item.state() & QeGraphicsItem::kMouseButtonMask, 0x8000000u);
  EXPECT_EQ(item.count(QeGraphicsItem::kFlagsChange), 2);  // buttons report nothing
}

TEST(ItemOpacity, StoredUnclampedAndRepaintsWithoutReport) {
  FakeScene scene;
  RecordingItem* item = new RecordingItem(nullptr, &scene);
  item->setRect(QeRectF(0, 0, 10, 10));
  size_t before = scene.updates.size();
  // A value above 1 is kept as given, and a real change repaints through scene updates.
  item->setOpacity(1.5);
  EXPECT_EQ(item->opacity(), 1.5);
  EXPECT_GT(scene.updates.size(), before);
  before = scene.updates.size();
  // Setting the same value again triggers no repaint.
  item->setOpacity(1.5);
  EXPECT_EQ(scene.updates.size(), before);
  // Opacity changes never go through the z-value change code.
  for (const ChangeRecord& r : item->changed) EXPECT_NE(r.code, QeGraphicsItem::kZValueChange);
  delete item;
}

TEST(ItemProperties, OpacityIsAClassPropertyOthersAreDynamic) {
  QeGraphicsItem item;
  item.setOpacity(0.25);
  // opacity is a declared class property, so property() and setProperty() go through the same
  // value as the getter and setter, and it never lands among dynamic properties.
  EXPECT_EQ(item.property(QeString(L"opacity")).toDouble(), 0.25);
  item.setProperty(QeString(L"opacity"), QeVariant(0.75));
  EXPECT_EQ(item.opacity(), 0.75);
  EXPECT_TRUE(item.hasProperty(QeString(L"opacity")));
  EXPECT_TRUE(item.dynamicProperties().isEmpty());

  // An unknown name reads as a null variant; setting it creates a dynamic property that
  // hasProperty then finds.
  EXPECT_FALSE(item.hasProperty(QeString(L"label")));
  EXPECT_TRUE(item.property(QeString(L"label")).isNull());
  item.setProperty(QeString(L"label"), QeVariant(QeString(L"ok")));
  EXPECT_TRUE(item.hasProperty(QeString(L"label")));
  EXPECT_EQ(item.property(QeString(L"label")).getString(), QeString(L"ok"));
}

TEST(ItemDestruction, ChildrenDeletedLastFirstAndListenersHearBeforeTheSceneForgets) {
  FakeScene scene;
  QeGraphicsItem* parent = named(new QeGraphicsItem(nullptr, &scene), L"p");
  QeGraphicsItem* c1 = named(new QeGraphicsItem(parent), L"c1");
  QeGraphicsItem* c2 = named(new QeGraphicsItem(parent), L"c2");
  std::vector<std::string> log;
  RecordingListener l1(QeItemChangeListener::kDestroyed), l2(QeItemChangeListener::kDestroyed),
      lp(QeItemChangeListener::kDestroyed);
  // All three listeners share one log, so line order shows notification order across items.
  l1.log = l2.log = lp.log = &log;
  l1.attach(c1);
  l2.attach(c2);
  lp.attach(parent);
  scene.focus = c1;
  delete parent;
  // The parent is notified first, then its children from last to first, c2 before c1.
  EXPECT_EQ(log, (std::vector<std::string>{"bit16:p", "bit16:c2", "bit16:c1"}));
  // Focus on c1 is cleared and the top-level list emptied; l1 ends with no items after exactly one
  // detach.
  EXPECT_EQ(scene.focus, nullptr);
  EXPECT_TRUE(scene.topLevel.empty());
  EXPECT_TRUE(l1.items().isEmpty());
  EXPECT_EQ(l1.detaches, 1);
}

TEST(ItemFocus, ProxyAcrossScenesOrInACycleIsRefused) {
  FakeScene s1, s2;
  QeGraphicsItem* a = new QeGraphicsItem(nullptr, &s1);
  QeGraphicsItem* b = new QeGraphicsItem(nullptr, &s1);
  QeGraphicsItem* other = new QeGraphicsItem(nullptr, &s2);
  // A proxy in another scene is refused, and so is b pointing back at a, which would close a
  // cycle.
  a->setFocusProxy(other);
  EXPECT_EQ(a->focusProxy(), nullptr);
  a->setFocusProxy(b);
  EXPECT_EQ(a->focusProxy(), b);
  b->setFocusProxy(a);
  EXPECT_EQ(b->focusProxy(), nullptr);
  // hasFocus follows the proxy; deleting the proxy nulls the field.
  s1.focus = b;
  // With the scene's focus on b, a reports focus through its proxy and b reports it directly.
  EXPECT_TRUE(a->hasFocus());
  EXPECT_TRUE(b->hasFocus());
  // The scene receives a itself, not its proxy, along with the reason value checked below.
  a->setFocus();
  EXPECT_EQ(s1.focus, a);
  EXPECT_EQ(s1.focusReason, 7);
  // Deleting the proxy clears a's focusProxy field, so a holds no pointer to freed memory.
  delete b;
  EXPECT_EQ(a->focusProxy(), nullptr);
  delete a;
  delete other;
}

TEST(ItemListeners, DetachDuringNotificationIsTolerated) {
  // This listener detaches from inside its own callback, and the item must still go on to notify
  // the second listener.
  class SelfDetaching : public RecordingListener {
   public:
    SelfDetaching() : RecordingListener(kVisibility) {}
    void itemChanged(uint32_t bit, QeGraphicsItem* item, const QeVariant& n,
                     const QeVariant& o) override {
      RecordingListener::itemChanged(bit, item, n, o);
      detach(item);
    }
  };
  QeGraphicsItem item;
  SelfDetaching first;
  RecordingListener second(QeItemChangeListener::kVisibility);
  first.attach(&item);
  second.attach(&item);
  item.setVisible(false);
  EXPECT_EQ(first.count(4), 1);
  EXPECT_EQ(second.count(4), 1);
  // On the first change both listeners hear new value false and old value true.
  EXPECT_FALSE(second.seen[0].newValue.getBool());
  EXPECT_TRUE(second.seen[0].oldValue.getBool());
  // first detached itself during the earlier call, so only second hears the change back to
  // visible.
  item.setVisible(true);
  EXPECT_EQ(first.count(4), 1);
  EXPECT_EQ(second.count(4), 2);
}

}  // namespace

namespace {

TEST(ItemClip, KeepsItsOwnCopyOfTheRegion) {
  // The test stops here if GDI+ cannot be started, before any region is built.
  ASSERT_TRUE(qeGdiplusStartup());
  QeGraphicsItem item;
  EXPECT_EQ(item.clipRegion(), nullptr);
  {
    QeRegion region(QeRect::fromSize(0, 0, 10, 10), 0, 0);
    // The region is destroyed when this block ends, so the checks below pass only if the item kept
    // its own copy.
    item.setClipRegion(&region);
  }
  ASSERT_NE(item.clipRegion(), nullptr);
  EXPECT_TRUE(item.clipRegion()->contains(QePoint(5, 5)));
  EXPECT_FALSE(item.clipRegion()->contains(QePoint(50, 5)));
  // Passing null removes the clip altogether.
  item.setClipRegion(nullptr);
  EXPECT_EQ(item.clipRegion(), nullptr);
}

}  // namespace

namespace {

TEST(ItemTree, MovingUnderAnItemWithoutASceneTakesTheSubtreeOutOfTheScene) {
  FakeScene scene;
  QeGraphicsItem* item = new QeGraphicsItem(nullptr, &scene);
  QeGraphicsItem* child = new QeGraphicsItem(item);
  QeGraphicsItem loose;
  // Reparenting under an item that has no scene takes item and its child out of the scene and off
  // its top-level list.
  item->setParentItem(&loose);
  EXPECT_EQ(item->parentItem(), &loose);
  EXPECT_EQ(item->scene(), nullptr);
  EXPECT_EQ(child->scene(), nullptr);
  EXPECT_TRUE(scene.topLevel.empty());
  ASSERT_EQ(loose.children().size(), 1);
  // And back into a scene through a parent that has one.
  QeGraphicsItem* host = new QeGraphicsItem(nullptr, &scene);
  // Reparenting under host gives the subtree host's scene again; only host is top level, and loose
  // no longer lists item.
  item->setParentItem(host);
  EXPECT_EQ(item->scene(), &scene);
  EXPECT_EQ(child->scene(), &scene);
  EXPECT_TRUE(loose.children().isEmpty());
  EXPECT_EQ(scene.topLevel, (std::vector<QeGraphicsItem*>{host}));
  // Deleting host also takes item and child, since both now sit beneath it.
  delete host;
}

}  // namespace
