#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TimerRegistry.h"

namespace {

// A loose upper bound for a few 1 ms ticks on a loaded machine; the tests wait for the ticks
// themselves, never for a time.
const ULONGLONG kTickWaitMs = 20000;

// Dispatches this thread's messages (its timers' among them) until done() holds or the bound ends.
bool pumpUntil(const std::function<bool()>& done) {
  const ULONGLONG end = GetTickCount64() + kTickWaitMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

struct Call {
  int timerId;
  DWORD threadId;
};

struct Receiver : ITimerFunc {
  std::vector<Call> calls;
  std::function<void()> then;  // run inside the call, after it is recorded

  void onTimer(int timerId) override {
    calls.push_back({timerId, GetCurrentThreadId()});
    if (then) then();
  }
};

TEST(TimerRegistry, EachReceiverIsCalledWithItsOwnTimersIdOnTheStartingThread) {
  Receiver a, b;
  const UINT_PTR idA = TimerRegistry::start(1, &a);
  const UINT_PTR idB = TimerRegistry::start(1, &b);
  ASSERT_NE(0u, idA);
  ASSERT_NE(0u, idB);
  ASSERT_NE(idA, idB);

  const bool ticked = pumpUntil([&] { return a.calls.size() >= 2 && b.calls.size() >= 2; });
  TimerRegistry::stop(idA);
  TimerRegistry::stop(idB);
  ASSERT_TRUE(ticked);
  for (const auto& [receiver, id] : {std::make_pair(&a, idA), std::make_pair(&b, idB)}) {
    for (const Call& call : receiver->calls) {
      EXPECT_EQ(static_cast<int>(id), call.timerId);
      EXPECT_EQ(GetCurrentThreadId(), call.threadId);
    }
  }
}

TEST(TimerRegistry, AStoppedTimerNeverCallsItsReceiverAgain) {
  Receiver stopped, witness;
  const UINT_PTR id = TimerRegistry::start(1, &stopped);
  ASSERT_NE(0u, id);
  ASSERT_TRUE(pumpUntil([&] { return !stopped.calls.empty(); }));
  TimerRegistry::stop(id);
  const size_t callsAtStop = stopped.calls.size();

  // A witness at the same rate: its ticks leave the stopped timer room to show a missed stop.
  const UINT_PTR witnessId = TimerRegistry::start(1, &witness);
  ASSERT_NE(0u, witnessId);
  const bool ticked = pumpUntil([&] { return witness.calls.size() >= 5; });
  TimerRegistry::stop(witnessId);
  ASSERT_TRUE(ticked);
  EXPECT_EQ(callsAtStop, stopped.calls.size());
}

// The receiver is called outside the registry's lock: from inside its call it stops its own
// timer and starts another one (a registry that held its lock here would never return).
TEST(TimerRegistry, AReceiverStopsItsOwnTimerAndStartsAnotherFromInsideItsCall) {
  Receiver first, second;
  UINT_PTR firstId = 0, secondId = 0;
  first.then = [&] {
    TimerRegistry::stop(firstId);
    secondId = TimerRegistry::start(1, &second);
  };
  firstId = TimerRegistry::start(1, &first);
  ASSERT_NE(0u, firstId);

  const bool ticked = pumpUntil([&] { return second.calls.size() >= 3; });
  TimerRegistry::stop(secondId);
  ASSERT_TRUE(ticked);
  EXPECT_EQ(1u, first.calls.size());
  EXPECT_NE(0u, secondId);
}

}  // namespace
