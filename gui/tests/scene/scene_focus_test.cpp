// Focus, Tab traversal, the grab stack and what the scene forgets when an item leaves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qegui/QeEvent.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsScene.h"

namespace {

std::vector<std::string>* g_log = nullptr;

void logFocus(QeGraphicsItem* owner, QeEvent* e) {
  const char* kind = e->type() == QeFocusInEvent::staticMetaClass() ? "in" : "out";
  g_log->push_back(std::string(kind) + ":" + owner->objectName().toUtf8() + ":" +
                   std::to_string(static_cast<QeFocusEvent*>(e)->reason));
}

// An item in a ring of siblings for Tab traversal.
class RingItem : public QeGraphicsItem {
 public:
  using QeGraphicsItem::QeGraphicsItem;
  QeGraphicsItem* focusNext() override { return next ? next : this; }
  QeGraphicsItem* focusPrevious() override { return previous ? previous : this; }
  RingItem* next = nullptr;
  RingItem* previous = nullptr;
};

class SceneFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    scene.setOwnsItems(true);
  }
  void TearDown() override { g_log = nullptr; }
  RingItem* focusable(const wchar_t* name, QeGraphicsItem* parent = nullptr) {
    RingItem* item = new RingItem(parent);
    item->setObjectName(QeString(name));
    item->setFlag(QeGraphicsItem::kFocusable, true);
    if (!parent) scene.addItem(item);  // focusable when added: it may become the Tab anchor
    item->setFocusPolicy(3);
    auto* h = new QeItemEventHandler(item);
    h->addCallback(QeFocusInEvent::staticMetaClass(), &logFocus);
    h->addCallback(QeFocusOutEvent::staticMetaClass(), &logFocus);
    item->setEventHandler(h);
    return item;
  }
  std::vector<std::string> log;
  QeGraphicsScene scene;
};

TEST_F(SceneFocus, FocusMovesWithEventsAndSkipsItemsThatCannotTakeIt) {
  RingItem* a = focusable(L"a");
  RingItem* b = focusable(L"b");
  QeGraphicsItem* plain = new QeGraphicsItem(nullptr, &scene);
  scene.setFocusItem(a, 7);
  scene.setFocusItem(a, 7);  // already focused: nothing
  scene.setFocusItem(b, 0);
  EXPECT_EQ(scene.focusItem(), b);
  EXPECT_EQ(scene.roleItem(QeGraphicsScene::LastFocusRole), a);
  // Unfocusable, hidden or disabled items count as null: the focus goes away.
  scene.setFocusItem(plain, 7);
  EXPECT_EQ(scene.focusItem(), nullptr);
  a->setEnabled(false);
  scene.setFocusItem(a, 7);
  EXPECT_EQ(scene.focusItem(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"in:a:7", "out:a:0", "in:b:0", "out:b:7"}));
  // A focus proxy takes the focus in the item's place.
  a->setEnabled(true);
  plain->setFocusProxy(a);
  scene.setFocusItem(plain, 7);
  EXPECT_EQ(scene.focusItem(), a);
  EXPECT_TRUE(plain->hasFocus());
}

TEST_F(SceneFocus, RemovingTheFocusedHoveredGrabbingItemClearsEverythingQuietly) {
  RingItem* b = focusable(L"b");  // the Tab anchor
  RingItem* a = focusable(L"a");
  scene.setFocusItem(a, 7);
  scene.setRoleItem(QeGraphicsScene::HoverRole, a);
  scene.grabMouse(b, false);
  scene.grabMouse(a, false);
  log.clear();
  scene.removeItem(a);
  EXPECT_TRUE(log.empty());  // no focus-out, no ungrab events
  EXPECT_EQ(scene.focusItem(), nullptr);
  EXPECT_FALSE(scene.hasFocusBit());
  EXPECT_EQ(scene.roleItem(QeGraphicsScene::HoverRole), nullptr);
  EXPECT_EQ(scene.roleItem(QeGraphicsScene::LastFocusRole), nullptr);
  EXPECT_EQ(scene.mouseGrabber(), b);
  EXPECT_FALSE(a->hasFocus());
  // Tab after the removal finds no stale focus item.
  EXPECT_TRUE(scene.moveFocus(true));
  EXPECT_EQ(scene.focusItem(), b);
  delete a;
}

TEST_F(SceneFocus, MoveFocusRestoresTheLastFocusItemOrStartsAtTheAnchor) {
  RingItem* a = focusable(L"a");
  RingItem* b = focusable(L"b");
  a->next = b;
  b->next = a;
  a->previous = b;
  b->previous = a;
  EXPECT_EQ(scene.roleItem(QeGraphicsScene::TabAnchorRole), a);  // the first focusable item
  EXPECT_TRUE(scene.moveFocus(true));
  EXPECT_EQ(scene.focusItem(), a);
  scene.clearFocus();
  log.clear();
  EXPECT_TRUE(scene.moveFocus(false));  // the last focus item comes back, reason Backtab
  EXPECT_EQ(log, (std::vector<std::string>{"in:a:2"}));
  // From a focused item Tab only moves into its descendants: b is a sibling.
  EXPECT_FALSE(scene.moveFocus(true));
  EXPECT_EQ(scene.focusItem(), a);

  QeGraphicsScene empty;
  EXPECT_FALSE(empty.moveFocus(true));  // no anchor
  scene.clearFocus();
  scene.activateFocus(7);
  EXPECT_EQ(scene.focusItem(), a);
}

TEST_F(SceneFocus, TabSkipsCandidatesWithoutTheTabBit) {
  RingItem* a = focusable(L"a");
  RingItem* b = focusable(L"b");
  a->next = b;
  b->next = a;
  a->setFocusPolicy(2);  // click only
  EXPECT_TRUE(scene.moveFocus(true));
  EXPECT_EQ(scene.focusItem(), b);
}

TEST(SceneGrabs, ImplicitGrabsGiveWayAndUngrabPopsEverythingAbove) {
  QeGraphicsScene scene;
  scene.setOwnsItems(true);
  QeGraphicsItem* a = new QeGraphicsItem(nullptr, &scene);
  QeGraphicsItem* b = new QeGraphicsItem(nullptr, &scene);
  QeGraphicsItem* c = new QeGraphicsItem(nullptr, &scene);
  scene.grabMouse(a, true);
  scene.grabMouse(b, true);  // the implicit grab of a goes first
  EXPECT_EQ(scene.grabStack().size(), 1);
  EXPECT_EQ(scene.mouseGrabber(), b);
  scene.grabMouse(b, true);  // again on top: now explicit
  EXPECT_FALSE(scene.sceneFlags() & QeGraphicsScene::kImplicitGrab);
  scene.grabMouse(c, false);
  scene.grabMouse(a, true);
  EXPECT_EQ(scene.grabStack().size(), 3);
  scene.releaseImplicitGrab();
  EXPECT_EQ(scene.lastGrabber(), a);
  EXPECT_EQ(scene.mouseGrabber(), c);
  scene.grabMouse(a, false);
  scene.ungrabMouse(b);  // takes c and a with it
  EXPECT_TRUE(scene.grabStack().isEmpty());
  scene.ungrabMouse(b);  // not on the stack: nothing
  EXPECT_EQ(scene.mouseGrabber(), nullptr);
}

}  // namespace
