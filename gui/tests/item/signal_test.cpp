/*
 * Tests how QeSignal emission treats its receivers: duplicate connections, disconnection,
 * receivers destroyed before or during an emission, connections added while emitting, and the
 * signal itself deleted mid-emission. QeEventSignalDispatch is checked for delivering only to
 * handlers of an event's exact class. Receivers derive from QeReceiverAnchor. Each test reads a
 * shared int log of tags to see which callbacks ran and in what order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qegui/QeEvent.h"
#include "qegui/QeEventSignalDispatch.h"
#include "qegui/QeGraphicsItem.h"
#include "qegui/QeSignal.h"

namespace {

// Something else first, so the anchor part does not sit at the start of the receiver.
struct Padding {
  virtual ~Padding() = default;
  int pad[3] = {1, 2, 3};
};

class Receiver : public Padding, public QeReceiverAnchor {
 public:
  explicit Receiver(std::vector<int>* log, int tag) : log_(log), tag_(tag) {}
  void onTimeout() { log_->push_back(tag_); }
  // The tag is scaled so the value stays readable: tag 1 with value 7 logs 107.
  void onValue(int v) { log_->push_back(tag_ * 100 + v); }
  void onEvent(QeGraphicsItem*, QeEvent* e) {
    log_->push_back(tag_);
    if (accept) e->setAccepted(true);
  }
  // Destroys another receiver during an emission.
  void killOther() {
    log_->push_back(tag_);
    // The victim is freed while the signal is still walking its connections.
    delete victim;
    victim = nullptr;
  }
  bool accept = false;
  Receiver* victim = nullptr;

 private:
  std::vector<int>* log_;
  int tag_;
};

TEST(Signal, ConnectingTwiceCallsTwiceAndDisconnectRemovesBoth) {
  std::vector<int> log;
  Receiver a(&log, 1), b(&log, 2);
  QeSignal<int> s;
  s.connect(&a, &Receiver::onValue);
  s.connect(&a, &Receiver::onValue);
  s.connect(&b, &Receiver::onValue);
  s.emit(7);
  // Each connect adds a separate entry, so a runs twice; disconnect(&a) removes both entries at
  // once, leaving only b's.
  EXPECT_EQ(log, (std::vector<int>{107, 107, 207}));
  s.disconnect(&a);
  EXPECT_EQ(s.connectionCount(), 1);
  log.clear();
  s.emit(3);
  EXPECT_EQ(log, (std::vector<int>{203}));
}

TEST(Signal, DestroyedReceiverIsNotCalledAndItsConnectionGoes) {
  std::vector<int> log;
  Receiver keep(&log, 1);
  Receiver* gone = new Receiver(&log, 2);
  QeSignal<> s;
  s.connect(gone, &Receiver::onTimeout);
  s.connect(&keep, &Receiver::onTimeout);
  s.emit();
  delete gone;
  s.emit();
  // The destroyed receiver's connection is dropped, so the second emit reaches only keep, giving
  // 2, 1 then 1.
  EXPECT_EQ(log, (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(s.connectionCount(), 1);
}

TEST(Signal, ReceiverDestroyedMidEmitIsSkipped) {
  std::vector<int> log;
  Receiver killer(&log, 1);
  Receiver* victim = new Receiver(&log, 2);
  killer.victim = victim;
  QeSignal<> s;
  s.connect(&killer, &Receiver::killOther);
  s.connect(victim, &Receiver::onTimeout);
  s.emit();
  // The victim was connected after the killer and dies before its turn, so only tag 1 is logged.
  EXPECT_EQ(log, (std::vector<int>{1}));
  // The dead connection goes at the next emission.
  s.emit();
  EXPECT_EQ(log, (std::vector<int>{1, 1}));
  EXPECT_EQ(s.connectionCount(), 1);
}

TEST(Signal, ConnectingDuringEmitTakesEffectNextTime) {
  std::vector<int> log;
  QeSignal<> s;
  struct Late : QeReceiverAnchor {
    QeSignal<>* signal;
    std::vector<int>* log;
    Receiver* other;
    void hook() {
      log->push_back(0);
      // A connection added inside hook is not called in the emission that added it.
      signal->connect(other, &Receiver::onTimeout);
    }
  };
  Receiver r(&log, 9);
  Late late;
  late.signal = &s;
  late.log = &log;
  late.other = &r;
  s.connect(&late, &Late::hook);
  s.emit();
  EXPECT_EQ(log, (std::vector<int>{0}));
  log.clear();
  // Removing late leaves only the connection made during the first emit, which now runs.
  s.disconnect(&late);
  s.emit();
  EXPECT_EQ(log, (std::vector<int>{9}));
}

TEST(EventSignalDispatch, MatchesTheExactClassAndReportsAcceptance) {
  std::vector<int> log;
  Receiver r(&log, 5);
  QeGraphicsItem widget;
  QeEventSignalDispatch d(&widget);
  d.connect(QeMouseEvent::staticMetaClass(), &r, &Receiver::onEvent);
  QeMouseDownEvent down;
  // A QeMouseDownEvent does not reach the handler registered for QeMouseEvent, and emit reports
  // false when nothing ran.
  EXPECT_FALSE(d.emit(&widget, &down));
  EXPECT_TRUE(log.empty());
  QeMouseEvent plain;
  EXPECT_FALSE(d.emit(&widget, &plain));
  EXPECT_EQ(log, (std::vector<int>{5}));
  r.accept = true;
  QeMouseEvent again;
  // emit returns true only when a receiver marks the event accepted.
  EXPECT_TRUE(d.emit(&widget, &again));
}

}  // namespace

namespace {

struct OwnerKiller : QeReceiverAnchor {
  QeSignal<>* signal = nullptr;
  int calls = 0;
  void killSignal() {
    ++calls;
    delete signal;  // e.g. a window closed from its own button's click receiver
    signal = nullptr;
  }
  void count() { ++calls; }
};

TEST(Signal, DestroyingTheSignalDuringItsEmissionFinishesTheWalk) {
  OwnerKiller killer, after;
  QeSignal<>* s = new QeSignal<>();
  killer.signal = s;
  s->connect(&killer, &OwnerKiller::killSignal);
  s->connect(&after, &OwnerKiller::count);
  s->emit();
  // Each receiver runs once: the walk still reaches the second connection after the signal that
  // owns it has been deleted.
  EXPECT_EQ(killer.calls, 1);
  EXPECT_EQ(after.calls, 1);
  EXPECT_EQ(killer.signal, nullptr);
}

}  // namespace
