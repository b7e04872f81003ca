// Accepted KCP connections that go quiet: they end, stay valid until the acceptor's on_release,
// and the records they leave are bounded. The idle time runs on a clock the test moves.
#include <gtest/gtest.h>

#include <memory>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

std::atomic<uint32_t> fake_ms{5000000};
uint32_t fake_clock() { return fake_ms.load(); }

kcp_acceptor::limits test_limits(size_t max_connections, size_t max_records) {
  return limits_on_clock(max_connections, max_records, &fake_clock);
}

// Brings in a new peer and waits until its connection has taken its first frame and the peer
// has its acknowledgement (else it would send again later and start a second connection).
std::unique_ptr<raw_peer> arrive(RecordingAcceptor& sink, int port, uint32_t conv) {
  size_t before = sink.accepted_count();
  std::unique_ptr<raw_peer> p(new raw_peer(conv, port));
  if (p->start() != 0) return nullptr;
  p->send_message(host_frame(1, static_cast<int>(conv), "hello"));
  if (!eventually([&] {
        return sink.accepted_count() == before + 1 && sink.events(before).frame_count() == 1 &&
               p->unacked.load() == 0;
      }))
    return nullptr;
  return p;
}

// Moves the idle clock past the idle time and waits for connection i to end.
bool expire(RecordingAcceptor& sink, size_t i) {
  fake_ms += 600000;  // ten minutes: far past any idle time or grace
  return eventually([&] { return sink.events(i).disconnected(); });
}

TEST(KcpAcceptorExpiry, ExpiredConnectionStaysValidUntilTheAcceptorReleases) {
  RecordingAcceptor sink;
  kcp_acceptor acceptor(&sink, test_limits(8, 64));
  ASSERT_EQ(acceptor.start(0), 0);
  std::unique_ptr<raw_peer> first = arrive(sink, acceptor.local_port(), 100);
  ASSERT_TRUE(first);
  ASSERT_TRUE(expire(sink, 0));
  iconnect* ended = sink.conn(0);
  EXPECT_EQ(sink.events(0).disconnects(), std::vector<int>{0});

  // Long after: other peers come and go, and new ones take fresh records.
  std::vector<std::unique_ptr<raw_peer>> later;
  for (uint32_t conv = 200; conv < 203; ++conv) {
    later.push_back(arrive(sink, acceptor.local_port(), conv));
    ASSERT_TRUE(later.back());
    ASSERT_TRUE(expire(sink, sink.accepted_count() - 1));
  }
  for (uint32_t conv = 300; conv < 304; ++conv) {
    later.push_back(arrive(sink, acceptor.local_port(), conv));
    ASSERT_TRUE(later.back());
  }

  // The ended connection still answers as itself.
  int conv = 0;
  EXPECT_EQ(ended->get_opt(opt_conv, &conv, 4), 0);
  EXPECT_EQ(conv, 100);
  net_stats s{};
  EXPECT_EQ(ended->get_report(&s), 0);
  EXPECT_GT(s.total_recv, 0);
  EXPECT_EQ(ended->async_write("late", 4, 1, 1), -1);
  EXPECT_EQ(ended->disconnect(), 0);
  EXPECT_EQ(sink.events(0).disconnects(), std::vector<int>{0}) << "ended once";
  acceptor.Close();
}

TEST(KcpAcceptorExpiry, ExpiredConnectionGivesBackItsKcpStateAtOnce) {
  RecordingAcceptor sink;
  kcp_acceptor acceptor(&sink, test_limits(8, 64));
  ASSERT_EQ(acceptor.start(0), 0);
  std::unique_ptr<raw_peer> a = arrive(sink, acceptor.local_port(), 110);
  std::unique_ptr<raw_peer> b = arrive(sink, acceptor.local_port(), 111);
  ASSERT_TRUE(a && b);
  const long held = kcp_connect::kcp_blocks();
  // b stays: its datagram after the first move of the clock makes it the fresher one.
  fake_ms += 600;
  b->send_message(host_frame(1, 2, "still here"));
  ASSERT_TRUE(eventually([&] { return sink.events(1).frame_count() == 2; }));
  fake_ms += 600;
  ASSERT_TRUE(eventually([&] { return sink.events(0).disconnected(); }));
  // on_disconnect comes right after the expiry: the block must already be back by then.
  EXPECT_EQ(kcp_connect::kcp_blocks(), held - 1);
  EXPECT_FALSE(sink.events(1).disconnected());
  acceptor.Close();
  EXPECT_EQ(kcp_connect::kcp_blocks(), held - 2);
}

TEST(KcpAcceptorExpiry, RetiredRecordsAreBoundedAndNewPeersWaitForClose) {
  RecordingAcceptor sink;
  kcp_acceptor acceptor(&sink, test_limits(2, 3));
  ASSERT_EQ(acceptor.start(0), 0);
  const int port = acceptor.local_port();
  std::unique_ptr<raw_peer> a = arrive(sink, port, 1), b = arrive(sink, port, 2);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(expire(sink, 0));
  ASSERT_TRUE(expire(sink, 1));
  std::unique_ptr<raw_peer> c = arrive(sink, port, 3);  // two retired and one live: the cap
  ASSERT_TRUE(c);

  raw_peer turned_away(4, port);
  ASSERT_EQ(turned_away.start(), 0);
  turned_away.send_message(host_frame(1, 4, "let me in"));
  ASSERT_TRUE(eventually([&] { return turned_away.sent.load() > 0; }));
  // c's next frame is queued behind the stranger's datagram, so it is taken after it.
  c->send_message(host_frame(1, 33, "still here"));
  ASSERT_TRUE(eventually([&] { return sink.events(2).frame_count() == 2; }));
  EXPECT_EQ(sink.accepted_count(), 3u);

  // Close gives every record back; the acceptor then takes new peers again.
  acceptor.Close();
  ASSERT_EQ(acceptor.start(0), 0);
  std::unique_ptr<raw_peer> d = arrive(sink, acceptor.local_port(), 5);
  EXPECT_TRUE(d);
  acceptor.Close();
}

}  // namespace
