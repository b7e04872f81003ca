/*
 * Builds a minimal connection type and signal on the sigslot bases and checks the receiver
 * tracking they depend on. Conn keeps the receiver as the slot_holder from get_receiver() and its
 * static invoke as the emitter; invoke calls the member only while a dest_lock on that holder
 * yields a live receiver. Signal keeps a mutex-guarded list of connection_holder and prunes dead
 * entries on connect and emit. Connect skips duplicates, and emit calls slots over a copy of the
 * list. The tests cover receiver death, copied receivers, rebinding, self-deleting slots and
 * receivers dying on another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "vqcommon/sigslot_base.h"

namespace {

using sigslot::_connection_base;
using sigslot::connection_holder;
using sigslot::has_slots;
using sigslot::slot_holder;

// A connection and a signal built on the bases the way a signal library does it.
template <class Dest, class Arg>
class Conn : public _connection_base {
 public:
  typedef void (Dest::*Fn)(Arg);
  Conn(Dest* d, Fn fn)
      : _connection_base(d ? d->get_receiver() : slot_holder(), reinterpret_cast<void*>(&invoke)),
        fn_(fn) {}
  _connection_base* clone() const override { return new Conn(*this); }
  // Binds the same member function to another receiver, which must really be a Dest.
  _connection_base* duplicate(has_slots* nd) const override {
    return new Conn(static_cast<Dest*>(nd), fn_);
  }
  bool equals(const _connection_base& o) const override {
    // Comparing emitters first makes the static_cast sound: only a Conn of the same Dest and Arg
    // has this invoke as its emitter.
    if (o.get_emitter() != get_emitter()) return false;
    const Conn& c = static_cast<const Conn&>(o);
    return c.receiver().same_receiver(receiver()) && c.fn_ == fn_;
  }
  static void invoke(_connection_base* c, Arg a) {
    sigslot::dest_lock lock(c->receiver());
    if (has_slots* d = lock.get()) (static_cast<Dest*>(d)->*static_cast<Conn*>(c)->fn_)(a);
  }

 private:
  Fn fn_;
};

template <class Arg>
class Signal {
 public:
  template <class Dest>
  void connect(Dest* d, void (Dest::*fn)(Arg)) {
    connection_holder h(new Conn<Dest, Arg>(d, fn));
    std::lock_guard<std::mutex> lock(mu_);
    // Pruning on connect as well as on emit keeps the list from growing with dead receivers
    // between emissions.
    drop_dead();
    for (auto& c : list_)
      if (c->equals(*h.get())) return;
    list_.push_back(std::move(h));
  }
  void emit(Arg a) {
    std::list<connection_holder> copy;
    {
      std::lock_guard<std::mutex> lock(mu_);
      drop_dead();
      // Slots run on the copy after mu_ is released, so a slot may call connect on this signal
      // without blocking on the non-recursive mutex.
      copy = list_;
    }
    for (auto& c : copy)
      reinterpret_cast<void (*)(_connection_base*, Arg)>(c->get_emitter())(c.get(), a);
  }
  size_t size() {
    std::lock_guard<std::mutex> lock(mu_);
    return list_.size();
  }

 private:
  void drop_dead() {
    list_.remove_if([](const connection_holder& c) { return !c.alive(); });
  }
  std::mutex mu_;
  std::list<connection_holder> list_;
};

struct Receiver : has_slots {
  std::vector<int> got;
  void onInt(int v) { got.push_back(v); }
  void onOther(int v) { got.push_back(-v); }
};

TEST(SignalBases, GetdestIsNullOnceTheReceiverIsDestroyed) {
  Receiver* r = new Receiver;
  Conn<Receiver, int> c(r, &Receiver::onInt);
  // Both the connection and its clone see the receiver go away.
  connection_holder copy(c.clone());
  EXPECT_EQ(c.getdest(), static_cast<has_slots*>(r));
  EXPECT_EQ(copy->getdest(), static_cast<has_slots*>(r));
  EXPECT_EQ(c.get_emitter(), reinterpret_cast<void*>(&Conn<Receiver, int>::invoke));
  delete r;
  EXPECT_EQ(c.getdest(), nullptr);
  EXPECT_EQ(copy->getdest(), nullptr);
  EXPECT_FALSE(copy.alive());
}

TEST(SignalBases, ACopiedReceiverIsANewReceiver) {
  Receiver a;
  // A copied has_slots gets its own receiver identity, so deleting the copy leaves connections to
  // the original alive.
  Receiver* b = new Receiver(a);
  EXPECT_FALSE(a.get_receiver().same_receiver(b->get_receiver()));
  Conn<Receiver, int> toA(&a, &Receiver::onInt);
  delete b;
  EXPECT_EQ(toA.getdest(), static_cast<has_slots*>(&a));
}

TEST(SignalBases, DuplicateRebindsAndEqualsComparesReceiverAndFunction) {
  Receiver a, b;
  Conn<Receiver, int> c(&a, &Receiver::onInt);
  std::unique_ptr<_connection_base> same(c.clone());
  std::unique_ptr<_connection_base> moved(c.duplicate(&b));
  Conn<Receiver, int> otherFn(&a, &Receiver::onOther);
  EXPECT_TRUE(c.equals(*same));
  // Same function on another receiver is not equal, nor is another function on the same receiver.
  EXPECT_FALSE(c.equals(*moved));
  EXPECT_FALSE(c.equals(otherFn));
  EXPECT_EQ(moved->getdest(), static_cast<has_slots*>(&b));
}

TEST(SignalBases, SignalConnectsOnceAndSkipsDeadReceivers) {
  Signal<int> sig;
  Receiver keep;
  Receiver* gone = new Receiver;
  sig.connect(&keep, &Receiver::onInt);
  sig.connect(&keep, &Receiver::onInt);  // equal: not added twice
  sig.connect(gone, &Receiver::onInt);
  EXPECT_EQ(sig.size(), 2u);
  sig.emit(1);
  // The second emit prunes the dead connection before calling, so only keep receives 2.
  delete gone;
  sig.emit(2);
  EXPECT_EQ(keep.got, (std::vector<int>{1, 2}));
  EXPECT_EQ(sig.size(), 1u);  // the dead connection went with that emission
}

struct SelfDestroying : has_slots {
  int* calls;
  void onInt(int) {
    ++*calls;
    delete this;  // a slot may end its own receiver while the call holds the record
  }
};

TEST(SignalBases, SlotMayDestroyItsOwnReceiver) {
  Signal<int> sig;
  int calls = 0;
  SelfDestroying* r = new SelfDestroying;
  r->calls = &calls;
  sig.connect(r, &SelfDestroying::onInt);
  // The first emission deletes the receiver inside its slot; the second finds it dead, prunes it
  // and calls nothing.
  sig.emit(1);
  sig.emit(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sig.size(), 0u);
}

TEST(SignalBases, ReceiversDyingOnOtherThreadsAreNeverCalledAfterwards) {
  // Emits on this thread while receivers are made and destroyed on another; every call must
  // reach a live receiver (a dead one would hit the poisoned marker).
  struct Checked : has_slots {
    int marker = 0x5EED;
    ~Checked() override {
      // The marker is cleared only after disconnect_all, so a call reaching the object after that
      // point fails the check in onInt.
      disconnect_all();
      marker = 0;
    }
    void onInt(int) { EXPECT_EQ(marker, 0x5EED); }
  };
  Signal<int> sig;
  std::atomic<bool> stop{false};
  std::atomic<int> made{0};
  std::thread churn([&] {
    while (!stop) {
      Checked* c = new Checked;
      sig.connect(c, &Checked::onInt);
      std::this_thread::yield();
      delete c;
      ++made;
    }
  });
  // Emits at least 20000 times and until the other thread has made and destroyed at least 100
  // receivers, so emissions overlap many deaths.
  for (int i = 0; i < 20000 || made < 100; ++i) sig.emit(i);
  stop = true;
  churn.join();
  // All receivers are gone, so this emission prunes every entry.
  sig.emit(0);
  EXPECT_EQ(sig.size(), 0u);
}

}  // namespace
