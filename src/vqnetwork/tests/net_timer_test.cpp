// The repeating timer: periods, cancel, release and self-deletion.
#include "net_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>

using namespace nettest;
using JZ::network::net_timer;

namespace {

// The shortest time between two consecutive ticks from index `from` on. Lateness under load
// stretches single gaps; all of them stay long only when the period itself is too long.
int fastest_gap_ms(const std::vector<Event>& ticks, size_t from) {
  int fastest = INT_MAX;
  for (size_t i = from + 1; i < ticks.size(); ++i) {
    fastest = std::min(fastest, ms_between(ticks[i - 1].at, ticks[i].at));
  }
  return fastest;
}

class TickSink : public JZ::network::net_timer_sink {
 public:
  explicit TickSink(Recorder& rec) : rec_(rec) {}
  void on_timer(net_timer* timer) override {
    Event e;
    e.what = "tick";
    rec_.add(e);
    if (hook) hook(timer);
  }
  std::function<void(net_timer*)> hook;

 private:
  Recorder& rec_;
};

TEST(NetTimer, FiresEveryPeriodOnItsOwnThread) {
  Recorder rec;
  TickSink sink(rec);
  net_timer* timer = JZ::network::create_net_timer(&sink);
  const Clock::time_point start = Clock::now();
  timer->schedule(100);
  ASSERT_TRUE(rec.wait_count("tick", 10, kLongWaitMs));
  const auto ticks = rec.named("tick");
  // The loop re-arms the timer from the moment it fired: the n-th tick comes no earlier than
  // n periods after the schedule (1 ms for the clocks' rounding), and lateness only adds.
  for (int n = 1; n <= 10; ++n) {
    EXPECT_GE(ms_between(start, ticks[static_cast<size_t>(n) - 1].at), 100 * n - 1) << n;
  }
  EXPECT_LT(fastest_gap_ms(ticks, 0), 180) << "the period is longer than asked";
  for (const Event& e : ticks) {
    EXPECT_EQ(ticks[0].thread, e.thread);
    EXPECT_NE(GetCurrentThreadId(), e.thread);
  }
  timer->release();
}

TEST(NetTimer, ANewScheduleReplacesThePeriod) {
  Recorder rec;
  TickSink sink(rec);
  net_timer* timer = JZ::network::create_net_timer(&sink);
  timer->schedule(100);
  ASSERT_TRUE(rec.wait_count("tick", 2, kLongWaitMs));
  const size_t before = rec.count("tick");
  const Clock::time_point changed = Clock::now();
  timer->schedule(500);
  // One tick of the old period may still come: the one under way when the request was made,
  // or the one due before the loop thread took the request. All after it are new ones.
  ASSERT_TRUE(rec.wait_count("tick", before + 4, kLongWaitMs));
  const auto ticks = rec.named("tick");
  for (size_t n = 1; n <= 3; ++n) {
    EXPECT_GE(ms_between(changed, ticks[before + n].at), 500 * static_cast<int>(n) - 1) << n;
  }
  EXPECT_LT(fastest_gap_ms(ticks, before + 1), 900) << "the new period is longer than asked";
  timer->release();
}

TEST(NetTimer, CancelStopsTheTicksAndTheTimerCanBeScheduledAgain) {
  SourceLog log("net_timer");
  Recorder rec;
  TickSink sink(rec);
  net_timer* timer = JZ::network::create_net_timer(&sink);
  timer->schedule(50);
  ASSERT_TRUE(rec.wait_count("tick", 3, kLongWaitMs));
  timer->cancel();
  // A tick already past its check when cancel was asked may still reach the sink (the loop
  // thread can be held up anywhere in between), but no other: over twelve periods a timer
  // still running would tick again and again.
  const size_t at_cancel = rec.count("tick");
  Sleep(600);
  const size_t after_cancel = rec.count("tick");
  EXPECT_LE(after_cancel, at_cancel + 1);
  EXPECT_EQ(0u, log.lines.count("Timer exit.."));  // cancel keeps the object
  timer->schedule(50);
  ASSERT_TRUE(rec.wait_count("tick", after_cancel + 3, kLongWaitMs));
  timer->release();
  ASSERT_TRUE(log.lines.wait_count("Timer exit..", 1, kLongWaitMs));
  const size_t at_release = rec.count("tick");
  Sleep(200);
  EXPECT_EQ(at_release, rec.count("tick"));
}

TEST(NetTimer, ReleaseFromInsideOnTimerEndsTheTicksAndFreesTheTimer) {
  SourceLog log("net_timer");
  Recorder rec;
  TickSink sink(rec);
  std::atomic<int> seen(0);
  sink.hook = [&](net_timer* t) {
    if (++seen == 3) t->release();
  };
  net_timer* timer = JZ::network::create_net_timer(&sink);
  timer->schedule(20);
  ASSERT_TRUE(log.lines.wait_count("Timer exit..", 1, kLongWaitMs));
  Sleep(100);
  EXPECT_EQ(3u, rec.count("tick"));
  EXPECT_EQ(1u, log.lines.count("Timer release."));
}

TEST(NetTimer, CancelInsideOnTimerThenReleaseFromAnotherThread) {
  SourceLog log("net_timer");
  Recorder rec;
  TickSink sink(rec);
  sink.hook = [](net_timer* t) { t->cancel(); };
  net_timer* timer = JZ::network::create_net_timer(&sink);
  timer->schedule(20);
  ASSERT_TRUE(rec.wait_count("tick", 1, kLongWaitMs));
  Sleep(200);
  EXPECT_EQ(1u, rec.count("tick"));
  timer->release();
  EXPECT_TRUE(log.lines.wait_count("Timer exit..", 1, kLongWaitMs));
}

TEST(NetTimer, ReleaseOfANeverScheduledTimerLogsNothingAndCallsNothing) {
  SourceLog log("net_timer");
  Recorder rec;
  TickSink sink(rec);
  net_timer* timer = JZ::network::create_net_timer(&sink);
  timer->cancel();  // not scheduled: nothing to stop
  timer->release();
  Sleep(200);
  EXPECT_EQ("", log.lines.sequence());
  EXPECT_EQ(0u, rec.count("tick"));
}

}  // namespace
