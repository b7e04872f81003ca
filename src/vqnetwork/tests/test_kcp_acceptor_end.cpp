// How a KCP acceptor ends while its connections are in use: Close racing a user thread's
// disconnect, and the acceptor deleted from inside its own or its connections' sink calls, on
// the loop thread or on the user thread whose call (Close, disconnect, release) made them.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

// An accepted connection's sink whose on_disconnect (on the user thread that disconnects) stays
// inside the call until Close has returned, or for a loose bound: Close must not finish, and
// so must not give the connection back, while a call on it is still running.
class slow_disconnect : public RecordingSink {
 public:
  void on_disconnect(int reason) override {
    RecordingSink::on_disconnect(reason);
    inside_disconnect = true;
    eventually([&] { return close_returned.load(); }, 2000);
    saw_close_return_inside = close_returned.load();
    released_before_end = release_seen.load();
  }
  std::atomic<bool> inside_disconnect{false};
  std::atomic<bool> close_returned{false};
  std::atomic<bool> release_seen{false};
  std::atomic<bool> saw_close_return_inside{true};
  std::atomic<bool> released_before_end{true};
};

class one_connection : public acceptor_sink {
 public:
  explicit one_connection(slow_disconnect* sink) : sink_(sink) {}
  void on_accept(iconnect* conn) override {
    conn->set_sink(sink_);
    this->conn = conn;
  }
  void on_close() override {}
  void on_release() override { sink_->release_seen = true; }
  std::atomic<iconnect*> conn{nullptr};

 private:
  slow_disconnect* sink_;
};

TEST(KcpAcceptorEnd, CloseWaitsForADisconnectInProgressOnAnotherThread) {
  slow_disconnect conn_sink;
  one_connection server(&conn_sink);
  kcp_acceptor acceptor(&server);
  ASSERT_EQ(acceptor.start(0), 0);
  raw_peer peer(90, acceptor.local_port());
  ASSERT_EQ(peer.start(), 0);
  peer.send_message(host_frame(1, 1, "x"));
  ASSERT_TRUE(eventually([&] { return server.conn.load() != nullptr; }));

  std::thread user([&] { server.conn.load()->disconnect(); });
  ASSERT_TRUE(eventually([&] { return conn_sink.inside_disconnect.load(); }));
  std::thread closer([&] {
    acceptor.Close();
    conn_sink.close_returned = true;
  });
  user.join();
  closer.join();
  EXPECT_FALSE(conn_sink.saw_close_return_inside.load()) << "Close returned during the call";
  EXPECT_FALSE(conn_sink.released_before_end.load()) << "on_release during the call";
  EXPECT_TRUE(conn_sink.release_seen.load());
  EXPECT_EQ(conn_sink.disconnects(), std::vector<int>{0});
}

// Deletes the acceptor from inside the chosen sink call: on the loop thread, or on the user
// thread whose call on the acceptor or a connection made it.
class deletes_acceptor : public RecordingSink, public acceptor_sink {
 public:
  enum when { in_accept, in_data, in_disconnect, in_close, in_release };
  // releases_in_data: on_data releases its connection, on the loop thread, before deleting.
  deletes_acceptor(when w, bool releases_in_data) : when_(w), releases_in_data_(releases_in_data) {}

  void on_accept(iconnect* conn) override {
    count_if_after();
    conn->set_sink(this);
    if (!first) first = conn;
    latest = conn;
    if (when_ == in_accept) drop();
  }
  void on_close() override {
    count_if_after();
    if (when_ == in_close) drop();
  }
  void on_release() override {
    count_if_after();
    if (when_ == in_release) drop();
  }
  void on_report(int type, void* data, int len) override {
    count_if_after();
    RecordingSink::on_report(type, data, len);
  }
  void on_data(int kind, int seq, const char* body, int body_len) override {
    count_if_after();
    RecordingSink::on_data(kind, seq, body, body_len);
    if (when_ == in_data) drop();
    // A connection's first frame comes inside the loop call that accepted it, and the first
    // release deletes the acceptor: the latest accepted connection is this frame's.
    if (releases_in_data_ && !gone) latest.load()->release();
  }
  void on_disconnect(int reason) override {
    count_if_after();
    RecordingSink::on_disconnect(reason);
    if (when_ == in_disconnect) drop();
  }

  kcp_acceptor* acceptor = nullptr;
  std::atomic<iconnect*> first{nullptr};
  std::atomic<iconnect*> latest{nullptr};
  std::atomic<bool> gone{false};  // delete has returned
  std::atomic<int> calls_after{0};

 private:
  // A call counts as one after the deletion once delete has returned, or during it on the
  // deleting thread (the library unwinding into the sink). A deletion on a user thread waits
  // for the loop to stop, and the loop may still deliver what it holds until then.
  void count_if_after() {
    if (gone || (deleting && deleter.load() == std::this_thread::get_id())) ++calls_after;
  }
  void drop() {
    if (deleting.exchange(true)) return;
    deleter = std::this_thread::get_id();
    delete acceptor;
    gone = true;
  }
  std::atomic<bool> deleting{false};
  std::atomic<std::thread::id> deleter{};
  when when_;
  bool releases_in_data_;
};

std::atomic<uint32_t> end_clock_ms{7000000};
uint32_t end_clock() { return end_clock_ms.load(); }

struct DeleteCase {
  const char* name;
  deletes_acceptor::when when;
  bool releases_in_data;
  // What the test's own thread does once frames have come in; null: nothing.
  void (*user_step)(deletes_acceptor& sink);
};

void expire_everything(deletes_acceptor&) { end_clock_ms += 600000; }
void close_acceptor(deletes_acceptor& sink) { sink.acceptor->Close(); }
void disconnect_first(deletes_acceptor& sink) { sink.first.load()->disconnect(); }
void release_first(deletes_acceptor& sink) { sink.first.load()->release(); }

class AcceptorDeletedOnItsLoop : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(AcceptorDeletedOnItsLoop, CallsNoSinkAfterwardsAndItsEndpointClosesByItself) {
  deletes_acceptor sink(GetParam().when, GetParam().releases_in_data);
  kcp_acceptor::limits lim;
  lim.idle_ms = 1000;
  lim.clock = &end_clock;
  sink.acceptor = new kcp_acceptor(&sink, lim);
  ASSERT_EQ(sink.acceptor->start(0), 0);
  const int port = sink.acceptor->local_port();
  std::vector<std::unique_ptr<raw_peer>> peers;
  for (uint32_t conv = 1; conv <= 3; ++conv) {
    peers.emplace_back(new raw_peer(conv, port));
    ASSERT_EQ(peers.back()->start(), 0);
    peers.back()->send_message(host_frame(1, 1, "a") + host_frame(1, 2, "b"));
  }
  if (GetParam().user_step) {
    ASSERT_TRUE(eventually([&] { return sink.frame_count() >= 2; }));
    GetParam().user_step(sink);
  }
  ASSERT_TRUE(eventually([&] { return sink.gone.load(); }));
  for (auto& p : peers) p->send_message(host_frame(1, 3, "more"));

  // The endpoint lets its port go once its loop has ended; a new acceptor can then bind it.
  kcp_acceptor again(nullptr);
  EXPECT_TRUE(eventually([&] { return again.start(port) == 0; }));
  again.Close();
  EXPECT_EQ(sink.calls_after.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AcceptorDeletedOnItsLoop,
    ::testing::Values(
        DeleteCase{"OnAccept", deletes_acceptor::in_accept, false, nullptr},
        DeleteCase{"OnData", deletes_acceptor::in_data, false, nullptr},
        DeleteCase{"OnDisconnectOfAnIdleEnd", deletes_acceptor::in_disconnect, false,
                   &expire_everything},
        DeleteCase{"OnDisconnectOfAReleaseInsideOnData", deletes_acceptor::in_disconnect, true,
                   nullptr},
        DeleteCase{"OnCloseWhileAUserThreadIsInClose", deletes_acceptor::in_close, false,
                   &close_acceptor},
        DeleteCase{"OnReleaseOfClose", deletes_acceptor::in_release, false, &close_acceptor},
        // The connection's own call then holds the last reference to it and to the shared gate.
        DeleteCase{"OnDisconnectOfADisconnectOnAUserThread", deletes_acceptor::in_disconnect, false,
                   &disconnect_first},
        DeleteCase{"OnDisconnectOfAReleaseOnAUserThread", deletes_acceptor::in_disconnect, false,
                   &release_first}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

}  // namespace
