// Event routing through the real scene: mouse targets come from the scene's items under the
// point (children before their parent, clip-children, the stale cache), grabs and the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qegui/QeEvent.h"
#include "qegui/QeEventDispatcher.h"
#include "qegui/QeEventHandler.h"
#include "qegui/QeGraphicsScene.h"

namespace {

std::vector<std::string>* g_log = nullptr;
// Every item that gets a press logs its name and accepts the press; pressAt reports the last name
// logged.
void accept(QeGraphicsItem* owner, QeEvent* e) {
  g_log->push_back(owner->objectName().toUtf8());
  e->setAccepted(true);
}

class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    scene.setOwnsItems(true);
  }
  void TearDown() override { g_log = nullptr; }
  QeGraphicsItem* item(const wchar_t* name, QeGraphicsItem* parent, double x, double y, double w,
                       double h) {
    QeGraphicsItem* i = new QeGraphicsItem(parent, parent ? nullptr : &scene);
    i->setObjectName(QeString(name));
    i->setGeometry(x, y, w, h);
    // Only button 1 is accepted, the button pressAt uses.
    i->setAcceptedMouseButtons(1, true);
    auto* handler = new QeItemEventHandler(i);
    handler->addCallback(QeMouseDownEvent::staticMetaClass(), &accept);
    i->setEventHandler(handler);
    return i;
  }
  std::string pressAt(int x, int y) {
    log.clear();
    QeMouseDownEvent e;
    e.button = 1;
    e.scenePos = QePoint(x, y);
    QeEventDispatcher::instance().propagate(&scene, &e);
    // An empty string means no item took the press.
    return log.empty() ? "" : log.back();
  }
  std::vector<std::string> log;
  QeGraphicsScene scene;
};

TEST_F(Routing, PressesGoToTheTopmostItemUnderThePoint) {
  QeGraphicsItem* parent = item(L"parent", nullptr, 0, 0, 100, 100);
  item(L"child", parent, 10, 10, 20, 20);
  QeGraphicsItem* outside = item(L"outside", parent, 120, 0, 20, 20);
  // Z 1 puts "over" above the parent, so it wins at (60, 60) where the two overlap.
  item(L"over", nullptr, 50, 50, 100, 100)->setZValue(1);
  struct Case {
    int x, y;
    const char* target;
  } cases[] = {{15, 15, "child"}, {5, 5, "parent"}, {60, 60, "over"}, {125, 5, "outside"},
               {300, 300, ""}};
  // "outside" lies beyond its parent's rectangle but is still hit while the parent does not clip;
  // (300, 300) hits nothing.
  for (const Case& c : cases) {
    // The hit cache is cleared before each press so no earlier answer carries over.
    scene.invalidateHitCache();
    EXPECT_EQ(pressAt(c.x, c.y), c.target) << c.x << "," << c.y;
  }
  // A parent that clips its children hides the one outside it.
  parent->setFlag(QeGraphicsItem::kClipsChildren, true);
  scene.invalidateHitCache();
  EXPECT_EQ(pressAt(125, 5), "");
  (void)outside;
}

TEST_F(Routing, TheCachedAnswerHoldsUntilInvalidatedAndTheGrabberWins) {
  QeGraphicsItem* a = item(L"a", nullptr, 0, 0, 50, 50);
  QeGraphicsItem* b = item(L"b", nullptr, 100, 0, 50, 50);
  EXPECT_EQ(pressAt(10, 10), "a");
  a->setPos(QePointF(200, 200));
  EXPECT_EQ(pressAt(10, 10), "a");  // stale, by design
  scene.invalidateHitCache();
  // Once the cache is invalidated, a now sits at (200, 200) and nothing lies under (10, 10).
  EXPECT_EQ(pressAt(10, 10), "");
  scene.grabMouse(b, false);
  // The grabber takes the press even though the point is far from it.
  EXPECT_EQ(pressAt(10, 10), "b");
  // Removing the grabber also drops the grab; b is then deleted by hand.
  scene.removeItem(b);
  EXPECT_EQ(scene.mouseGrabber(), nullptr);
  delete b;
}

TEST_F(Routing, KeysGoToTheFocusItemAndTheSceneHearsWhoAccepted) {
  QeGraphicsItem* edit = new QeGraphicsItem();
  edit->setObjectName(QeString(L"edit"));
  edit->setFlag(QeGraphicsItem::kFocusable, true);
  scene.addItem(edit);
  auto* handler = new QeItemEventHandler(edit);
  handler->addCallback(QeKeyDownEvent::staticMetaClass(), &accept);
  edit->setEventHandler(handler);
  // The callback is a captureless lambda, so it writes through a static variable.
  static QeGraphicsItem* acceptedBy;
  acceptedBy = nullptr;
  auto* sceneHandler = new QeSceneEventHandler(&scene);
  sceneHandler->setCallback(QeEventAcceptedEvent::staticMetaClass(), [](QeItemScene*, QeEvent* e) {
    acceptedBy = static_cast<QeSceneEvent*>(static_cast<QeEventAcceptedEvent*>(e)->acceptedEvent)
                     ->currentItem();
  });
  scene.setEventHandler(sceneHandler);
  QeKeyDownEvent before;
  // With no focus item, nobody accepts the key and sendEvent returns false.
  EXPECT_FALSE(scene.sendEvent(&before));
  scene.setFocusItem(edit, 7);
  QeKeyDownEvent after;
  EXPECT_TRUE(scene.sendEvent(&after));
  // The scene's handler learns from the accepted event which item took the key.
  EXPECT_EQ(acceptedBy, edit);
}

}  // namespace
