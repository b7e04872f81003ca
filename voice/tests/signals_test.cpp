// The signal templates: connection order, duplicates, receivers that go away, and changes made
// from inside an emission.
#include "vqaudio/signals.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Call log shared by all receivers; SetUp clears it for each test.
std::vector<std::string> g_calls;

struct Receiver : sigslot::has_slots {
  explicit Receiver(std::string n) : name(std::move(n)) {}
  void slot(int v) { g_calls.push_back(name + ":" + std::to_string(v)); }
  void other(int v) { g_calls.push_back(name + ".other:" + std::to_string(v)); }
  void pair(int v, std::vector<std::string> list) {
    g_calls.push_back(name + ":" + std::to_string(v) + ":" + std::to_string(list.size()));
    // Changing its own copy must not alter what the next receiver sees, so b still reports size 2.
    list.push_back("added by " + name);  // its own copy
  }
  std::string name;
  // Called by withHook after logging, to change the signal or other receivers in the middle of an
  // emission.
  std::function<void()> during;
  void withHook(int v) {
    slot(v);
    if (during) during();
  }
};

class VoiceSignals : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
};

TEST_F(VoiceSignals, CallsInConnectionOrderAndKeepsOneOfEqualConnections) {
  xsignals::signal<void(int)> sig;
  Receiver a("a"), b("b");
  sig.connect(&b, &Receiver::slot);
  sig.connect(&a, &Receiver::slot);
  // Connections are equal when both the receiver and the member function match.
  sig.connect(&b, &Receiver::slot);   // equal: dropped
  sig.connect(&b, &Receiver::other);  // another member function: kept
  EXPECT_EQ(3u, sig.connection_count());
  sig.emit(7);
  EXPECT_EQ((std::vector<std::string>{"b:7", "a:7", "b.other:7"}), g_calls);
}

TEST_F(VoiceSignals, DestroyedReceiverIsNeverCalledAndIsDroppedByTheNextEmission) {
  xsignals::signal<void(int)> sig;
  Receiver keep("keep");
  auto gone = std::make_unique<Receiver>("gone");
  sig.connect(gone.get(), &Receiver::slot);
  sig.connect(&keep, &Receiver::slot);
  gone.reset();
  // A destroyed receiver still counts until the next emission prunes it.
  EXPECT_EQ(2u, sig.slot_count());
  sig.emit(1);
  EXPECT_EQ((std::vector<std::string>{"keep:1"}), g_calls);
  EXPECT_EQ(1u, sig.slot_count());
}

TEST_F(VoiceSignals, DisconnectRemovesOneReceiverAndKeepsTheOthersInOrder) {
  xsignals::signal<void(int)> sig;
  Receiver a("a"), b("b"), c("c");
  sig.connect(&a, &Receiver::slot);
  sig.connect(&b, &Receiver::slot);
  sig.connect(&c, &Receiver::slot);
  sig.connect(&b, &Receiver::other);
  // Disconnecting by receiver removes both of b's connections and keeps a before c.
  sig.disconnect(&b);
  sig.emit(2);
  EXPECT_EQ((std::vector<std::string>{"a:2", "c:2"}), g_calls);
}

TEST_F(VoiceSignals, ChangesFromInsideASlotTakeEffectFromTheNextEmission) {
  xsignals::signal<void(int)> sig;
  Receiver self("self"), after("after"), late("late");
  self.during = [&] {
    sig.disconnect(&self);
    sig.connect(&late, &Receiver::slot);
  };
  sig.connect(&self, &Receiver::withHook);
  sig.connect(&after, &Receiver::slot);
  // The disconnect and connect made inside the slot leave this emission alone: after is still
  // called and late is not.
  sig.emit(1);
  EXPECT_EQ((std::vector<std::string>{"self:1", "after:1"}), g_calls);
  g_calls.clear();
  sig.emit(2);
  EXPECT_EQ((std::vector<std::string>{"after:2", "late:2"}), g_calls);
}

TEST_F(VoiceSignals, SlotMayDestroyAnotherReceiverOfTheSameEmission) {
  xsignals::signal<void(int)> sig;
  Receiver first("first");
  auto second = std::make_unique<Receiver>("second");
  first.during = [&] { second.reset(); };
  sig.connect(&first, &Receiver::withHook);
  sig.connect(second.get(), &Receiver::slot);
  // second is destroyed before its turn in the same emission, so it is skipped.
  sig.emit(3);
  EXPECT_EQ((std::vector<std::string>{"first:3"}), g_calls);
}

TEST_F(VoiceSignals, EachConnectionGetsItsOwnCopyOfAVectorArgument) {
  xsignals::signal<void(int, std::vector<std::string>)> sig;
  Receiver a("a"), b("b");
  sig.connect(&a, &Receiver::pair);
  sig.connect(&b, &Receiver::pair);
  sig.emit(4, std::vector<std::string>{"x", "y"});
  EXPECT_EQ((std::vector<std::string>{"a:4:2", "b:4:2"}), g_calls);
}

// The signal dies first, so the receiver must outlive it without harm and still connect to another
// signal.
TEST_F(VoiceSignals, SignalDestroyedBeforeItsReceiversLeavesThemUsable) {
  Receiver a("a");
  {
    xsignals::signal<void(int)> sig;
    sig.connect(&a, &Receiver::slot);
  }
  xsignals::signal<void(int)> again;
  again.connect(&a, &Receiver::slot);
  again.emit(5);
  EXPECT_EQ((std::vector<std::string>{"a:5"}), g_calls);
}

}  // namespace
