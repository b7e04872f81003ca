/*
 * Exercises row and column positioners, which lay out their child items along one axis with a
 * fixed spacing and size themselves to what they place. Children are made with child(), which
 * parents a new sized item to the positioner. Each later change to a child's size, visibility,
 * position or parent, or to the spacing, relays the positioner out at once, so results are read
 * right after the change with no explicit layout call. Zero-height or hidden children get no slot.
 * checkChildAnchors reports child anchors that fight the positioner's axis through the QeDebug
 * sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qegui/QeAnchors.h"
#include "qegui/QeDebug.h"
#include "qegui/QePositioner.h"

namespace {

// Receives every line written through QeDebug while captureLine is the sink; the anchor test
// clears it before use.
std::vector<std::wstring> g_lines;
void captureLine(const QeString& line) { g_lines.push_back(line.c_str()); }

// Creates an item parented to parent with the given size; the parent's layout runs as soon as the
// item is added.
QeGraphicsItem* child(QeGraphicsItem* parent, double w, double h) {
  QeGraphicsItem* c = new QeGraphicsItem(parent);
  c->setSize(w, h);
  return c;
}

TEST(Positioners, ColumnSkipsEmptyChildrenAndTakesTheSizeOfWhatItHolds) {
  QeColumnPositioner column;
  column.setSpacing(4);
  QeGraphicsItem* a = child(&column, 10, 20);
  QeGraphicsItem* empty = child(&column, 15, 0);
  QeGraphicsItem* c = child(&column, 25, 30);
  EXPECT_EQ(0, a->pos().y);
  // The zero-height child gets neither a slot nor spacing, so c sits at 20 + 4 = 24 and the height
  // is 24 + 30 = 54.
  EXPECT_EQ(24, c->pos().y);
  EXPECT_EQ(54, column.rect().height);
  EXPECT_EQ(25, column.rect().width);
  EXPECT_EQ(3, column.positioned().size());
  // The empty child is still listed in positioned() but is marked as not laid out.
  EXPECT_FALSE(column.positioned()[1].laidOut);
  (void)empty;
  a->setVisible(false);
  // Hiding a also drops it from the layout, so c moves up to 0 and the column shrinks to c's 30.
  EXPECT_EQ(0, c->pos().y);
  EXPECT_EQ(30, column.rect().height);
}

TEST(Positioners, RowPlacesChildrenLeftToRightWithSpacing) {
  QeRowPositioner row;
  row.setSpacing(2);
  QeGraphicsItem* a = child(&row, 10, 5);
  QeGraphicsItem* b = child(&row, 20, 15);
  QeGraphicsItem* c = child(&row, 30, 10);
  b->setY(7);  // a row leaves y alone
  EXPECT_EQ(0, a->pos().x);
  // b follows a's 10 plus spacing 2, c sits at 12 + 20 + 2 = 34, the width ends at 34 + 30 = 64,
  // and the height is the tallest child, 15.
  EXPECT_EQ(12, b->pos().x);
  EXPECT_EQ(7, b->pos().y);
  EXPECT_EQ(34, c->pos().x);
  EXPECT_EQ(64, row.rect().width);
  EXPECT_EQ(15, row.rect().height);
  a->setWidth(20);  // a child's resize relays out
  // With a widened to 20, b moves to 22 and c to 22 + 20 + 2 = 44.
  EXPECT_EQ(22, b->pos().x);
  EXPECT_EQ(44, c->pos().x);
  row.setSpacing(0);
  // Spacing 0 packs the children together: width 20 + 20 + 30 = 70.
  EXPECT_EQ(20, b->pos().x);
  EXPECT_EQ(70, row.rect().width);
}

TEST(Positioners, RowWithoutVisibleChildrenTakesMinusTheSpacing) {
  QeRowPositioner row;
  QeGraphicsItem* a = child(&row, 10, 10);
  a->setVisible(false);
  row.setSpacing(6);
  // With nothing laid out, the width is no widths minus one spacing, 0 - 6 = -6, and the height
  // falls to 0.
  EXPECT_EQ(-6, row.rect().width);
  EXPECT_EQ(0, row.rect().height);
}

TEST(Positioners, ChildrenAddedRemovedOrDestroyedRelayTheRowOut) {
  QeRowPositioner row;
  row.setSpacing(1);
  QeGraphicsItem* a = child(&row, 10, 10);
  QeGraphicsItem* b = child(&row, 10, 10);
  QeGraphicsItem* c = child(&row, 10, 10);
  // Three 10-wide children with spacing 1 put c at 10 + 1 + 10 + 1 = 22.
  EXPECT_EQ(22, c->pos().x);
  QeGraphicsItem outside;
  // Reparenting b away removes it from the row and relays out, leaving c right after a at 11.
  b->setParentItem(&outside);
  EXPECT_EQ(11, c->pos().x);
  EXPECT_EQ(2, row.positioned().size());
  b->setX(50);  // no longer watched: the row stays as it is
  // The width stays 10 + 1 + 10 = 21 after b moves, because b's changes no longer reach the row.
  EXPECT_EQ(21, row.rect().width);
  // The row also sees a child's deletion: c becomes first at 0 and is the only positioned entry.
  delete a;
  EXPECT_EQ(0, c->pos().x);
  EXPECT_EQ(10, row.rect().width);
  EXPECT_EQ(1, row.positioned().size());
}

TEST(Positioners, ChildMovedByHandReturnsToItsPlace) {
  QeColumnPositioner column;
  QeGraphicsItem* a = child(&column, 10, 10);
  QeGraphicsItem* b = child(&column, 10, 10);
  QeGraphicsItem* c = child(&column, 10, 10);
  // A move is also a geometry change of the child, which relays the column out.
  c->setY(100);
  // The column puts c back at 10 + 10 = 20, since no spacing was set.
  EXPECT_EQ(20, c->pos().y);
  a->setVisible(false);
  EXPECT_EQ(0, b->pos().y);
  // Hiding a shifts b to 0 and c to 10.
  EXPECT_EQ(10, c->pos().y);
}

TEST(Positioners, AnchorCheckReportsConflictingChildAnchors) {
  g_lines.clear();
  // Installs captureLine so messages land in g_lines. The old sink is put back before the
  // assertions, so a failing ASSERT cannot return while the capture sink is still installed.
  QeDebug::Sink old = QeDebug::setSink(captureLine);
  QeRowPositioner row;
  row.setObjectName(QeString(L"buttons"));
  QeColumnPositioner column;
  column.setObjectName(QeString(L"pages"));
  QeGraphicsItem* inRow = child(&row, 10, 10);
  QeGraphicsItem* inColumn = child(&column, 10, 10);
  inRow->anchors()->setTop(QeAnchorLine(&row, QeAnchorLine::kTop));
  inColumn->anchors()->setLeft(QeAnchorLine(&column, QeAnchorLine::kLeft));
  // A top anchor inside a row and a left anchor inside a column run across each positioner's own
  // axis, so neither check writes a line.
  row.checkChildAnchors();
  column.checkChildAnchors();
  EXPECT_TRUE(g_lines.empty());
  EXPECT_FALSE(row.anchorConflict());
  // Horizontal anchors in the row and centerIn in the column clash with the axis each one lays
  // out, so each check writes exactly one line.
  inRow->anchors()->setLeft(QeAnchorLine(&row, QeAnchorLine::kLeft));
  inColumn->anchors()->setCenterIn(&column);
  row.checkChildAnchors();
  column.checkChildAnchors();
  QeDebug::setSink(old);
  ASSERT_EQ(2u, g_lines.size());
  // Each message starts with the positioner's object name and ends with a space.
  EXPECT_EQ(L"buttons Cannot specify left, right, horizontalCenter, fill or centerIn anchors for "
            L"items inside Row ",
            g_lines[0]);
  EXPECT_EQ(L"pages Cannot specify top, bottom, verticalCenter, fill or centerIn anchors for "
            L"items inside Column ",
            g_lines[1]);
}

TEST(Positioners, PositionersAreRegisteredItemsWithoutContents) {
  QeRowPositioner row;
  QeColumnPositioner column;
  // qeCast uses the registered type info: a row casts to the base positioner type, but a column is
  // not a row.
  EXPECT_NE(nullptr, qeCast<QeBasePositioner>(static_cast<QeRttiObject*>(&row)));
  EXPECT_EQ(nullptr, qeCast<QeRowPositioner>(static_cast<QeRttiObject*>(&column)));
  // Positioners carry kNoContents and report orientation 1 for a row and 2 for a column.
  EXPECT_TRUE(row.testFlag(QeGraphicsItem::kNoContents));
  EXPECT_EQ(1, row.orientation());
  EXPECT_EQ(2, column.orientation());
}

}  // namespace
