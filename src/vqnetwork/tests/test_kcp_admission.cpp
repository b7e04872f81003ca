// Which datagrams from an address without a connection make one: only a conversation's first
// data segment. The last datagrams of a peer whose connection a server has just released (its
// acknowledgements, a resend of its goodbye) make none and so leave its port free for the next
// peer the system gives it; a peer whose first datagram was lost gets in with the resend.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "kcp_acceptor.h"
#include "kcp_connect.h"
#include "kcp_test_util.h"
#include "releasing_server.h"

namespace {

using namespace JZ::network;
using namespace kcptest;

// What a released peer's KCP may still send: a resend of its goodbye when the acknowledgement
// the server sent as it released the connection was lost, and acknowledgements.
struct TrailingCase {
  const char* name;
  std::vector<std::string> (*datagrams)(uint32_t conv);
};

void PrintTo(const TrailingCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> acknowledgement(uint32_t conv) { return {segment_header(conv, 82, 0, 0)}; }
std::vector<std::string> window_probe(uint32_t conv) { return {segment_header(conv, 83, 0)}; }
std::vector<std::string> goodbye_resent(uint32_t conv) {
  return {data_segment(conv, 1, host_frame(1, 1, kGoodbye))};
}
std::vector<std::string> acknowledgement_with_resend(uint32_t conv) {
  return {segment_header(conv, 82, 0, 0) + data_segment(conv, 1, host_frame(1, 1, kGoodbye))};
}
std::vector<std::string> all_of_them(uint32_t conv) {
  return {acknowledgement(conv)[0], window_probe(conv)[0], goodbye_resent(conv)[0],
          acknowledgement_with_resend(conv)[0]};
}

class AfterReleaseThePeersLastDatagrams : public ReleasingServer,
                                          public ::testing::WithParamInterface<TrailingCase> {};

TEST_P(AfterReleaseThePeersLastDatagrams, MakeNoConnectionAndGetNoAnswer) {
  std::unique_ptr<raw_peer> peer = new_peer();
  come_and_say_goodbye(*peer, 1);
  deliver(*peer, GetParam().datagrams(1));
  EXPECT_EQ(sink.accepted_count(), 2u) << "the witness and the peer, once";
  EXPECT_EQ(peer->received.load(), 2) << "only the acknowledgements of its two frames";
}

TEST_P(AfterReleaseThePeersLastDatagrams, LeaveItsPortToTheNextPeerAtOnce) {
  std::unique_ptr<raw_peer> port = new_peer();
  come_and_say_goodbye(*port, 1);
  deliver(*port, GetParam().datagrams(1));
  // A new peer that the system has given the same port: its own conversation, from sn 0.
  port->send_raw(data_segment(2, 0, host_frame(1, 0, "newcomer")));
  ASSERT_TRUE(eventually([&] {
    return sink.accepted_count() == 3 && sink.events(2).frame_count() == 1;
  })) << "the newcomer was shut out of its port";
  EXPECT_EQ(sink.events(2).frames()[0].body, "newcomer");
  int conv = 0;
  EXPECT_EQ(sink.conn(2)->get_opt(opt_conv, &conv, 4), 0);
  EXPECT_EQ(conv, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Trailing, AfterReleaseThePeersLastDatagrams,
    ::testing::Values(TrailingCase{"Acknowledgement", acknowledgement},
                      TrailingCase{"WindowProbe", window_probe},
                      TrailingCase{"GoodbyeResent", goodbye_resent},
                      TrailingCase{"AcknowledgementWithResend", acknowledgement_with_resend},
                      TrailingCase{"AllOfThem", all_of_them}),
    [](const ::testing::TestParamInfo<TrailingCase>& info) { return std::string(info.param.name); });

// The peer's first datagram is lost; its later segments come first and then its KCP resends
// everything unacknowledged in one datagram.
TEST_F(ReleasingServer, PeerWhoseFirstSegmentIsLostGetsInWithItsResend) {
  std::unique_ptr<raw_peer> peer = new_peer();
  const std::string first = data_segment(3, 0, host_frame(1, 0, "one"));
  const std::string second = data_segment(3, 1, host_frame(1, 1, "two"));
  const std::string third = data_segment(3, 2, host_frame(1, 2, "three"));
  deliver(*peer, {second, third});
  EXPECT_EQ(sink.accepted_count(), 1u) << "later segments opened a connection";
  EXPECT_EQ(peer->received.load(), 0) << "later segments were answered";

  peer->send_raw(first + second + third);
  ASSERT_TRUE(sink.recorder().wait_count("accept", 2, kLongWaitMs));
  ASSERT_TRUE(eventually([&] { return sink.events(1).frame_count() == 3; }));
  std::vector<Frame> f = sink.events(1).frames();
  EXPECT_EQ(f[0].body, "one");
  EXPECT_EQ(f[1].body, "two");
  EXPECT_EQ(f[2].body, "three");
}

}  // namespace
