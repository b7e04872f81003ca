// Item, window and application interfaces: values and roles per class, names, states, the
// hidden widget, actions, relations and navigation by edge midpoints.
#include <windows.h>

#include "access_fixture.h"
#include "qegui/QeAccessibleApplication.h"
#include "qegui/QeAccessibleItem.h"
#include "qegui/QeCheckBox.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeEventsMore.h"
#include "qegui/QeGraphicsScene.h"
#include "qegui/QeImageWidget.h"
#include "qegui/QeLabel.h"
#include "qegui/QeProgressBar.h"
#include "qegui/QePushButton.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeScrollBar.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeTitleBar.h"

namespace {

using A = QeAccessibleInterface;

// Adds event recording to the access fixture: widgets connected through record report each
// published event here, so a test can check which events an accessible action raised and count
// them across several actions.
class AccessibleItem : public AccessWindow, public QeReceiverAnchor {
 protected:
  // Receives every event connected by record. The class name is stored as UTF-8 so it compares
  // directly with std::string literals, and the sender is kept at the same index.
  void published(QeGraphicsItem* sender, QeEvent* e) {
    events.push_back(e->metaObject()->name().toUtf8());
    senders.push_back(sender);
  }
  // Only events of class c from w reach published; a widget can be recorded for several classes,
  // one call each.
  void record(QeWidgetItem* w, const QeMetaClass* c) {
    w->signalDispatch()->connect(c, this, &AccessibleItem::published);
  }
  // events and senders grow together and are never cleared within a test, so later counts include
  // every earlier action.
  std::vector<std::string> events;
  std::vector<QeGraphicsItem*> senders;
};

// Each case pairs an item with its expected role and Value text. A progress bar's fraction is
// shown as a rounded percentage: 0.456 gives 45.6 and then "46", 0.004 gives 0.4 and then "0", and
// 1 gives "100".
TEST_F(AccessibleItem, ValueAndRoleFollowTheClass) {
  QeCheckBox* unchecked = add<QeCheckBox>(10, 10);
  unchecked->setText(QeString(L"Agree"));
  QeCheckBox* checked = add<QeCheckBox>(10, 40);
  checked->setText(QeString(L"Agree"));
  checked->setChecked(true);
  QeCheckBox* bare = add<QeCheckBox>(10, 70);
  QePushButton* button = add<QePushButton>(10, 100);
  button->setText(QeString(L"Go"));
  // Each call adds a separate bar at the same place, so every progress case inspects its own item.
  auto progress = [&](double v) {
    QeProgressBar* p = add<QeProgressBar>(10, 130, 100, 10);
    p->value = v;
    return p;
  };
  QeGraphicsSimpleTextItem* simple = add<QeGraphicsSimpleTextItem>(10, 150);
  simple->setText(QeString(L"plain text"));
  QeLabel* label = add<QeLabel>(10, 170);
  label->setText(QeString(L"label"));
  struct Case {
    QeGraphicsItem* item;
    int role;
    const wchar_t* value;
  } cases[] = {
      {unchecked, A::RolePushButton, L"UncheckedAgree"},
      {checked, A::RolePushButton, L"$CheckedAgree"},
      {bare, A::RolePushButton, L"Unchecked"},
      {button, A::RolePushButton, L"Go"},
      {progress(0.45), A::RoleProgressBar, L"45"},
      {progress(1), A::RoleProgressBar, L"100"},
      {progress(0.004), A::RoleProgressBar, L"0"},
      {progress(0.456), A::RoleProgressBar, L"46"},
      {simple, A::RoleClient, L"plain text"},
      {label, A::RoleStaticText, L""},
      {add<QeTitleBar>(0, 0), A::RoleTitleBar, L""},
      {add<QeImageWidget>(0, 0), A::RoleImage, L""},
      {add<QeScrollBar>(0, 0), A::RoleScrollBar, L""},
      {add<QeGraphicsItem>(0, 0, 5, 5), A::RoleClient, L""},
  };
  // SCOPED_TRACE puts the item's class name into any failure from this iteration, since the cases
  // carry no label of their own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->metaObject()->name().toUtf8());
    Iface i = ifaceOf(c.item);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->role(0), c.role);
    EXPECT_EQ(text(*i, A::Value), c.value);
  }
}

TEST_F(AccessibleItem, NamesComeFromTheAccessibleNameThenTheButtonTextThenNoNameWidget) {
  QePushButton* named = add<QePushButton>(0, 0);
  named->setText(QeString(L"OK"));
  named->setAccessibleName(QeString(L"okBtn"));
  QePushButton* unnamed = add<QePushButton>(0, 40);
  unnamed->setText(QeString(L"Cancel"));
  QeGraphicsItem* plain = add<QeGraphicsItem>(0, 80, 10, 10);
  // The accessible name wins over the button text, the text wins over the fallback, and a plain
  // item with neither gets the fixed fallback name.
  EXPECT_EQ(text(*ifaceOf(named), A::Name), L"okBtn");
  EXPECT_EQ(text(*ifaceOf(unnamed), A::Name), L"Cancel");
  EXPECT_EQ(text(*ifaceOf(plain), A::Name), L"NoNameWidget");
  // A window without an accessible name is named by its title, for itself only.
  window->setWindowTitle(QeString(L"Setup"));
  Iface w = ifaceOf(window);
  EXPECT_EQ(text(*w, A::Name), L"Setup");
  // Child 1 of the window does not take the title; it gets the fallback name instead.
  EXPECT_EQ(text(*w, A::Name, 1), L"NoNameWidget");
  // Once set, the accessible name replaces the title as the window's own name.
  window->setAccessibleName(QeString(L"SetupMainWindow"));
  EXPECT_EQ(text(*w, A::Name), L"SetupMainWindow");
}

TEST_F(AccessibleItem, HiddenWidgetIsInvisibleWithoutRectangleAndNotAChild) {
  QePushButton* shown = add<QePushButton>(10, 10);
  QeLabel* hidden = add<QeLabel>(10, 50, 30, 10);
  hidden->setVisible(false);
  Iface h = ifaceOf(hidden);
  // Hiding sets the invisible state and turns the rectangle into (0, 0, -1, -1), which has no
  // area.
  EXPECT_EQ(h->state(0) & A::StateInvisible, A::StateInvisible);
  EXPECT_EQ(h->rect(0), QeRect(0, 0, -1, -1));
  Iface w = ifaceOf(window);
  // Child indices start at 1, and 0 means "not a child". The hidden label is not counted and gets
  // index 0, while the button is child 1.
  EXPECT_EQ(w->childCount(), 1);
  EXPECT_EQ(w->indexOfChild(h.get()), 0);
  EXPECT_EQ(w->indexOfChild(ifaceOf(shown).get()), 1);
  // Shown again, it is listed after the button.
  hidden->setVisible(true);
  EXPECT_EQ(w->childCount(), 2);
  EXPECT_EQ(w->indexOfChild(h.get()), 2);
  // Showing clears the invisible bit again.
  EXPECT_EQ(h->state(0) & A::StateInvisible, 0);
}

TEST_F(AccessibleItem, WindowListsItsPopupLayerAfterItsOwnChildren) {
  // The popup is created before the window's own item, yet the list still puts it second, so the
  // order comes from the layer and not from creation.
  QeGraphicsItem* popup = new QeGraphicsItem(window->popupLayer());
  popup->setSize(10, 10);
  QeGraphicsItem* own = add<QeGraphicsItem>(0, 0, 10, 10);
  QeAccessibleWindow w(window, A::RoleClient, QeString());
  QeVector<QeGraphicsItem*> list = w.accessibleChildren();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0], own);
  EXPECT_EQ(list[1], popup);
  // Child 2 is the popup and answers with the client role; 3 is past the two children and gives 0.
  EXPECT_EQ(w.role(2), A::RoleClient);
  EXPECT_EQ(w.role(3), 0);
}

TEST_F(AccessibleItem, StatesOfWidgetsAndWindows) {
  QePushButton* b = add<QePushButton>(10, 10);
  QeGraphicsItem* plain = add<QeGraphicsItem>(0, 0, 5, 5);
  Iface ib = ifaceOf(b);
  // An enabled button is only focusable; disabling it adds the unavailable state.
  EXPECT_EQ(ib->state(0), A::StateFocusable);
  b->setEnabled(false);
  EXPECT_EQ(ib->state(0), A::StateFocusable + A::StateUnavailable);
  // A button asked about child 1 gives 0 because it has no such child, and a plain item that takes
  // no focus has no state bits.
  EXPECT_EQ(ib->state(1), 0);
  EXPECT_EQ(ifaceOf(plain)->state(0), 0);
  Iface w = ifaceOf(window);
  // The window is movable and sizeable; clearing kResizable removes only the sizeable bit.
  EXPECT_EQ(w->state(0) & (A::StateMovable | A::StateSizeable), A::StateMovable | A::StateSizeable);
  window->setAttribute(QeFrameWindow::kResizable, false);
  EXPECT_EQ(w->state(0) & (A::StateMovable | A::StateSizeable), A::StateMovable);
}

TEST_F(AccessibleItem, DefaultActionClicksAButtonTogglesACheckBoxAndRefusesDisabledWidgets) {
  QePushButton* b = add<QePushButton>(10, 10);
  record(b, QeMouseClickedEvent::staticMetaClass());
  Iface ib = ifaceOf(b);
  EXPECT_EQ(text(*ib, A::Name), L"NoNameWidget");
  // The default action is named SetFocus. Running it on the button publishes one click event and
  // gives the button focus.
  EXPECT_EQ(std::wstring(ib->actionText(A::DefaultAction, A::Name, 0).c_str()), L"SetFocus");
  EXPECT_TRUE(ib->doAction(A::DefaultAction, 0, nullptr));
  EXPECT_EQ(events, std::vector<std::string>{"QeMouseClickedEvent"});
  EXPECT_TRUE(b->hasFocus());
  EXPECT_EQ(ib->state(0) & A::StateFocused, A::StateFocused);
  // Only the object itself, and only the default action or SetFocus.
  EXPECT_FALSE(ib->doAction(A::DefaultAction, 1, nullptr));
  EXPECT_FALSE(ib->doAction(A::Press, 0, nullptr));
  // SetFocus is accepted like the default action and publishes a second click, so the count
  // reaches 2.
  EXPECT_TRUE(ib->doAction(A::SetFocus, 0, nullptr));
  EXPECT_EQ(events.size(), 2u);

  QeCheckBox* box = add<QeCheckBox>(10, 50);
  record(box, QeCheckBoxEvent::staticMetaClass());
  Iface ic = ifaceOf(box);
  // Each default action toggles the box and publishes one check box event, first on and then off,
  // taking the count from 2 to 4.
  EXPECT_TRUE(ic->doAction(A::DefaultAction, 0, nullptr));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(ic->doAction(A::DefaultAction, 0, nullptr));
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(events.size(), 4u);

  b->setEnabled(false);
  box->setEnabled(false);
  // Disabled widgets refuse the action, publish nothing and keep their state.
  EXPECT_FALSE(ib->doAction(A::DefaultAction, 0, nullptr));
  EXPECT_FALSE(ic->doAction(A::DefaultAction, 0, nullptr));
  EXPECT_FALSE(box->isChecked());
  // An item that takes no focus has no default action to run.
  EXPECT_FALSE(ifaceOf(add<QeGraphicsItem>(0, 0, 5, 5))->doAction(A::DefaultAction, 0, nullptr));
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(AccessibleItem, ActionTextsOfTheBaseTable) {
  // A plain item answers action texts from one shared table, but only for child 0. An unknown
  // action number, or a text kind the table lacks, gives an empty string.
  Iface i = ifaceOf(add<QeGraphicsItem>(0, 0, 5, 5));
  struct Case {
    int action, kind, child;
    const wchar_t* text;
  } cases[] = {
      {A::Press, A::Name, 0, L"Press"},
      {A::Press, A::Accelerator, 0, L"Space"},
      {A::SetFocus, A::Description, 0, L"Passes focus to this widget"},
      {A::AddToSelection, A::Name, 0, L"AddToSelection"},
      {A::DefaultAction, A::Description, 0, L"Passes focus to this widget"},
      {A::Press, A::Name, 1, L""},
      {-12, A::Name, 0, L""},
      {A::Increase, A::Help, 0, L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::wstring(i->actionText(c.action, c.kind, c.child).c_str()), c.text)
        << c.action << " " << c.kind << " " << c.child;
  // The table holds texts, yet the item reports no actions of its own.
  EXPECT_EQ(i->actionCount(0), 0);
}

TEST_F(AccessibleItem, RectangleIsTheScreenOriginAndWholeSize) {
  QeGraphicsItem* parent = add<QeGraphicsItem>(20, 30, 200, 100);
  QeGraphicsItem* child = add<QeGraphicsItem>(5, 7, 40.7, 10.2, parent);
  const QePointF origin = child->mapToScene(QePointF(0, 0));
  const int x = qeRound(origin.x), y = qeRound(origin.y);
  // The child's origin is mapped to the scene and rounded, and its size is cut to whole pixels
  // with inclusive right and bottom edges. So width 40.7 gives x + 39 and height 10.2 gives y + 9.
  EXPECT_EQ(ifaceOf(child)->rect(0), QeRect(x, y, x + 39, y + 9));
  Iface p = ifaceOf(parent);
  // childAt answers 1 for a point on the child, 0 for a point on the parent itself and -1 for a
  // point outside the parent.
  EXPECT_EQ(p->childAt(x + 1, y + 1), 1);
  EXPECT_EQ(p->childAt(x + 100, y + 50), 0);
  EXPECT_EQ(p->childAt(x - 100, y), -1);
}

// A start button and candidates laid out so that the nearest edge midpoint and the nearest
// centre disagree.
TEST_F(AccessibleItem, NavigationPicksTheNearestEdgeMidpointInThatDirection) {
  // From the start's right edge midpoint (140, 110), nearEdge's left midpoint (150, 140) is about
  // 31.6 away and nearCentre's (190, 110) is 50 away. Centre to centre, nearCentre is closer: 80
  // against about 133.4.
  QeGraphicsItem* start = add<QeGraphicsItem>(100, 100, 40, 20);
  QeGraphicsItem* nearCentre = add<QeGraphicsItem>(190, 100, 20, 20);
  QeGraphicsItem* nearEdge = add<QeGraphicsItem>(150, 130, 200, 20);
  // This item's left midpoint (141, 110) is only 1 away, so skipping it shows that hidden items
  // are not candidates.
  QeGraphicsItem* hiddenCloser = add<QeGraphicsItem>(141, 100, 5, 20);
  hiddenCloser->setVisible(false);
  QeGraphicsItem* above = add<QeGraphicsItem>(100, 40, 40, 20);
  nearCentre->setObjectName(QeString(L"nearCentre"));
  Iface i = ifaceOf(start);
  QeAccessibleInterface* t = nullptr;
  // On success the interface written to t belongs to the caller, who deletes it.
  ASSERT_EQ(i->navigate(A::Right, 0, &t), 0);
  EXPECT_EQ(t->object(), nearEdge);
  delete t;
  // above's bottom midpoint (120, 60) lies 40 above the start's top midpoint (120, 100).
  ASSERT_EQ(i->navigate(A::Up, 0, &t), 0);
  EXPECT_EQ(t->object(), above);
  delete t;
  // No candidate lies left of x = 100, so navigation returns -1 and leaves the out pointer null.
  EXPECT_EQ(i->navigate(A::Left, 0, &t), -1);
  EXPECT_EQ(t, nullptr);
  // From the wide candidate, moving left finds the start, not itself.
  ASSERT_EQ(ifaceOf(nearEdge)->navigate(A::Left, 0, &t), 0);
  EXPECT_EQ(t->object(), start);
  delete t;
  ASSERT_EQ(ifaceOf(above)->navigate(A::Down, 0, &t), 0);
  EXPECT_EQ(t->object(), start);
  delete t;
}

TEST_F(AccessibleItem, NavigationByTreeAndFocus) {
  QeGraphicsItem* parent = add<QeGraphicsItem>(0, 0, 300, 300);
  QeGraphicsItem* a = add<QeGraphicsItem>(0, 0, 10, 10, parent);
  // A button of zero size still counts as the parent's child 2.
  QePushButton* b = add<QePushButton>(50, 0, 0, 0, parent);
  Iface ip = ifaceOf(parent);
  QeAccessibleInterface* t = nullptr;
  // Child and Sibling take 1-based indices into the parent's children, and index 3 is past the two
  // children.
  ASSERT_EQ(ip->navigate(A::Child, 2, &t), 0);
  EXPECT_EQ(t->object(), b);
  EXPECT_EQ(t->role(0), A::RolePushButton);
  delete t;
  EXPECT_EQ(ip->navigate(A::Child, 3, &t), -1);
  ASSERT_EQ(ifaceOf(a)->navigate(A::Sibling, 2, &t), 0);
  EXPECT_EQ(t->object(), b);
  delete t;
  ASSERT_EQ(ifaceOf(a)->navigate(A::Ancestor, 1, &t), 0);
  EXPECT_EQ(t->object(), parent);
  delete t;
  // Above the top-level item comes the application, and nothing beyond it.
  int levels = 0;
  // The loop counts a itself and every item above it, so asking for that many ancestors steps one
  // past the top-level item, onto the application.
  for (QeGraphicsItem* p = a; p; p = p->parentItem()) ++levels;
  ASSERT_EQ(ifaceOf(a)->navigate(A::Ancestor, levels, &t), 0);
  EXPECT_EQ(t->object(), app);
  EXPECT_EQ(t->role(0), A::RoleApplication);
  delete t;
  EXPECT_EQ(ifaceOf(a)->navigate(A::Ancestor, levels + 1, &t), -1);

  // Before the scene holds focus no descendant is focused, so FocusChild fails.
  EXPECT_EQ(ip->navigate(A::FocusChild, 1, &t), -1);
  window->graphicsScene()->activateFocus(QeGraphicsScene::OtherFocusReason);
  b->setFocus();
  ASSERT_TRUE(b->hasFocus());
  ASSERT_EQ(ip->navigate(A::FocusChild, 1, &t), 0);
  EXPECT_EQ(t->object(), b);
  delete t;
  // The focused button lies outside a, so a has no focus child.
  EXPECT_EQ(ifaceOf(a)->navigate(A::FocusChild, 1, &t), -1);
}

TEST_F(AccessibleItem, RelationsBetweenItems) {
  QeGraphicsItem* parent = add<QeGraphicsItem>(0, 0, 300, 300);
  QeGraphicsItem* left = add<QeGraphicsItem>(0, 100, 20, 20, parent);
  QeGraphicsItem* right = add<QeGraphicsItem>(100, 0, 20, 20, parent);
  QeGraphicsItem* overlap = add<QeGraphicsItem>(10, 110, 20, 20, parent);
  QeGraphicsItem* inner = add<QeGraphicsItem>(1, 1, 5, 5, left);
  QeGraphicsItem* deeper = add<QeGraphicsItem>(1, 1, 2, 2, inner);
  Iface il = ifaceOf(left);
  // mine and theirs pick child indices, with 0 for the object itself. Side flags say where left
  // lies from the other: left at (0, 100) against right at (100, 0) is Left and Down.
  struct Case {
    QeGraphicsItem* other;
    int mine, theirs;
    int relation;
  } cases[] = {
      {left, 0, 0, A::Self},
      {left, 0, 2, A::Ancestor},
      {left, 1, 0, A::Child},
      {parent, 0, 0, A::Child},
      {inner, 0, 0, A::Ancestor},
      {deeper, 0, 0, A::Ancestor},
      {right, 0, 0, A::Sibling | A::Left | A::Down},
      {overlap, 0, 0, A::Sibling | A::Covered},
  };
  for (const Case& c : cases)
    EXPECT_EQ(il->relationOf(c.mine, ifaceOf(c.other).get(), c.theirs), c.relation)
        << c.other->rect().x << " " << c.mine << " " << c.theirs;
  // overlap (10, 110) intersects left (0, 100, 20 x 20). Left reports itself Covered and overlap
  // reports Covers, while the direct child inner reports Child.
  EXPECT_EQ(ifaceOf(inner)->relationOf(0, il.get(), 0), A::Child);
  // deeper is two levels below left, so it is a Descendent rather than a Child.
  EXPECT_EQ(ifaceOf(deeper)->relationOf(0, il.get(), 0), A::Descendent);
  EXPECT_EQ(ifaceOf(overlap)->relationOf(0, il.get(), 0), A::Sibling | A::Covers);
  // An item and the application give 0 from this call.
  EXPECT_EQ(il->relationOf(0, ifaceOf(app).get(), 0), 0);
}

TEST_F(AccessibleItem, ApplicationListsItsShownWindows) {
  QeAccessibleApplication a(app);
  // With no window shown, the application has no children and refuses its action, yet it still
  // names and describes the action and counts one.
  EXPECT_EQ(a.childCount(), 0);
  EXPECT_EQ(a.role(0), A::RoleApplication);
  EXPECT_FALSE(a.doAction(0, 0, nullptr));
  EXPECT_EQ(std::wstring(a.actionText(0, A::Name, 0).c_str()), L"Activate");
  EXPECT_EQ(std::wstring(a.actionText(1, A::Description, 0).c_str()),
            L"Activates the program's main window");
  EXPECT_EQ(a.actionCount(0), 1);
  window->setWindowTitle(QeString(L"Main"));
  // Showing without activation makes the window the application's child 1, and any item then has
  // the application as its ancestor.
  window->show(SW_SHOWNOACTIVATE);
  ASSERT_NE(window->winId(), nullptr);
  EXPECT_EQ(a.childCount(), 1);
  EXPECT_EQ(a.indexOfChild(ifaceOf(window).get()), 1);
  EXPECT_EQ(a.relationOf(0, ifaceOf(add<QeGraphicsItem>(0, 0, 5, 5)).get(), 0), A::Ancestor);
  QeAccessibleInterface* t = nullptr;
  ASSERT_EQ(a.navigate(A::Child, 1, &t), 0);
  EXPECT_EQ(t->object(), window);
  delete t;
  // The first point falls on the window, child 1; the second is outside every shown window and
  // gives -1.
  EXPECT_EQ(a.childAt(45, 35), 1);
  EXPECT_EQ(a.childAt(5, 5), -1);
  // Its action activates the window; the name is the active window's title.
  EXPECT_TRUE(a.doAction(0, 0, nullptr));
  ASSERT_EQ(GetActiveWindow(), window->winId());
  EXPECT_EQ(std::wstring(a.text(A::Name, 0).c_str()), L"Main");
  // With the window active, the application reports focus and its focus child is the window.
  EXPECT_EQ(a.state(0), A::StateFocused);
  ASSERT_EQ(a.navigate(A::FocusChild, 1, &t), 0);
  EXPECT_EQ(t->object(), window);
  delete t;
}

}  // namespace
