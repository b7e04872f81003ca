// The event recorder of the connection tests ends only after the threads that recorded into it.
#include "net_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace nettest;

namespace {

TEST(Recorder, EndsOnlyAfterEveryOtherThreadThatRecordedHasEnded) {
  std::atomic<bool> finished(false);
  {
    Recorder rec;
    Event here;
    here.what = "here";
    rec.add(here);  // the test's own thread is never waited for
    std::thread([&] {
      Event e;
      e.what = "last call";
      rec.add(e);
      // What a library's thread still does after its last sink call.
      Sleep(300);
      finished = true;
    }).detach();
    ASSERT_TRUE(rec.wait_count("last call", 1, kLongWaitMs));
  }
  EXPECT_TRUE(finished.load());
}

}  // namespace
