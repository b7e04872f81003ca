// Releasing accepted KCP connections: release gives an ended connection's record back and ends
// a live one first, so a server that releases its ended connections takes new peers for as long
// as it runs, and one that never releases stops at its record cap until Close.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

std::atomic<uint32_t> release_clock_ms{3000000};
uint32_t release_clock() { return release_clock_ms.load(); }

kcp_acceptor::limits small_limits(size_t max_connections, size_t max_records) {
  return limits_on_clock(max_connections, max_records, &release_clock);
}

// How the connection stands when the test releases it.
enum class before_release { expired, disconnected, live };

struct ReleaseCase {
  const char* name;
  before_release state;
};

class ReleaseOfAnAcceptedConnection : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ReleaseOfAnAcceptedConnection, EndsItOnceAndGivesItsRecordToTheNextPeer) {
  RecordingAcceptor sink;
  // Room for one record only: the second peer gets in only once the first record is back.
  kcp_acceptor acceptor(&sink, small_limits(1, 1));
  ASSERT_EQ(acceptor.start(0), 0);
  raw_peer first(1, acceptor.local_port()), second(2, acceptor.local_port());
  ASSERT_EQ(first.start(), 0);
  ASSERT_EQ(second.start(), 0);
  first.send_raw(data_segment(1, 0, host_frame(1, 1, "first")));
  ASSERT_TRUE(sink.recorder().wait_count("data", 1, kLongWaitMs));
  iconnect* conn = sink.conn(0);

  switch (GetParam().state) {
    case before_release::expired:
      release_clock_ms += 600000;
      ASSERT_TRUE(eventually([&] { return sink.events(0).disconnected(); }));
      break;
    case before_release::disconnected:
      ASSERT_EQ(conn->disconnect(), 0);
      break;
    case before_release::live:
      break;
  }
  EXPECT_EQ(conn->release(), 0);  // conn is dead from here on
  EXPECT_EQ(sink.events(0).disconnects(), std::vector<int>{0})
      << "ended once, before release returned";
  if (GetParam().state == before_release::live) {
    EXPECT_EQ(sink.recorder().named("disconnect").at(0).thread, GetCurrentThreadId())
        << "ended on the caller's thread, as disconnect does";
  }

  second.send_raw(data_segment(2, 0, host_frame(1, 2, "second")));
  ASSERT_TRUE(sink.recorder().wait_count("accept", 2, kLongWaitMs));
  ASSERT_TRUE(eventually([&] { return sink.events(1).frame_count() == 1; }));
  EXPECT_EQ(sink.events(1).frames()[0].body, "second");
  EXPECT_EQ(acceptor.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, ReleaseOfAnAcceptedConnection,
    ::testing::Values(ReleaseCase{"Expired", before_release::expired},
                      ReleaseCase{"Disconnected", before_release::disconnected},
                      ReleaseCase{"Live", before_release::live}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// Releases its first connection from inside on_release, when Close has begun.
class releases_in_on_release : public RecordingAcceptor {
 public:
  void on_release() override {
    RecordingAcceptor::on_release();
    result = conn(0)->release();
  }
  std::atomic<int> result{99};
};

TEST(ReleaseOfAnAcceptedConnection, OnceCloseHasBegunIsRefused) {
  releases_in_on_release sink;
  kcp_acceptor acceptor(&sink);
  ASSERT_EQ(acceptor.start(0), 0);
  raw_peer peer(3, acceptor.local_port());
  ASSERT_EQ(peer.start(), 0);
  peer.send_raw(data_segment(3, 0, host_frame(1, 1, "x")));
  ASSERT_TRUE(sink.recorder().wait_count("data", 1, kLongWaitMs));
  EXPECT_EQ(acceptor.Close(), 0);
  EXPECT_EQ(sink.result.load(), -1);
}

// release does not wait as Close does: calls on the released connection itself must not race
// it, and a call on another connection neither holds it up nor is disturbed by it. Here a user
// thread stays inside the first connection's disconnect (in its on_disconnect) while another
// thread releases the second.
TEST(ReleaseOfAnAcceptedConnection, WaitsForNoCallOnAnotherConnection) {
  RecordingAcceptor sink;
  std::atomic<bool> inside{false}, let_go{false};
  sink.accept_hook = [&](iconnect*, RecordingSink* conn_sink) {
    if (sink.accepted_count() != 1) return;  // the first connection only
    conn_sink->disconnect_hook = [&](int) {
      inside = true;
      eventually([&] { return let_go.load(); });
    };
  };
  kcp_acceptor acceptor(&sink, small_limits(4, 4));
  ASSERT_EQ(acceptor.start(0), 0);
  raw_peer first(0, acceptor.local_port()), second(0, acceptor.local_port());
  ASSERT_EQ(first.start(), 0);
  ASSERT_EQ(second.start(), 0);
  first.send_raw(data_segment(1, 0, host_frame(1, 1, "first")));
  ASSERT_TRUE(sink.recorder().wait_count("accept", 1, kLongWaitMs));
  second.send_raw(data_segment(2, 0, host_frame(1, 2, "second")));
  ASSERT_TRUE(sink.recorder().wait_count("accept", 2, kLongWaitMs));

  std::atomic<int> disconnect_rc{99}, release_rc{99};
  std::atomic<bool> released{false};
  std::thread user([&] { disconnect_rc = sink.conn(0)->disconnect(); });
  ASSERT_TRUE(eventually([&] { return inside.load(); }));
  std::thread releaser([&] {
    release_rc = sink.conn(1)->release();
    released = true;
  });
  const bool released_meanwhile = eventually([&] { return released.load(); });
  let_go = true;
  user.join();
  releaser.join();
  EXPECT_TRUE(released_meanwhile) << "release waited for a call on another connection";
  EXPECT_EQ(release_rc.load(), 0);
  EXPECT_EQ(disconnect_rc.load(), 0);
  EXPECT_EQ(sink.events(0).disconnects(), std::vector<int>{0});
  EXPECT_EQ(sink.events(1).disconnects(), std::vector<int>{0});
  EXPECT_EQ(acceptor.Close(), 0);
}

struct PeersCase {
  const char* name;
  bool releases;  // the server's sink releases every connection it has ended
};

class ServerWithPeersComingAndGoing : public ::testing::TestWithParam<PeersCase> {};

// Every peer sends one frame; the server's sink ends the connection in on_data (and, in the
// releasing case, releases it there). A witness peer stays connected throughout.
TEST_P(ServerWithPeersComingAndGoing, KeepsAcceptingOnlyWhenItReleasesEndedConnections) {
  const size_t kRecords = 8;
  RecordingAcceptor sink;
  const bool releases = GetParam().releases;
  sink.accept_hook = [releases](iconnect* conn, RecordingSink* conn_sink) {
    conn_sink->data_hook = [conn, releases](int, int, const std::string& body) {
      if (body != "come and go") return;
      if (releases)
        conn->release();
      else
        conn->disconnect();
    };
  };
  kcp_acceptor acceptor(&sink, small_limits(4, kRecords));
  ASSERT_EQ(acceptor.start(0), 0);
  const int port = acceptor.local_port();

  // The raw peers' own KCP blocks (conv 0) take none of the answers to these conversations.
  raw_peer witness(0, port);
  ASSERT_EQ(witness.start(), 0);
  uint32_t witness_sn = 0;
  witness.send_raw(data_segment(0x7FFFFFFF, witness_sn++, host_frame(1, 0, "witness")));
  ASSERT_TRUE(sink.recorder().wait_count("accept", 1, kLongWaitMs));

  // A few addresses, each used again once its last peer's connection has gone.
  std::vector<std::unique_ptr<raw_peer>> sockets;
  for (int i = 0; i < 16; ++i) {
    sockets.emplace_back(new raw_peer(0, port));
    ASSERT_EQ(sockets.back()->start(), 0);
  }
  // Peers come a batch at a time, one per address: an address is used again only after its
  // last peer's connection came in, and so (on the same loop, inside the same datagram) ended.
  const size_t peers = releases ? 10000 : kRecords - 1;
  for (size_t k = 0; k < peers; k += sockets.size()) {
    const size_t batch = std::min(sockets.size(), peers - k);
    for (size_t i = 0; i < batch; ++i) {
      const uint32_t conv = static_cast<uint32_t>(k + i + 1);
      sockets[i]->send_raw(data_segment(conv, 0, host_frame(1, 0, "come and go")));
    }
    ASSERT_TRUE(sink.recorder().wait_count("accept", k + batch + 1, kLongWaitMs)) << "peer " << k;
  }
  ASSERT_TRUE(sink.recorder().wait_count("disconnect", peers, kLongWaitMs));

  // One more peer, then a frame of the witness behind it: once the witness's frame is in, the
  // stranger's datagram has been dealt with.
  raw_peer stranger(0, port);
  ASSERT_EQ(stranger.start(), 0);
  stranger.send_raw(data_segment(0x7FFFFFFE, 0, host_frame(1, 0, "come and go")));
  ASSERT_TRUE(eventually([&] { return stranger.sent.load() > 0; }));
  witness.send_raw(data_segment(0x7FFFFFFF, witness_sn++, host_frame(1, 1, "witness")));
  ASSERT_TRUE(eventually([&] { return sink.events(0).frame_count() == 2; }));
  EXPECT_EQ(sink.accepted_count(), releases ? peers + 2 : kRecords)
      << (releases ? "a releasing server takes every new peer"
                   : "a server that never releases stops at its record cap");
  EXPECT_EQ(acceptor.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sinks, ServerWithPeersComingAndGoing,
    ::testing::Values(PeersCase{"ReleasingTenThousandPeers", true},
                      PeersCase{"NeverReleasing", false}),
    [](const ::testing::TestParamInfo<PeersCase>& info) { return std::string(info.param.name); });

}  // namespace
