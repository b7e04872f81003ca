// What an accepted KCP connection that its user ends still sends: the acknowledgements it owes
// for what its peer sent, once, and nothing else. Unacknowledged, the peer's KCP would send the
// same segments again, and a resend of a conversation's first segment from an address without
// a connection opens a new one that delivers the same frames again.
#include <gtest/gtest.h>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"
#include "releasing_server.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

// The server's sink ends the connection, in on_data, on the peer's goodbye.
class OneShotPeer : public ReleasingServer, public ::testing::WithParamInterface<EndCase> {
 protected:
  OneShotPeer() { end_on_goodbye = GetParam().end; }

  // Deliveries of a frame with this body to any connection the server made.
  size_t deliveries(const std::string& body) const {
    size_t n = 0;
    for (size_t i = 0; i < sink.accepted_count(); ++i)
      for (const Frame& f : sink.events(i).frames()) n += f.body == body;
    return n;
  }
};

// The peer writes a frame and its goodbye back to back without waiting for the answer, so both
// come in one datagram and the connection ends before the server's next update interval.
TEST_P(OneShotPeer, HearsItsFramesArrivedAndIsAcceptedAndDeliveredOnce) {
  raw_peer peer(9, acceptor.local_port(), &peer_clock);
  ASSERT_EQ(peer.start(), 0);
  peer.send_messages({host_frame(1, 0, "one shot"), host_frame(1, 1, kGoodbye)});
  ASSERT_TRUE(sink.recorder().wait_count("accept", 2, kLongWaitMs));
  ASSERT_TRUE(eventually([&] { return sink.events(1).disconnected(); }));
  EXPECT_TRUE(eventually([&] { return peer.unacked.load() == 0; }))
      << "the peer never heard that its frames arrived";

  // Well past the peer's first resend timeout (200 ms).
  pass_resend_timeout(peer);
  EXPECT_EQ(peer.sent.load(), 1) << "the peer sent its frames again";
  EXPECT_EQ(sink.accepted_count(), 2u) << "the witness and the peer, once";
  EXPECT_EQ(deliveries("one shot"), 1u);
  EXPECT_EQ(deliveries(kGoodbye), 1u);
  EXPECT_EQ(peer.received.load(), 1) << "one datagram of acknowledgements, then nothing more";
}

INSTANTIATE_TEST_SUITE_P(Endings, OneShotPeer, ::testing::ValuesIn(kEndings), ending_name);

}  // namespace
