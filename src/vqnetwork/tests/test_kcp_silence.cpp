// An accepted KCP connection that has ended puts nothing more on the wire, however it ended: its
// unacknowledged frames are not sent again, and its KCP state is gone.
#include <gtest/gtest.h>

#include <memory>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

std::atomic<uint32_t> silence_clock_ms{4000000};
uint32_t silence_clock() { return silence_clock_ms.load(); }

enum class ending { disconnect, expiry, release };

struct SilenceCase {
  const char* name;
  ending how;
};

class EndedConnection : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(EndedConnection, SendsNothingAfterOnDisconnect) {
  RecordingAcceptor sink;
  kcp_acceptor::limits lim;
  lim.idle_ms = 1000;
  lim.clock = &silence_clock;
  kcp_acceptor acceptor(&sink, lim);
  ASSERT_EQ(acceptor.start(0), 0);
  // Two peers that never acknowledge: the acceptor keeps sending their frames again. The
  // witness's retransmissions show time passing on the acceptor's loop.
  raw_peer ended(0, acceptor.local_port()), witness(0, acceptor.local_port());
  ended.deaf = true;
  witness.deaf = true;
  ASSERT_EQ(ended.start(), 0);
  ASSERT_EQ(witness.start(), 0);
  ended.send_raw(data_segment(21, 0, host_frame(1, 0, "ended")));
  ASSERT_TRUE(sink.recorder().wait_count("accept", 1, kLongWaitMs));
  witness.send_raw(data_segment(22, 0, host_frame(1, 0, "witness")));
  ASSERT_TRUE(sink.recorder().wait_count("accept", 2, kLongWaitMs));
  ASSERT_EQ(sink.conn(0)->async_write("unanswered", 10, 1, 1), 0);
  ASSERT_EQ(sink.conn(1)->async_write("unanswered", 10, 1, 1), 0);
  // The acknowledgement of its frame, the reply and at least one resend of the reply.
  ASSERT_TRUE(eventually([&] { return ended.received.load() >= 3 && witness.received.load() >= 3; }));

  iconnect* conn = sink.conn(0);
  switch (GetParam().how) {
    case ending::disconnect:
      ASSERT_EQ(conn->disconnect(), 0);
      break;
    case ending::expiry:
      // The witness speaks between two moves of the idle clock, so only the other one expires.
      silence_clock_ms += 600;
      witness.send_raw(data_segment(22, 1, host_frame(1, 1, "witness")));
      ASSERT_TRUE(eventually([&] { return sink.events(1).frame_count() == 2; }));
      silence_clock_ms += 600;
      ASSERT_TRUE(eventually([&] { return sink.events(0).disconnected(); }));
      break;
    case ending::release:
      ASSERT_EQ(conn->release(), 0);
      break;
  }
  ASSERT_EQ(sink.events(0).disconnects(), std::vector<int>{0});
  ASSERT_FALSE(sink.events(1).disconnected());

  // Once the witness has had one more datagram, whatever the ended connection sent before its
  // end has arrived too; after two more, it would have sent again had it not been silenced.
  const int w0 = witness.received.load();
  ASSERT_TRUE(eventually([&] { return witness.received.load() >= w0 + 1; }));
  const int after_end = ended.received.load();
  ASSERT_TRUE(eventually([&] { return witness.received.load() >= w0 + 3; }));
  EXPECT_EQ(ended.received.load(), after_end);
  EXPECT_EQ(sink.accepted_count(), 2u);
  acceptor.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndedConnection,
    ::testing::Values(SilenceCase{"Disconnect", ending::disconnect},
                      SilenceCase{"IdleExpiry", ending::expiry},
                      SilenceCase{"Release", ending::release}),
    [](const ::testing::TestParamInfo<SilenceCase>& info) { return std::string(info.param.name); });

}  // namespace
