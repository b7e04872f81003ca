// Accepted KCP connections used from several user threads while peers come, go quiet and
// expire, and the acceptor closes at the end: nothing crashes, each connection ends once, and no
// call reaches a sink after the acceptor's on_release. Bounded by counts, not by time.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

std::atomic<uint32_t> idle_clock_ms{9000000};
uint32_t idle_clock() { return idle_clock_ms.load(); }

// What every accepted connection's sink saw, together.
struct shared_counts {
  std::atomic<bool> released{false};
  std::atomic<int> after_release{0};
  std::atomic<int> frames{0};
};

// One per accepted connection: counts its on_disconnect calls, and any call after on_release.
class counting_sink : public connect_sink {
 public:
  explicit counting_sink(shared_counts* all) : all_(all) {}
  void on_report(int, void*, int) override { count(); }
  void on_data(int, int, const char*, int) override {
    count();
    ++all_->frames;
  }
  void on_connect(int) override { count(); }
  void on_disconnect(int) override {
    count();
    ++disconnects;
  }
  void on_release() override { count(); }

  std::atomic<int> disconnects{0};

 private:
  void count() {
    if (all_->released) ++all_->after_release;
  }
  shared_counts* all_;
};

// Keeps the accepted connections for the user threads, and stops and joins those threads in
// on_release: after it no user call may touch a connection.
class stress_server : public acceptor_sink {
 public:
  void on_accept(iconnect* conn) override {
    std::lock_guard<std::mutex> lock(m_);
    sinks_.emplace_back(&counts);
    conn->set_sink(&sinks_.back());
    conns_.push_back(conn);
  }
  void on_close() override {}
  void on_release() override {
    counts.released = true;
    stop_ = true;
    for (std::thread& t : users_) t.join();
    users_.clear();
  }

  void start_users(int n) {
    for (int i = 0; i < n; ++i) users_.emplace_back([this, i] { use(static_cast<unsigned>(i)); });
  }
  size_t accepted() {
    std::lock_guard<std::mutex> lock(m_);
    return conns_.size();
  }
  // Connections ended so far, and whether any was ended more than once.
  size_t ended(bool* twice) {
    std::lock_guard<std::mutex> lock(m_);
    size_t n = 0;
    for (counting_sink& s : sinks_) {
      n += s.disconnects.load() > 0;
      if (s.disconnects.load() > 1) *twice = true;
    }
    return n;
  }

  shared_counts counts;
  std::atomic<int> calls{0};

 private:
  void use(unsigned seed) {
    std::mt19937 rng(seed + 17);
    while (!stop_) {
      iconnect* c = nullptr;
      {
        std::lock_guard<std::mutex> lock(m_);
        if (!conns_.empty()) c = conns_[rng() % conns_.size()];
      }
      if (!c) {
        std::this_thread::yield();
        continue;
      }
      unsigned what = rng() % 100;
      if (what < 70) {
        c->async_write("user", 4, 1, static_cast<int>(what));
      } else if (what < 97) {
        net_stats s;
        c->get_report(&s);
      } else {
        c->disconnect();
      }
      if (++calls % 64 == 0) std::this_thread::yield();
    }
  }

  std::mutex m_;
  std::deque<counting_sink> sinks_;
  std::vector<iconnect*> conns_;
  std::vector<std::thread> users_;
  std::atomic<bool> stop_{false};
};

TEST(KcpAcceptorStress, UserThreadsPeersComingAndExpiringAndCloseRunClean) {
  stress_server server;
  kcp_acceptor::limits lim;
  lim.max_connections = 16;
  lim.max_records = 512;
  lim.idle_ms = 1000;
  lim.clock = &idle_clock;
  kcp_acceptor acceptor(&server, lim);
  ASSERT_EQ(acceptor.start(0), 0);
  // Whatever happens below, the user threads end (in on_release) before anything goes away.
  struct closer {
    kcp_acceptor& a;
    ~closer() { a.Close(); }
  } close_at_end{acceptor};
  server.start_users(4);

  const int waves = 10, per_wave = 5;
  unsigned conv = 1;
  for (int wave = 0; wave < waves; ++wave) {
    size_t before = server.accepted();
    std::vector<std::unique_ptr<RecordingSink>> peer_sinks;  // outlive their connections
    std::vector<std::unique_ptr<iconnect>> peers;
    for (int i = 0; i < per_wave; ++i) {
      peer_sinks.emplace_back(new RecordingSink);
      peers.emplace_back(create_kcp_client(conv++));
      peers.back()->set_sink(peer_sinks.back().get());
      ASSERT_EQ(peers.back()->connect("127.0.0.1", acceptor.local_port()), 0);
      for (int f = 0; f < 3; ++f) ASSERT_EQ(peers.back()->async_write("peer", 4, 2, f), 0);
    }
    // A peer whose connection a user thread ended gets a new one with its next datagram, so
    // there may be more connections than peers.
    ASSERT_TRUE(eventually([&] { return server.accepted() >= before + per_wave; }, 10000))
        << "wave " << wave;
    // The peers fall silent; the idle clock moves on until the acceptor has ended every one.
    for (auto& p : peers) p->disconnect();
    bool twice = false;
    ASSERT_TRUE(eventually([&] {
      idle_clock_ms += 60000;
      return server.ended(&twice) == server.accepted();
    }, 10000)) << "wave " << wave;
    EXPECT_FALSE(twice) << "a connection ended more than once";
  }
  const int calls_before_close = server.calls.load();
  EXPECT_EQ(acceptor.Close(), 0);
  EXPECT_GT(calls_before_close, 0);
  EXPECT_EQ(server.counts.after_release.load(), 0);
  bool twice = false;
  EXPECT_GE(server.ended(&twice), static_cast<size_t>(waves * per_wave));
  EXPECT_FALSE(twice);
  EXPECT_GT(server.counts.frames.load(), 0);
}

}  // namespace
