// The UDP endpoint: datagrams, tasks from other threads, the tick, and stopping in every state.
#include <gtest/gtest.h>

#include <future>

#include "kcp_test_util.h"

namespace {

using namespace JZ::network;
using kcptest::eventually;

// on_recv and on_sent are guarded by m because the test thread reads datagrams and sent while the
// loop may be appending; ticks is atomic for the same reason.
class recorder : public udp_callback {
 public:
  void on_recv(const char* data, int len, const sockaddr* from) override {
    std::lock_guard<std::mutex> lock(m);
    datagrams.emplace_back(data, data + len);
  }
  void on_sent(int status, const sockaddr*) override {
    std::lock_guard<std::mutex> lock(m);
    sent.push_back(status);
  }
  void on_timer() override { ++ticks; }

  size_t received() {
    std::lock_guard<std::mutex> lock(m);
    return datagrams.size();
  }
  size_t completed() {
    std::lock_guard<std::mutex> lock(m);
    return sent.size();
  }

  std::mutex m;
  std::vector<std::string> datagrams;
  std::vector<int> sent;
  std::atomic<int> ticks{0};
};

sockaddr_in loopback(int port) {
  sockaddr_in a;
  uv_ip4_addr("127.0.0.1", port, &a);
  return a;
}

// The send runs as a posted task on the endpoint's loop; bytes and to are captured by value
// because the task may run after this function returns.
void send_from_loop(base_udp& ep, const std::string& bytes, int port) {
  sockaddr_in to = loopback(port);
  ASSERT_GE(ep.post([&ep, bytes, to] {
    ep.send(bytes.data(), static_cast<int>(bytes.size()), reinterpret_cast<const sockaddr*>(&to));
  }), 0);
}

TEST(BaseUdp, DatagramsTravelBothWaysAndSendsComplete) {
  recorder ra, rb;
  base_udp a(&ra), b(&rb);
  ASSERT_EQ(a.start(0, 0), 0);
  ASSERT_EQ(b.start(0, 0), 0);
  ASSERT_NE(a.local_port(), 0);
  send_from_loop(a, "ping", b.local_port());
  ASSERT_TRUE(eventually([&] { return rb.received() == 1; }));
  send_from_loop(b, "pong", a.local_port());
  ASSERT_TRUE(eventually([&] { return ra.received() == 1; }));
  EXPECT_EQ(rb.datagrams[0], "ping");
  EXPECT_EQ(ra.datagrams[0], "pong");
  // on_sent reports a's "ping" to ra; status 0 means the send completed without error.
  ASSERT_TRUE(eventually([&] { return ra.completed() == 1; }));
  EXPECT_EQ(ra.sent[0], 0);
  EXPECT_EQ(a.stop(), 0);
  EXPECT_EQ(b.stop(), 0);
}

// The empty and 5000-byte datagrams must not reach b, the 4096-byte one must arrive whole, and "x"
// shows that the earlier ones have been handled.
TEST(BaseUdp, OnlyDatagramsOfOneTo4096BytesArriveAndTruncatedOnesAreDropped) {
  recorder ra, rb;
  base_udp a(&ra), b(&rb);
  ASSERT_EQ(a.start(0, 0), 0);
  ASSERT_EQ(b.start(0, 0), 0);
  // Loopback keeps the order, so the last datagram tells that all before it were handled.
  std::string big(5000, 'b'), full(4096, 'f');
  send_from_loop(a, std::string(), b.local_port());
  send_from_loop(a, big, b.local_port());
  send_from_loop(a, full, b.local_port());
  send_from_loop(a, "x", b.local_port());
  ASSERT_TRUE(eventually([&] { return rb.received() >= 2; }));
  // A further 50 ms lets any extra datagram arrive before exactly two are required.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard<std::mutex> lock(rb.m);
  ASSERT_EQ(rb.datagrams.size(), 2u);
  EXPECT_EQ(rb.datagrams[0], full);
  EXPECT_EQ(rb.datagrams[1], "x");
}

TEST(BaseUdp, TasksFromManyThreadsRunOnTheLoopThreadInPostedOrder) {
  recorder r;
  base_udp ep(&r);
  ASSERT_EQ(ep.start(0, 0), 0);
  const int threads = 4, per_thread = 250;
  std::vector<std::vector<int>> seen(threads);
  std::atomic<int> off_loop{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t) {
    posters.emplace_back([&, t] {
      for (int n = 0; n < per_thread; ++n) {
        // Each thread posts 0..249 in order; the tasks must all run on the loop thread and keep
        // each thread's order.
        ASSERT_GE(ep.post([&, t, n] {
          if (!ep.on_loop_thread()) ++off_loop;
          seen[static_cast<size_t>(t)].push_back(n);  // loop thread only: no lock needed
        }), 0);
      }
    });
  }
  for (auto& p : posters) p.join();
  // stop runs every task already queued before returning, so seen is complete once it returns.
  ASSERT_EQ(ep.stop(), 0);  // runs every queued task first
  EXPECT_EQ(off_loop.load(), 0);
  for (int t = 0; t < threads; ++t) {
    ASSERT_EQ(seen[static_cast<size_t>(t)].size(), static_cast<size_t>(per_thread));
    for (int n = 0; n < per_thread; ++n) EXPECT_EQ(seen[static_cast<size_t>(t)][static_cast<size_t>(n)], n);
  }
}

// With an interval of 10, a must reach five ticks; with an interval of 0, b must never tick.
TEST(BaseUdp, TickFiresAtItsIntervalAndNotAtAllWithIntervalZero) {
  recorder with_tick, without_tick;
  base_udp a(&with_tick), b(&without_tick);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(a.start(0, 10), 0);
  ASSERT_EQ(b.start(0, 0), 0);
  ASSERT_TRUE(eventually([&] { return with_tick.ticks.load() >= 5; }, 30000));
  a.stop();
  b.stop();
  const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - started).count();
  // Each tick is armed from the one before: n ticks need at least n intervals, so a loaded
  // machine can give fewer ticks, never more (1 for the clocks' rounding).
  EXPECT_LE(with_tick.ticks.load(), ran / 10 + 1);
  EXPECT_EQ(without_tick.ticks.load(), 0);
}

TEST(BaseUdp, PostAfterStopIsRefusedAndSecondStopReturnsAtOnce) {
  recorder r;
  base_udp ep(&r);
  // post before start is refused with -1.
  EXPECT_EQ(ep.post([] {}), -1) << "nothing runs before start";
  ASSERT_EQ(ep.start(0, 10), 0);
  EXPECT_EQ(ep.stop(), 0);
  bool ran = false;
  // After stop, post returns -1 and the task never runs; a second stop returns 0 at once.
  EXPECT_EQ(ep.post([&] { ran = true; }), -1);
  EXPECT_EQ(ep.stop(), 0);
  EXPECT_FALSE(ran);
  // A stopped endpoint cannot start again: start returns UV_EALREADY.
  EXPECT_EQ(ep.start(0, 10), UV_EALREADY) << "a stopped endpoint is not restarted";
}

TEST(BaseUdp, StopReturnsOnlyAfterEverySendInFlightHasCompleted) {
  recorder r, sinkr;
  base_udp ep(&r), sink(&sinkr);
  ASSERT_EQ(sink.start(0, 0), 0);
  ASSERT_EQ(ep.start(0, 0), 0);
  sockaddr_in to = loopback(sink.local_port());
  const int count = 300;
  // 300 sends of 1000 bytes are queued from a single task on the loop.
  ASSERT_GE(ep.post([&] {
    std::string d(1000, 'd');
    for (int i = 0; i < count; ++i) ep.send(d.data(), 1000, reinterpret_cast<const sockaddr*>(&to));
  }), 0);
  // stop returns only after every one of the 300 sends has reported on_sent, with status 0 or
  // UV_ECANCELED.
  ASSERT_EQ(ep.stop(), 0);
  std::lock_guard<std::mutex> lock(r.m);
  EXPECT_EQ(r.sent.size(), static_cast<size_t>(count));
  for (int status : r.sent) EXPECT_TRUE(status == 0 || status == UV_ECANCELED) << status;
}

TEST(BaseUdp, FailedStartLeavesNothingRunningAndStopReturns) {
  recorder ra, rb;
  base_udp a(&ra);
  ASSERT_EQ(a.start(0, 10), 0);
  base_udp b(&rb);
  // a already holds this port, so b's bind fails and start returns a negative value.
  int rc = b.start(a.local_port(), 10);  // the port is taken
  EXPECT_LT(rc, 0);
  // stop runs on another thread with a 5 s limit, so a hang is reported as a failure.
  auto stopped = std::async(std::launch::async, [&] { return b.stop(); });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "stop hung";
  EXPECT_EQ(stopped.get(), 0);
  EXPECT_EQ(b.post([] {}), -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // After a failed start, the tick never fires.
  EXPECT_EQ(rb.ticks.load(), 0);
}

TEST(BaseUdp, PostsRacingStopNeverLeaveStopWaitingAndAcceptedTasksAllRun) {
  for (int round = 0; round < 30; ++round) {
    recorder r;
    auto ep = std::make_unique<base_udp>(&r);
    ASSERT_EQ(ep->start(0, 0), 0);
    std::atomic<int> accepted{0}, ran{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
      posters.emplace_back([&] {
        while (!go) std::this_thread::yield();
        while (ep->post([&] { ++ran; }) != -1) ++accepted;
      });
    }
    go = true;
    // Lets the posters get going before stop races them.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto stopped = std::async(std::launch::async, [&] { return ep->stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "stop hung in round " << round;
    for (auto& p : posters) p.join();
    // Every accepted task must have run before stop returned.
    EXPECT_EQ(ran.load(), accepted.load());
  }
}

TEST(BaseUdp, StopFromTheLoopThreadIsRefused) {
  recorder r;
  base_udp ep(&r);
  ASSERT_EQ(ep.start(0, 0), 0);
  std::promise<int> result;
  // stop called from a task on the loop thread returns -1; the later stop from the test thread
  // returns 0.
  ASSERT_GE(ep.post([&] { result.set_value(ep.stop()); }), 0);
  EXPECT_EQ(result.get_future().get(), -1);
  EXPECT_EQ(ep.stop(), 0);
}

TEST(BaseUdp, DestroyingARunningEndpointStopsIt) {
  recorder r;
  {
    base_udp ep(&r);
    ASSERT_EQ(ep.start(0, 5), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // Once the destructor has returned, no further tick may arrive: the count stays the same over
  // the next 50 ms.
  int ticks = r.ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(r.ticks.load(), ticks);
}

}  // namespace
