// The repeating timer: periods, cancel, release and self-deletion.
#include "net_test_support.h"

#include "vqcommon/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace nettest;
using JZ::network::net_timer;

namespace {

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

// Log lines of the timer's source file, to see the loop thread delete the object.
class TimerLog {
 public:
  TimerLog() {
    JZ::log::SetMaxLogLevel(0xFFFF);
    JZ::log::SetLogCapture(&TimerLog::capture, this);
  }
  ~TimerLog() { JZ::log::SetLogCapture(nullptr, nullptr); }
  Recorder lines;

 private:
  static void capture(void* user, const JZ::log::LogRecord& r) {
    if (r.file == nullptr || std::string(r.file) != "net_timer") return;
    Event e;
    const std::wstring text = r.text ? r.text : L"";
    e.what = std::string(text.begin(), text.end());
    static_cast<TimerLog*>(user)->lines.add(e);
  }
};

TEST(NetTimer, FiresEveryPeriodOnItsOwnThread) {
  Recorder rec;
  TickSink sink(rec);
  net_timer* timer = JZ::network::create_net_timer(&sink);
  const Clock::time_point start = Clock::now();
  timer->schedule(100);
  ASSERT_TRUE(rec.wait_count("tick", 10, 3000));
  const auto ticks = rec.named("tick");
  EXPECT_NEAR(100, ms_between(start, ticks[0].at), 60);
  EXPECT_NEAR(1000, ms_between(start, ticks[9].at), 150);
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
  ASSERT_TRUE(rec.wait_count("tick", 2, 2000));
  const Clock::time_point changed = Clock::now();
  timer->schedule(500);
  const size_t before = rec.count("tick");
  ASSERT_TRUE(rec.wait_count("tick", before + 3, 3000));
  const auto ticks = rec.named("tick");
  EXPECT_NEAR(500, ms_between(changed, ticks[before].at), 100);
  EXPECT_NEAR(500, ms_between(ticks[before].at, ticks[before + 1].at), 100);
  EXPECT_NEAR(500, ms_between(ticks[before + 1].at, ticks[before + 2].at), 100);
  timer->release();
}

TEST(NetTimer, CancelStopsTheTicksAndTheTimerCanBeScheduledAgain) {
  TimerLog log;
  Recorder rec;
  TickSink sink(rec);
  net_timer* timer = JZ::network::create_net_timer(&sink);
  timer->schedule(50);
  ASSERT_TRUE(rec.wait_count("tick", 3, 2000));
  timer->cancel();
  const size_t at_cancel = rec.count("tick");
  Sleep(300);
  EXPECT_EQ(at_cancel, rec.count("tick"));
  EXPECT_EQ(0u, log.lines.count("Timer exit.."));  // cancel keeps the object
  timer->schedule(50);
  ASSERT_TRUE(rec.wait_count("tick", at_cancel + 3, 2000));
  timer->release();
  ASSERT_TRUE(log.lines.wait_count("Timer exit..", 1, 3000));
  const size_t at_release = rec.count("tick");
  Sleep(200);
  EXPECT_EQ(at_release, rec.count("tick"));
}

TEST(NetTimer, ReleaseFromInsideOnTimerEndsTheTicksAndFreesTheTimer) {
  TimerLog log;
  Recorder rec;
  TickSink sink(rec);
  std::atomic<int> seen(0);
  sink.hook = [&](net_timer* t) {
    if (++seen == 3) t->release();
  };
  net_timer* timer = JZ::network::create_net_timer(&sink);
  timer->schedule(20);
  ASSERT_TRUE(log.lines.wait_count("Timer exit..", 1, 3000));
  Sleep(100);
  EXPECT_EQ(3u, rec.count("tick"));
  EXPECT_EQ(1u, log.lines.count("Timer release."));
}

TEST(NetTimer, CancelInsideOnTimerThenReleaseFromAnotherThread) {
  TimerLog log;
  Recorder rec;
  TickSink sink(rec);
  sink.hook = [](net_timer* t) { t->cancel(); };
  net_timer* timer = JZ::network::create_net_timer(&sink);
  timer->schedule(20);
  ASSERT_TRUE(rec.wait_count("tick", 1, 2000));
  Sleep(200);
  EXPECT_EQ(1u, rec.count("tick"));
  timer->release();
  EXPECT_TRUE(log.lines.wait_count("Timer exit..", 1, 3000));
}

TEST(NetTimer, ReleaseOfANeverScheduledTimerLogsNothingAndCallsNothing) {
  TimerLog log;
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
