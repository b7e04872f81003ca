// An accepted connection that its user ends from a round-trip report. KCP makes that report
// while it takes a datagram, at the acknowledgement that gave the sample; the segments behind it
// in the same datagram are taken after the connection has ended, and the peer is owed their
// acknowledgements as much as those of everything before. Unacknowledged, it would send them
// again until its link gave up.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"
#include "releasing_server.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

const char kHello[] = "hello";

// The server answers the first frame with two frames; its sink ends the connection at its
// first round-trip report. KCP reports every sample but the first, which only sets the smoothed
// round-trip time.
class EndInReport : public ReleasingServer, public ::testing::WithParamInterface<EndCase> {
 protected:
  void SetUp() override {
    ReleasingServer::SetUp();
    if (HasFatalFailure()) return;
    int (*end)(iconnect*) = GetParam().end;
    sink.accept_hook = [this, end](iconnect* conn, RecordingSink* conn_sink) {
      conn_sink->data_hook = [conn](int, int, const std::string& body) {
        if (body != kHello) return;
        conn->async_write("answer", 6, 2, 0);
        conn->async_write("answer", 6, 2, 1);
      };
      conn_sink->report_hook = [this, conn, end](int type) {
        if (type == report_rtt && !ended.exchange(true)) end(conn);
      };
    };
  }

  std::atomic<bool> ended{false};
};

TEST_P(EndInReport, AcknowledgesTheFramesBehindTheReportedAcknowledgement) {
  const uint32_t conv = 11;
  // Earlier than any time the server's KCP has seen: the connection is updated after this.
  const uint32_t long_ago = kcp_clock_ms() - 1000;
  raw_peer peer(conv, acceptor.local_port(), &peer_clock);
  ASSERT_EQ(peer.start(), 0);
  peer.send_message(host_frame(1, 0, kHello));
  ASSERT_TRUE(sink.recorder().wait_count("accept", 2, kLongWaitMs));
  // The answers have come and the hello is acknowledged; the peer's acknowledgements of the
  // answers wait for its next flush, which only a send or its clock (peer_clock) brings.
  ASSERT_TRUE(eventually([&] { return peer.messages.load() == 2 && peer.unacked.load() == 0; }));
  // The first sample, sent by hand: its timestamp from long ago makes sure it is not zero, as
  // a sample within one tick of the server's clock would be, which would leave the next one
  // the first again. Its una takes both answers off the server's hands: a resend of the second
  // on its timeout, however late the rest of the test runs, would have the peer acknowledge it
  // in a datagram of its own.
  deliver(peer, {ack_segment(conv, 0, long_ago, 2)});
  ASSERT_FALSE(ended.load());

  // One datagram: the acknowledgements of both answers, the first of them reported, then two
  // more frames. With the hello and the sample, the peer has sent three.
  peer.send_messages({host_frame(1, 1, "behind the acks"), host_frame(1, 2, "and another")});
  ASSERT_TRUE(eventually([&] { return sink.events(1).disconnected(); }));
  ASSERT_TRUE(ended.load());
  EXPECT_TRUE(eventually([&] { return peer.unacked.load() == 0; }))
      << "the peer never heard that the frames behind the acknowledgements arrived";

  pass_resend_timeout(peer);
  EXPECT_EQ(peer.sent.load(), 3) << "the peer sent its frames again";
  EXPECT_EQ(sink.accepted_count(), 2u) << "the witness and the peer, once";
}

INSTANTIATE_TEST_SUITE_P(Endings, EndInReport, ::testing::ValuesIn(kEndings), ending_name);

}  // namespace
