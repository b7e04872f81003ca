/*
 * Checks anchors that place and size an item from the edges of its parent or a sibling. A fixture
 * builds a fixed parent, sibling and anchored item, and swaps the debug sink so that every warning
 * lands in a file-scope list, which each SetUp clears and each TearDown stops filling. Table tests
 * drop the item's anchors and reset its geometry before each case, then compare position and size.
 * Other tests check which later changes of the targets are followed, that misuse is refused with
 * one warning naming the item, how margins take a common value, and that destroyed targets are
 * forgotten.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qegui/QeAnchors.h"
#include "qegui/QeDebug.h"
#include "qegui/QeGraphicsItem.h"

namespace {

std::vector<std::wstring> g_warnings;
// captureLine holds no state of its own, so lines go to this file-scope vector.
void captureLine(const QeString& line) { g_warnings.push_back(line.c_str()); }

// A parent at (50, 50) of 200 x 100 holding a sibling at (20, 30) of 40 x 10 and the anchored
// item of 30 x 20; debug lines are captured.
class Anchors : public ::testing::Test {
 protected:
  void SetUp() override {
    g_warnings.clear();
    old_ = QeDebug::setSink(captureLine);
    // The parent gets its geometry before the item exists. The item starts at (0, 0) with size 30
    // x 20, and its name prefixes every warning.
    parent.setGeometry(50, 50, 200, 100);
    sibling.setParentItem(&parent);
    sibling.setGeometry(20, 30, 40, 10);
    item = new QeGraphicsItem(&parent);
    item->setObjectName(QeString(L"okButton"));
    item->setSize(30, 20);
  }
  void TearDown() override { QeDebug::setSink(old_); }

  QeAnchorLine P(int bit) { return QeAnchorLine(&parent, bit); }
  QeAnchorLine S(int bit) { return QeAnchorLine(&sibling, bit); }
  // Builds the expected captured line: the name, a space, the message widened one ASCII character
  // at a time, and a trailing space.
  std::wstring warning(const char* text) {
    std::wstring w = L"okButton ";
    for (const char* c = text; *c; ++c) w += static_cast<wchar_t>(*c);
    return w + L" ";
  }

  QeDebug::Sink old_ = nullptr;
  QeGraphicsItem parent;
  QeGraphicsItem sibling;
  QeGraphicsItem* item = nullptr;  // owned by parent
};

// Position comes from pos, which is relative to the parent, while width and height come from rect.
QeRectF geometryOf(const QeGraphicsItem* i) {
  return QeRectF(i->pos().x, i->pos().y, i->rect().width, i->rect().height);
}

void expectGeometry(const QeGraphicsItem* i, double x, double y, double w, double h,
                    const char* what) {
  QeRectF g = geometryOf(i);
  EXPECT_EQ(x, g.x) << what;
  EXPECT_EQ(y, g.y) << what;
  EXPECT_EQ(w, g.width) << what;
  EXPECT_EQ(h, g.height) << what;
}

// Expected numbers trace the fixture. The parent is 200 x 100 with centre (100, 50). The sibling
// spans x 20 to 60 and y 30 to 40, with centre (40, 35). The item is 30 x 20.
TEST_F(Anchors, LinesFillAndCentreInPlaceTheItemAgainstParentAndSibling) {
  using L = QeAnchorLine;
  struct Case {
    const char* what;
    std::function<void(QeAnchors*)> set;
    double x, y, w, h;
  } cases[] = {
      {"left and right to parent with margins",
       [&](QeAnchors* a) {
         // The left edge at 10 and the right at 200 - 20 = 180 give width 170.
         a->setLeftMargin(10);
         a->setRightMargin(20);
         a->setLeft(P(L::kLeft));
         a->setRight(P(L::kRight));
       },
       10, 0, 170, 20},
      {"left to sibling's right",
       [&](QeAnchors* a) {
         a->setLeftMargin(5);
         // Sibling's right 60 plus 5 gives 65.
         a->setLeft(S(L::kRight));
       },
       65, 0, 30, 20},
      {"right to parent's right",
       [&](QeAnchors* a) {
         a->setRightMargin(20);
         // 200 - 20 - 30 = 150.
         a->setRight(P(L::kRight));
       },
       150, 0, 30, 20},
      {"horizontal centre to parent's", [&](QeAnchors* a) { a->setHorizontalCenter(P(L::kHorizontalCenter)); },
       85, 0, 30, 20},
      {"horizontal centre with offset",
       [&](QeAnchors* a) {
         a->setHorizontalCenterOffset(-5);
         a->setHorizontalCenter(S(L::kHorizontalCenter));
       },
       20 + 20 - 15 - 5, 0, 30, 20},
      {"top to sibling's bottom",
       [&](QeAnchors* a) {
         a->setTopMargin(2);
         // Sibling's bottom 40 plus 2 gives 42.
         a->setTop(S(L::kBottom));
       },
       0, 42, 30, 20},
      {"bottom to parent's bottom",
       [&](QeAnchors* a) {
         a->setBottomMargin(5);
         // 100 - 5 - 20 = 75.
         a->setBottom(P(L::kBottom));
       },
       0, 75, 30, 20},
      {"vertical centre to sibling's", [&](QeAnchors* a) { a->setVerticalCenter(S(L::kVerticalCenter)); },
       0, 25, 30, 20},
      {"top to parent, bottom to sibling's top (mixed stretch)",
       [&](QeAnchors* a) {
         a->setTopMargin(4);
         a->setTop(P(L::kTop));
         // The top at 4 and the bottom at the sibling's top, 30, stretch the height to 26.
         a->setBottom(S(L::kTop));
       },
       0, 4, 30, 26},
      {"left to sibling, horizontal centre to parent's (twice the stretch)",
       [&](QeAnchors* a) {
         a->setLeft(S(L::kLeft));
         // With the left at 20, the centre can sit at 100 only if the width is twice 80, so 160.
         a->setHorizontalCenter(P(L::kHorizontalCenter));
       },
       20, 0, 160, 20},
      {"baseline to sibling's baseline with offset",
       [&](QeAnchors* a) {
         a->setBaselineOffset(3);
         // The expected y of 33 is the sibling's 30 plus the offset 3.
         a->setAnchor(L::kBaseline, S(L::kBaseline));
       },
       0, 33, 30, 20},
      {"fill parent with common margin",
       [&](QeAnchors* a) {
         a->setMargins(5);
         // 5 inside each side gives 190 x 90.
         a->setFill(&parent);
       },
       5, 5, 190, 90},
      {"fill sibling", [&](QeAnchors* a) { a->setFill(&sibling); }, 20, 30, 40, 10},
      {"centre in parent", [&](QeAnchors* a) { a->setCenterIn(&parent); }, 85, 40, 30, 20},
      {"centre in sibling", [&](QeAnchors* a) { a->setCenterIn(&sibling); }, 25, 25, 30, 20},
  };
  for (const Case& c : cases) {
    // Dropping the anchors and restoring the geometry keep each case from inheriting the previous
    // one's lines or size.
    item->dropAnchors();
    item->setGeometry(0, 0, 30, 20);
    c.set(item->anchors());
    expectGeometry(item, c.x, c.y, c.w, c.h, c.what);
  }
  // None of these layouts warns.
  EXPECT_TRUE(g_warnings.empty());
}

TEST_F(Anchors, HalfOfAnOddWidthRoundsUp) {
  parent.setSize(20, 100);
  item->setWidth(7);
  // The parent's centre 10 minus half of 7, taken as 4, gives x 6.
  item->anchors()->setHorizontalCenter(P(QeAnchorLine::kHorizontalCenter));
  EXPECT_EQ(6, item->pos().x);
}

TEST_F(Anchors, ParentResizeReappliesButParentMoveDoesNot) {
  QeAnchors* a = item->anchors();
  a->setLeftMargin(10);
  a->setRightMargin(20);
  a->setLeft(P(QeAnchorLine::kLeft));
  a->setRight(P(QeAnchorLine::kRight));
  // 300 - 10 - 20 = 270.
  parent.setWidth(300);
  expectGeometry(item, 10, 0, 270, 20, "widened");
  item->setX(3);  // a stray move of the item itself is corrected
  EXPECT_EQ(10, item->pos().x);
  // The item's position is relative to its parent, so moving the parent leaves it as it was.
  parent.setPos(QePointF(400, 400));
  expectGeometry(item, 10, 0, 270, 20, "parent moved");
}

TEST_F(Anchors, SiblingMovesAndResizesAreFollowed) {
  item->anchors()->setLeft(S(QeAnchorLine::kRight));
  item->anchors()->setVerticalCenter(S(QeAnchorLine::kVerticalCenter));
  // The sibling's right 140, and its centre 65 minus 10, give (140, 55). At 10 x 30 the right is
  // 110 and the centre 75, so y becomes 65.
  sibling.setPos(QePointF(100, 60));
  expectGeometry(item, 140, 55, 30, 20, "moved");
  sibling.setSize(10, 30);
  expectGeometry(item, 110, 65, 30, 20, "resized");
}

TEST_F(Anchors, RightAnchoredItemKeepsItsRightEdgeWhenItsWidthChanges) {
  item->anchors()->setRightMargin(20);
  item->anchors()->setRight(P(QeAnchorLine::kRight));
  // The right edge stays at 180, so width 50 puts x at 130.
  item->setWidth(50);
  EXPECT_EQ(130, item->pos().x);
}

TEST_F(Anchors, MisuseWarnsWithTheObjectNameAndChangesNothing) {
  QeGraphicsItem stranger(&sibling);  // a nephew: neither parent nor sibling
  using L = QeAnchorLine;
  struct Case {
    std::function<void(QeAnchors*)> call;
    const char* message;
  } cases[] = {
      {[&](QeAnchors* a) { a->setTop(L()); }, "Cannot anchor to a null item."},
      {[&](QeAnchors* a) { a->setRight(P(L::kTop)); },
       "Cannot anchor a horizontal edge to a vertical edge."},
      {[&](QeAnchors* a) { a->setBottom(P(L::kHorizontalCenter)); },
       "Cannot anchor a vertical edge to a horizontal edge."},
      {[&](QeAnchors* a) { a->setRight(L(&stranger, L::kRight)); },
       "Cannot anchor to an item that isn't a parent or sibling."},
      {[&](QeAnchors* a) { a->setRight(L(item, L::kLeft)); }, "Cannot anchor item to self."},
      {[&](QeAnchors* a) { a->setHorizontalCenter(P(L::kHorizontalCenter)); },
       "Cannot specify left, right, and hcenter anchors."},
      {[&](QeAnchors* a) { a->setVerticalCenter(P(L::kVerticalCenter)); },
       "Cannot specify top, bottom, and vcenter anchors."},
      {[&](QeAnchors* a) { a->setAnchor(L::kBaseline, S(L::kBaseline)); },
       "Baseline anchor cannot be used in conjunction with top, bottom, or vcenter anchors."},
      {[&](QeAnchors* a) { a->setFill(&stranger); },
       "Cannot anchor to an item that isn't a parent or sibling."},
      {[&](QeAnchors* a) { a->setCenterIn(&stranger); },
       "Cannot anchor to an item that isn't a parent or sibling."},
  };
  // Before the bad calls the item spans x 0 to 60 and y 30 to 100. Two horizontal and two vertical
  // lines are in use, which is why hcentre, vcentre and baseline are refused.
  QeAnchors* a = item->anchors();
  a->setLeft(P(L::kLeft));
  a->setRight(S(L::kRight));
  a->setTop(S(L::kTop));
  a->setBottom(P(L::kBottom));
  const QeRectF before = geometryOf(item);
  const int used = a->usedLines();
  // Each bad call must produce exactly one warning and leave the lines, fill, centre-in and
  // geometry as they were.
  for (const Case& c : cases) {
    g_warnings.clear();
    c.call(a);
    ASSERT_EQ(1u, g_warnings.size()) << c.message;
    EXPECT_EQ(warning(c.message), g_warnings[0]);
    EXPECT_EQ(used, a->usedLines()) << c.message;
    EXPECT_EQ(S(L::kRight), a->right()) << c.message;
    EXPECT_EQ(P(L::kBottom), a->bottom()) << c.message;
    EXPECT_EQ(nullptr, a->fill());
    EXPECT_EQ(nullptr, a->centerIn());
    QeRectF now = geometryOf(item);
    EXPECT_TRUE(now.x == before.x && now.y == before.y && now.width == before.width &&
                now.height == before.height)
        << c.message;
  }
}

TEST_F(Anchors, SettingTheSameLineAgainDoesNothing) {
  item->anchors()->setLeft(S(QeAnchorLine::kRight));
  // 60 is the sibling's right edge.
  item->setX(0);  // followed back at once
  EXPECT_EQ(60, item->pos().x);
  // Repeating the same line neither warns nor changes anything.
  item->anchors()->setLeft(S(QeAnchorLine::kRight));
  EXPECT_TRUE(g_warnings.empty());
}

TEST_F(Anchors, ResettingAnAnchoredLineIsRefusedAndTheItemGoesOnFollowing) {
  QeAnchors* a = item->anchors();
  a->resetLeft();  // null line: nothing at all
  EXPECT_TRUE(g_warnings.empty());
  a->setLeft(S(QeAnchorLine::kRight));
  // Resetting a set line is refused with the null-item warning, and the left line stays in use.
  a->resetLeft();
  ASSERT_EQ(1u, g_warnings.size());
  EXPECT_EQ(warning("Cannot anchor to a null item."), g_warnings[0]);
  EXPECT_EQ(QeAnchorLine::kLeft, a->usedLines());
  // Following goes on: the sibling's right edge moves to 40.
  sibling.setX(0);
  EXPECT_EQ(40, item->pos().x);
}

TEST_F(Anchors, ResettingFillOrCentreInLeavesTheItemWhereItIs) {
  QeAnchors* a = item->anchors();
  a->setFill(&sibling);
  // After the reset the item keeps the sibling's last geometry and ignores later sibling changes.
  a->resetFill();
  sibling.setGeometry(0, 0, 5, 5);
  expectGeometry(item, 20, 30, 40, 10, "fill reset");
  // Centring the 40 x 10 item in the 200 x 100 parent gives (80, 45), which stays through the
  // reset and the resize.
  a->setCenterIn(&parent);
  a->resetCenterIn();
  parent.setSize(400, 400);
  expectGeometry(item, 80, 45, 40, 10, "centre reset");
  EXPECT_EQ(nullptr, a->fill());
  EXPECT_EQ(nullptr, a->centerIn());
  EXPECT_TRUE(g_warnings.empty());
}

TEST_F(Anchors, CommonMarginFillsOnlyMarginsWithoutAValueOfTheirOwn) {
  QeAnchors* a = item->anchors();
  a->setLeftMargin(3);
  a->setMargins(8);
  // An explicit margin is kept, while the others take the common value.
  EXPECT_EQ(3, a->leftMargin());
  EXPECT_EQ(8, a->rightMargin());
  EXPECT_EQ(8, a->topMargin());
  EXPECT_EQ(8, a->bottomMargin());
  a->setMargins(2);  // margins that followed the old common margin follow the new one
  EXPECT_EQ(3, a->leftMargin());
  EXPECT_EQ(2, a->rightMargin());
}

TEST_F(Anchors, ButtonKeepsItsRowAnchorThroughAllResets) {
  QeAnchors* a = item->anchors();
  a->setRightMargin(4);
  a->setRight(S(QeAnchorLine::kRight));
  // Each reset here either finds no line or is refused, so the right line to the sibling stays.
  a->resetLeft();
  a->resetRight();
  a->resetTop();
  a->resetBottom();
  a->resetHorizontalCenter();
  a->resetVerticalCenter();
  a->resetBaseline();
  a->resetFill();
  a->resetCenterIn();
  a->setMargins(0);
  a->setRightMargin(0);
  a->setRightMargin(10);
  item->setWidth(72);
  EXPECT_EQ(S(QeAnchorLine::kRight), a->right());
  // The sibling's right 60, minus margin 10 and width 72, gives -22.
  EXPECT_EQ(20 + 40 - 72 - 10, item->pos().x);
}

TEST_F(Anchors, SiblingsAnchoredToEachOtherStopWithALoopWarning) {
  // Each item's left edge follows the other's right edge. The test needs only one captured line
  // naming a horizontal loop; other warnings may come too.
  QeGraphicsItem* other = new QeGraphicsItem(&parent);
  other->setSize(10, 10);
  item->anchors()->setLeft(QeAnchorLine(other, QeAnchorLine::kRight));
  other->anchors()->setLeft(QeAnchorLine(item, QeAnchorLine::kRight));
  ASSERT_FALSE(g_warnings.empty());
  bool sawLoop = false;
  for (const std::wstring& w : g_warnings)
    sawLoop = sawLoop || w.find(L"Possible anchor loop detected on horizontal anchor.") !=
                             std::wstring::npos;
  EXPECT_TRUE(sawLoop);
}

TEST_F(Anchors, DestroyedTargetIsForgottenAndTheItemStays) {
  QeGraphicsItem* target = new QeGraphicsItem(&parent);
  target->setGeometry(10, 10, 20, 20);
  item->anchors()->setLeft(QeAnchorLine(target, QeAnchorLine::kRight));
  // The target's centre x is 20, so centring the 30-wide item puts it at 5.
  item->anchors()->setCenterIn(target);
  // Deleting the target clears every line and the centre-in target, but the item stays where it
  // was.
  delete target;
  EXPECT_EQ(0, item->anchors()->usedLines());
  EXPECT_EQ(QeAnchorLine(), item->anchors()->line(QeAnchorLine::kLeft));
  EXPECT_EQ(nullptr, item->anchors()->centerIn());
  EXPECT_EQ(5, item->pos().x);  // where centring last put it
}

TEST_F(Anchors, DroppedOrDestroyedAnchorsNoLongerWatchTheirTargets) {
  item->anchors()->setLeftMargin(7);
  item->anchors()->setLeft(S(QeAnchorLine::kRight));
  // Dropping clears the lines and margins and stops the following, so the item stays at 60 + 7 =
  // 67.
  item->dropAnchors();
  sibling.setX(100);
  EXPECT_EQ(67, item->pos().x);
  EXPECT_EQ(0, item->anchors()->leftMargin());
  EXPECT_EQ(0, item->anchors()->usedLines());
  item->anchors()->setTop(S(QeAnchorLine::kBottom));
  delete item;  // its anchors go with it; the sibling's later changes reach no one
  item = nullptr;
  // This change must reach no deleted anchors. Only the sibling is left as the parent's child.
  sibling.setGeometry(1, 2, 3, 4);
  EXPECT_EQ(1, parent.children().size());
}

TEST_F(Anchors, FillAndCentreInAcceptTheItemItself) {
  // An edge line aimed at the item itself warns, but fill and centre-in accept the item silently.
  item->anchors()->setCenterIn(item);
  EXPECT_EQ(item, item->anchors()->centerIn());
  EXPECT_TRUE(g_warnings.empty());
}

}  // namespace
