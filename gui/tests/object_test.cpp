/*
 * Tests the object layer: class registration and RTTI, counted references and their block
 * registry, receiver anchors, the owner tree with guards, the delete-later queue and named
 * property accessors. The test classes are registered at namespace scope with QE_REGISTER_CLASS,
 * each with a base and an id, where 0 asks for an automatic id. Shape counts destructions in
 * g_destroyed and Ticker logs its name in g_log, so tests clear these globals and read them back
 * to learn which objects died and in what order. The registries and the queue are singletons, so
 * some checks compare counts read at the start of a test with counts read later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qegui/QeCountedRef.h"
#include "qegui/QeDeleteLater.h"
#include "qegui/QeGuard.h"
#include "qegui/QeObject.h"
#include "qegui/QePropertyRegistry.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeRttiObject.h"
#include "qegui/mempool.h"

namespace objtest {

std::vector<std::string> g_log;
int g_destroyed = 0;

// The first two classes of this program that take automatic ids.
class AutoFirst : public QeRttiObject {
  QE_OBJECT(AutoFirst)
};
class AutoSecond : public QeRttiObject {
  QE_OBJECT(AutoSecond)
};

class Shape : public QeRttiObject {
  QE_OBJECT(Shape)

 public:
  // g_destroyed lets the delete-later test count which queued objects really went.
  ~Shape() override { ++g_destroyed; }
  double opacity() const { return opacity_; }
  void setOpacity(double v) { opacity_ = v; }
  double padding[4] = {0, 0, 0, 0};

 private:
  double opacity_ = 1.0;
};
class Circle : public Shape {
  QE_OBJECT(Circle)
};
class Unrelated : public QeRttiObject {
  QE_OBJECT(Unrelated)
};
class AbstractThing : public QeRttiObject {
  QE_OBJECT(AbstractThing)
};
// Takes an id that Shape already holds: its record works, but it is not registered.
class Impostor : public QeRttiObject {
  QE_OBJECT(Impostor)
};

// An owner-tree object that is also registered: QeObject first, then QeRttiObject.
class Ticker : public QeObject, public QeRttiObject {
  QE_OBJECT(Ticker)

 public:
  explicit Ticker(const char* name = "", QeObject* parent = nullptr) : QeObject(parent) {
    setObjectName(QeString(name));
  }
  // The destructor body runs before the base destructors, so a parent's name reaches g_log before
  // any of its children's.
  ~Ticker() override { g_log.push_back(objectName().toUtf8()); }
};

class Receiver : public QeReceiverAnchor {
 public:
  Receiver() = default;
  // Copies through QeReceiverAnchor's copy constructor, which the anchor test shows gives the copy
  // an anchor block of its own.
  Receiver(const Receiver& o) : QeReceiverAnchor(o) {}
};

// Arguments are class, base and id; id 0 asks for an automatic id, counted from 1 in registration
// order, so AutoFirst gets 1 and AutoSecond 2.
QE_REGISTER_CLASS(AutoFirst, QeRttiObject, 0)
QE_REGISTER_CLASS(AutoSecond, QeRttiObject, 0)
QE_REGISTER_CLASS(Shape, QeRttiObject, 'TSHP')
QE_REGISTER_CLASS(Circle, Shape, 'TCIR')
QE_REGISTER_CLASS(Unrelated, QeRttiObject, 'TUNR')
QE_REGISTER_ABSTRACT_CLASS(AbstractThing, QeRttiObject, 'TABS')
QE_REGISTER_CLASS(Impostor, QeRttiObject, 'TSHP')
QE_REGISTER_CLASS(Ticker, QeRttiObject, 'TTCK')

}  // namespace objtest

using namespace objtest;

TEST(ClassRegistry, AutomaticIdsCountFromOneInBuildOrder) {
  EXPECT_EQ(1, AutoFirst::staticMetaClass()->id());
  EXPECT_EQ(2, AutoSecond::staticMetaClass()->id());
  // On this compiler a multi-character literal packs its characters into an int first character
  // highest, here 0x4954454D, so ids written this way compare equal to id().
  EXPECT_EQ(0x4954454D, 'ITEM');
  EXPECT_EQ(static_cast<int32_t>('TCIR'), Circle::staticMetaClass()->id());
}

TEST(ClassRegistry, CreatesByNameAndById) {
  QeClassRegistry& reg = QeClassRegistry::instance();
  QeRttiObject* byName = reg.createByName(QeString(L"Circle"));
  ASSERT_NE(nullptr, byName);
  EXPECT_EQ(Circle::staticMetaClass(), byName->metaObject());
  // Objects made by the registry are placed in pool memory.
  EXPECT_TRUE(qepool::owns(byName));  // allocated from the pool
  QeRttiObject* byId = reg.createById('TSHP');
  ASSERT_NE(nullptr, byId);
  EXPECT_EQ(Shape::staticMetaClass(), byId->metaObject());
  EXPECT_EQ(nullptr, reg.createByName(QeString(L"NoSuchClass")));
  // An abstract class gives null both from the registry and from its own meta class.
  EXPECT_EQ(nullptr, reg.createByName(QeString(L"AbstractThing")));
  EXPECT_EQ(nullptr, AbstractThing::staticMetaClass()->create());
  EXPECT_EQ(sizeof(Circle), Circle::staticMetaClass()->instanceSize());
  delete byName;
  delete byId;
}

TEST(ClassRegistry, ATakenIdLeavesTheSecondClassUnregisteredAndRegistrationIsIdempotent) {
  QeClassRegistry& reg = QeClassRegistry::instance();
  EXPECT_FALSE(reg.containsName(QeString(L"Impostor")));
  EXPECT_EQ(Shape::staticMetaClass(), reg.findById('TSHP'));
  // registerClass returns true although the name stays unlisted, and repeated calls, as for Circle
  // below, also return true and change nothing.
  EXPECT_TRUE(Impostor::registerClass());
  EXPECT_FALSE(reg.containsName(QeString(L"Impostor")));
  Impostor* i = new Impostor;  // the record still serves allocation and casts
  EXPECT_EQ(i, qeCast<Impostor>(i));
  delete i;
  EXPECT_TRUE(Circle::registerClass());
  EXPECT_TRUE(Circle::registerClass());
  EXPECT_EQ(Circle::staticMetaClass(), reg.findByName(QeString(L"Circle")));
  EXPECT_TRUE(reg.containsName(QeString(L"QeRttiObject")));
}

TEST(Rtti, IsKindOfWalksTheBaseChainAndCastsCheckIt) {
  Circle c;
  EXPECT_TRUE(c.isKindOf(Circle::staticMetaClass()));
  EXPECT_TRUE(c.isKindOf(Shape::staticMetaClass()));
  EXPECT_TRUE(c.isKindOf(QeRttiObject::staticMetaClass()));
  EXPECT_FALSE(c.isKindOf(Unrelated::staticMetaClass()));
  // A null meta class is never matched.
  EXPECT_FALSE(c.isKindOf(static_cast<const QeMetaClass*>(nullptr)));
  // The name is looked up in the registry; an unknown name simply gives false.
  EXPECT_TRUE(c.isKindOf(QeString(L"Shape")));
  EXPECT_FALSE(c.isKindOf(QeString(L"NoSuchClass")));
  QeRttiObject* o = &c;
  EXPECT_EQ(&c, qeCast<Shape>(o));
  EXPECT_EQ(nullptr, qeCast<Unrelated>(o));
  EXPECT_EQ(nullptr, qeCast<Shape>(static_cast<QeRttiObject*>(nullptr)));
  Shape s;
  // A plain Shape is not a Circle, since Shape's base chain never reaches Circle.
  EXPECT_EQ(nullptr, qeCast<Circle>(static_cast<QeRttiObject*>(&s)));
  EXPECT_TRUE(Circle::staticMetaClass()->inherits(Shape::staticMetaClass()));
  EXPECT_FALSE(Shape::staticMetaClass()->inherits(Circle::staticMetaClass()));
}

TEST(CountedRef, ReadsNullOnceTheObjectIsDestroyedAndCanStillBeCopied) {
  Shape* s = new Shape;
  QeCountedRef a(s);
  // Copy construction and copy assignment both refer to the same object as a.
  QeCountedRef b = a;
  QeCountedRef c;
  c = a;
  EXPECT_EQ(s, b.get());
  delete s;
  EXPECT_EQ(nullptr, a.get());
  EXPECT_EQ(nullptr, b.get());
  QeCountedRef d = c;  // a dead reference copies as null
  EXPECT_EQ(nullptr, d.get());
  // release and assigning an empty reference each drop a hold; c, still holding, tests false
  // because its object is gone.
  a.release();
  b = QeCountedRef();
  EXPECT_FALSE(c);
}

TEST(CountedRef, RetiredBlocksAreReusedAndPurgedInBatches) {
  QeRefRegistry& reg = QeRefRegistry::instance();
  {
    Shape* s = new Shape;
    { QeCountedRef r(s); }  // last reference gone: the block is retired with count 0
    const int retired = reg.retiredCount();
    QeCountedRef again(s);  // takes a retired block back
    // Taking the block back lowers the retired count by exactly one.
    EXPECT_EQ(retired - 1, reg.retiredCount());
    again.release();
    delete s;
  }
  // Past the threshold, retired blocks nobody holds are deleted in one batch and the
  // threshold goes back to 1000.
  const int threshold = reg.purgeThreshold();
  ASSERT_EQ(1000, threshold);
  std::vector<Shape*> objects;
  std::vector<QeCountedRef> refs;
  const int n = threshold + reg.retiredCount() + 1;  // uses up every reusable block
  for (int i = 0; i < n; ++i) {
    objects.push_back(new Shape);
    refs.push_back(QeCountedRef(objects.back()));
  }
  for (QeCountedRef& r : refs) r.release();
  // Releasing n references pushes the retired count past the threshold, so a batch is purged and
  // fewer than n - threshold remain; with the purge done, the threshold stays at 1000.
  EXPECT_LT(reg.retiredCount(), n - threshold);
  EXPECT_EQ(1000, reg.purgeThreshold());
  for (Shape* o : objects) delete o;
  refs.clear();

  // Blocks still held by references to destroyed objects cannot be purged: the threshold
  // doubles instead.
  std::vector<QeCountedRef> held;
  // Each reference outlives its object, so its block stays held and cannot be purged; the loop
  // ends as soon as the threshold changes, bounded at three thresholds.
  for (int i = 0; i < 3 * threshold && reg.purgeThreshold() == threshold; ++i) {
    Shape* o = new Shape;
    held.push_back(QeCountedRef(o));
    delete o;
  }
  EXPECT_EQ(2 * threshold, reg.purgeThreshold());
  // The held references still read null for their destroyed objects.
  for (const QeCountedRef& r : held) EXPECT_EQ(nullptr, r.get());
}

TEST(Rtti, ACopyIsAnIndependentObjectForCountedReferences) {
  Circle* original = new Circle;
  original->setOpacity(0.5);
  QeCountedRef ref(original);
  // The copy is a new object with its own reference state: deleting it leaves ref on the original,
  // and only deleting the original nulls ref.
  Circle* copy = new Circle(*original);
  EXPECT_EQ(0.5, copy->opacity());
  delete copy;
  EXPECT_EQ(original, ref.get());
  delete original;
  EXPECT_EQ(nullptr, ref.get());
}

TEST(ReceiverAnchor, ACopiedReceiverHasAnAnchorOfItsOwn) {
  Receiver a;
  QeAnchorRef conn(&a);
  {
    Receiver b(a);
    // Each receiver owns its own anchor block, so destroying the copy leaves the connection to a
    // intact.
    EXPECT_NE(a.anchorBlock(), b.anchorBlock());
  }
  EXPECT_EQ(&a, conn.get());
}

TEST(ReceiverAnchor, ConnectionsReadNullAfterTheReceiverIsDestroyed) {
  Receiver* r = new Receiver;
  QeAnchorRef conn(r);
  QeAnchorRef copy = conn;
  EXPECT_EQ(r, conn.get());
  // The count is 3 while the receiver and both references hold the block, and drops to 2 when the
  // receiver is destroyed, leaving the block alive for the two references.
  EXPECT_EQ(3, conn.block()->count.load());
  delete r;
  EXPECT_FALSE(conn.alive());
  EXPECT_EQ(nullptr, copy.get());
  EXPECT_EQ(2, conn.block()->count.load());
}

TEST(QeObjectTree, DeletingAnObjectDeletesItsChildrenInAdoptionOrderAndNullsGuards) {
  g_log.clear();
  Ticker* root = new Ticker("root");
  Ticker* a = new Ticker("a", root);
  new Ticker("b", root);
  new Ticker("a1", a);
  QeGuard<Ticker> guardRoot(root);
  QeGuard<Ticker> guardA(a);
  QeGuard<Ticker> guardA2 = guardA;
  QeCountedRef ref(static_cast<QeRttiObject*>(a));
  // Only the two guards count; the counted reference on a is kept apart.
  EXPECT_EQ(2, QeGuardBase::guardCount(a));
  delete root;
  // Children go in adoption order, depth first: a and then its child a1 before b.
  EXPECT_EQ((std::vector<std::string>{"root", "a", "a1", "b"}), g_log);
  EXPECT_TRUE(guardRoot.isNull());
  EXPECT_EQ(nullptr, guardA.data());
  EXPECT_EQ(nullptr, guardA2.data());
  EXPECT_EQ(nullptr, ref.get());
}

TEST(QeObjectTree, ReparentingMovesTheChildToTheEndOfTheNewParent) {
  QeObject p1, p2;
  QeObject* x = new QeObject(&p1);
  QeObject* y = new QeObject(&p2);
  // x leaves p1 and is appended to p2 after y.
  x->setParent(&p2);
  EXPECT_EQ(0, p1.children().size());
  ASSERT_EQ(2, p2.children().size());
  EXPECT_EQ(y, p2.children().at(0));
  EXPECT_EQ(x, p2.children().at(1));
  x->setParent(x);  // ignored
  EXPECT_EQ(&p2, x->parent());
  delete y;  // leaves its parent
  EXPECT_EQ(1, p2.children().size());
}

TEST(QeGuardTest, AGuardForgetsItselfWhenDestroyedOrReassigned) {
  Ticker* t = new Ticker("t");
  Ticker* u = new Ticker("u");
  {
    QeGuard<Ticker> g(t);
    EXPECT_EQ(1, QeGuardBase::guardCount(t));
    // Reassigning a guard unregisters it from t and registers it with u.
    g = u;
    EXPECT_EQ(0, QeGuardBase::guardCount(t));
    EXPECT_EQ(1, QeGuardBase::guardCount(u));
  }
  EXPECT_EQ(0, QeGuardBase::guardCount(u));
  delete t;  // no stale variable is written
  delete u;
  QeObject* raw = new QeObject;
  QeObject* watched = raw;
  // attach registers a plain pointer variable, which is set to null when the object it points to
  // is deleted.
  QeGuardBase::attach(&watched);
  delete raw;
  EXPECT_EQ(nullptr, watched);
}

namespace {
// Records timer calls instead of running a real timer, so the test makes each tick itself by
// calling flush.
struct FakeTimer : QeDeleteLaterTimer {
  std::vector<int> starts;
  int stops = 0;
  bool active = false;
  void start(int ms) override {
    starts.push_back(ms);
    active = true;
  }
  void stop() override {
    ++stops;
    active = false;
  }
  bool isActive() const override { return active; }
};

class SelfQueuing : public Shape {
 public:
  ~SelfQueuing() override {
    // Queues another object while its own deletion is being flushed.
    if (next) deleteLater(next);
  }
  Shape* next = nullptr;
};
}  // namespace

TEST(DeleteLater, QueuedObjectsGoOnTheNextTickOnceAndDeadOnesAreSkipped) {
  QeDeleteLaterQueue& q = QeDeleteLaterQueue::instance();
  FakeTimer timer;
  q.setTimer(&timer);
  // Installing a timer starts it at once with a delay of 0.
  EXPECT_EQ(std::vector<int>{0}, timer.starts);
  q.flush();  // the start-up tick finds nothing and stops the timer
  EXPECT_FALSE(timer.active);

  g_destroyed = 0;
  Shape* twice = new Shape;
  Shape* gone = new Shape;
  deleteLater(twice);
  // The second request for the same object adds nothing, so twice is destroyed only once.
  deleteLater(twice);
  deleteLater(gone);
  // The first object queued while the timer is stopped starts it again with a delay of 16.
  EXPECT_EQ((std::vector<int>{0, 16}), timer.starts);
  delete gone;  // destroyed by other means before the tick
  EXPECT_EQ(1, g_destroyed);
  q.flush();
  // The flush destroys twice and skips gone, already destroyed, so the count rises by one only.
  EXPECT_EQ(2, g_destroyed);
  EXPECT_EQ(0, q.pending());
  EXPECT_FALSE(timer.active);

  // Objects queued during a flush wait for the next tick.
  SelfQueuing* first = new SelfQueuing;
  Shape* later = new Shape;
  first->next = later;
  g_destroyed = 0;
  deleteLater(first);
  q.flush();
  EXPECT_EQ(1, g_destroyed);
  // later was queued during the flush, so it stays pending and the timer is running again for it.
  EXPECT_EQ(1, q.pending());
  EXPECT_TRUE(timer.active);
  // flushAll keeps flushing until nothing is pending, then stops the timer.
  q.flushAll();
  EXPECT_EQ(2, g_destroyed);
  EXPECT_FALSE(timer.active);
  // Detaches the fake timer before it goes out of scope.
  q.setTimer(nullptr);
}

TEST(PropertyRegistry, AccessorsReadAndWriteNamedProperties) {
  QePropertyRegistry reg;
  auto toDouble = [](const QeVariant& v) { return v.toDouble(); };
  // The accessor holds the setter, the getter and a converter from QeVariant to double;
  // registering a new name returns true.
  EXPECT_TRUE(reg.registerProperty(
      QeString(L"opacity"),
      new QeMemberPropertyAccessor<Shape, double>(&Shape::setOpacity, &Shape::opacity, toDouble)));
  Shape s;
  EXPECT_TRUE(reg.contains(QeString(L"opacity")));
  EXPECT_TRUE(reg.set(&s, QeString(L"opacity"), QeVariant(1)));  // an int converts
  EXPECT_EQ(1.0, s.opacity());
  s.setOpacity(0.25);
  QeVariant v = reg.get(&s, QeString(L"opacity"));
  EXPECT_EQ(QeVariant::Double, v.type());
  EXPECT_EQ(0.25, v.getDouble());
  // An unregistered name makes set return false and get return a null variant.
  EXPECT_FALSE(reg.set(&s, QeString(L"missing"), QeVariant(1)));
  EXPECT_TRUE(reg.get(&s, QeString(L"missing")).isNull());
}
