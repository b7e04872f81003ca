/*
 * Checks how an item stores and reports its geometry. Positions are rounded to whole numbers with
 * halves going up, and tiny moves are ignored. setGeometry is reported as one geometry change plus
 * one position change, and scene mapping and children bounds are recomputed after an ancestor
 * moves. The repaint tests use FakeScene to count what update and prepareGeometryChange ask of the
 * scene, and they show that an item with no scene queues nothing.
 */
#include <gtest/gtest.h>

#include "fake_scene.h"
#include "recorders.h"

namespace {

TEST(ItemGeometry, PositionsAreRoundedHalvesUp) {
  struct Case {
    double x, y, wantX, wantY;
  } cases[] = {{10.5, -2.5, 11, -2}, {0.49, 1.5, 0, 2}, {-0.5, -1.51, 0, -2}};
  for (const Case& c : cases) {
    QeGraphicsItem item;
    item.setPos(QePointF(c.x, c.y));
    EXPECT_EQ(item.pos().x, c.wantX) << c.x;
    EXPECT_EQ(item.pos().y, c.wantY) << c.y;
  }
}

TEST(ItemGeometry, AMoveWithinTheFuzzReportsNothing) {
  RecordingItem item;
  RecordingListener l(QeItemChangeListener::kGeometry | QeItemChangeListener::kPosition);
  l.attach(&item);
  item.setPos(QePointF(3, 4));
  size_t n = l.seen.size();
  // A shift of 1e-13 falls inside the comparison fuzz, so no listener hears it; a rect width of
  // 1e-13 is treated the same way.
  item.setPos(QePointF(3 + 1e-13, 4));
  EXPECT_EQ(l.seen.size(), n);
  item.setRect(QeRectF(0, 0, 1e-13, 0));
  EXPECT_EQ(l.seen.size(), n);
}

TEST(ItemGeometry, SetGeometryReportsOneGeometryChange) {
  RecordingItem item;
  item.setRect(QeRectF(3, 3, 10, 10));
  // Clearing both logs drops the records from the earlier setRect, so the counts below cover
  // setGeometry alone.
  item.changed.clear();
  item.changing.clear();
  RecordingListener l(QeItemChangeListener::kGeometry | QeItemChangeListener::kPosition);
  l.attach(&item);
  item.setGeometry(5, 5, 100, 20);
  EXPECT_EQ(item.pos(), QePointF(5, 5));
  EXPECT_EQ(item.rect(), QeRectF(0, 0, 100, 20));
  EXPECT_EQ(l.count(1), 1);
  EXPECT_EQ(l.count(32), 1);
  ASSERT_EQ(item.count(QeGraphicsItem::kGeometryChange), 1);
  EXPECT_EQ(item.count(QeGraphicsItem::kPositionChange), 1);
  for (const ChangeRecord& r : item.changed) {
    if (r.code != QeGraphicsItem::kGeometryChange) continue;
    // The new geometry value is position plus size, 5,5,100,20, even though rect() itself now
    // starts at 0,0.
    EXPECT_EQ(r.newValue.getRectF(), QeRectF(5, 5, 100, 20));
    EXPECT_EQ(r.oldValue.getRectF(), QeRectF(3, 3, 10, 10));
  }
  for (const ChangeRecord& r : l.seen) {
    if (r.code == 1) {
      EXPECT_EQ(r.oldValue.getRectF(), QeRectF(3, 3, 10, 10));
    }
  }
  // itemChange is consulted once, for the geometry code only, and the batch bit is cleared again
  // by the time setGeometry returns.
  EXPECT_EQ(item.changing, (std::vector<int>{QeGraphicsItem::kGeometryChange}));
  EXPECT_FALSE(item.state() & QeGraphicsItem::kGeometryBatch);
}

TEST(ItemGeometry, SizeSettersKeepPositionAndOtherDimension) {
  QeGraphicsItem item;
  item.setGeometry(2, 3, 40, 50);
  // Each single-dimension setter leaves the position and the other size untouched.
  item.setWidth(7);
  EXPECT_EQ(item.geometry(), QeRectF(2, 3, 7, 50));
  item.setHeight(9);
  EXPECT_EQ(item.geometry(), QeRectF(2, 3, 7, 9));
  item.setX(10);
  EXPECT_EQ(item.geometry(), QeRectF(10, 3, 7, 9));
  EXPECT_EQ(item.size(), QeSizeF(7, 9));
}

TEST(ItemGeometry, BoundingRectCountsOnlyWithPositiveArea) {
  QeGraphicsItem item;
  item.setRect(QeRectF(0, 0, 30, 40));
  // A zero-width bounding rect is ignored and the item's own rect is reported; one with positive
  // area, even offset to -5,-5, replaces it.
  item.setBoundingRect(QeRectF(0, 0, 0, 25));
  EXPECT_EQ(item.boundingRect(), QeRectF(0, 0, 30, 40));
  item.setBoundingRect(QeRectF(-5, -5, 10, 10));
  EXPECT_EQ(item.boundingRect(), QeRectF(-5, -5, 10, 10));
}

TEST(ItemGeometry, SceneMappingAndChildrenRectFollowMoves) {
  QeGraphicsItem root;
  root.setPos(QePointF(100, 50));
  QeGraphicsItem* child = new QeGraphicsItem(&root);
  child->setGeometry(10, 20, 30, 40);
  QeGraphicsItem* grand = new QeGraphicsItem(child);
  grand->setGeometry(5, 5, 100, 1);
  // Scene position adds every ancestor's position: 100+10+5+1 = 116 and 50+20+5+1 = 76.
  EXPECT_EQ(grand->mapToScene(QePointF(1, 1)), QePointF(116, 76));
  EXPECT_EQ(grand->sceneRect(), QeRectF(115, 75, 100, 1));
  EXPECT_EQ(grand->mapFromScene(QePoint(116, 76)), QePoint(1, 1));
  // In root coordinates the child spans x 10..40 and the grandchild 15..115, giving width 105; the
  // child's y 20..60 gives height 40.
  EXPECT_EQ(root.childrenBoundingRect(), QeRectF(10, 20, 105, 40));
  // Moving the middle item invalidates both caches.
  child->setPos(QePointF(0, 0));
  // With the child at 0,0 the grandchild's origin maps to 100+0+5 = 105 and 50+0+5 = 55.
  EXPECT_EQ(grand->mapToScene(QePointF(0, 0)), QePointF(105, 55));
  EXPECT_EQ(root.childrenBoundingRect(), QeRectF(0, 0, 105, 40));
  // Hidden children still count.
  child->setVisible(false);
  EXPECT_EQ(root.childrenBoundingRect(), QeRectF(0, 0, 105, 40));
  // With no size of its own, the root's scene bounds are the children bounds shifted by its 100,50
  // position.
  EXPECT_EQ(root.sceneBoundingRect(), QeRectF(100, 50, 105, 40));
}

TEST(ItemRepaint, UpdateQueuesTheIndexOnceAndMapsPartialRects) {
  FakeScene scene;
  QeGraphicsItem* item = new QeGraphicsItem(nullptr, &scene);
  item->setGeometry(10, 10, 20, 20);
  scene.dirty.clear();
  scene.updates.clear();
  // Clearing the three bits undoes what setGeometry already queued, so the calls below start from
  // a clean state.
  item->clearStateBits(QeGraphicsItem::kIndexQueued | QeGraphicsItem::kOldAreaInvalidated |
                       QeGraphicsItem::kRepaintQueued);
  // A partial rect is mapped to scene space (1+10 = 11, 2+10 = 12) and sent as an update without
  // marking the item dirty.
  item->update(QeRectF(1, 2, 3, 4));
  ASSERT_EQ(scene.updates.size(), 1u);
  EXPECT_EQ(scene.updates[0], QeRectF(11, 12, 3, 4));
  EXPECT_TRUE(scene.dirty.empty());
  // A full update marks the item dirty only while kRepaintQueued is clear, so two calls add one
  // dirty entry; the last update covers the item's whole scene rect.
  item->update();
  item->update();
  EXPECT_EQ(scene.dirty.size(), 1u);
  EXPECT_TRUE(item->state() & QeGraphicsItem::kRepaintQueued);
  EXPECT_EQ(scene.updates.back(), QeRectF(10, 10, 20, 20));
  // prepareGeometryChange works once until the scene clears the bit.
  size_t n = scene.updates.size();
  item->prepareGeometryChange();
  item->prepareGeometryChange();
  // Only the first prepareGeometryChange posts an update, because its bit stays set until the
  // scene clears it.
  EXPECT_EQ(scene.updates.size(), n + 1);
  delete item;
}

TEST(ItemRepaint, WithoutASceneNothingIsQueued) {
  QeGraphicsItem item;
  item.update();
  // With no scene, neither call sets any of the queue bits.
  item.prepareGeometryChange();
  EXPECT_FALSE(item.state() & (QeGraphicsItem::kIndexQueued | QeGraphicsItem::kRepaintQueued |
                               QeGraphicsItem::kOldAreaInvalidated));
}

}  // namespace

namespace {

TEST(ItemGeometry, TransformsAreTheTranslationsByPositions) {
  QeGraphicsItem root;
  root.setPos(QePointF(7, 8));
  QeGraphicsItem* child = new QeGraphicsItem(&root);
  child->setPos(QePointF(1, 2));
  EXPECT_EQ(child->transform().map(QePointF(0, 0)), QePointF(1, 2));
  // The child's scene transform adds both positions: 1+1+7 = 9 and 1+2+8 = 11; the inverse maps
  // back.
  EXPECT_EQ(child->sceneTransform().map(QePointF(1, 1)), QePointF(9, 11));
  EXPECT_EQ(child->sceneTransform().inverse().map(QePointF(9, 11)), QePointF(1, 1));
}

}  // namespace
