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

namespace {

using namespace JZ::network;
using namespace kcptest;

// The idle clock never moves: no connection these tests make ever expires, so one that should
// not exist keeps its address for as long as the test looks.
uint32_t frozen_clock() { return 5000000; }

const std::string kGoodbye = "goodbye";

// A server of many short-lived peers: its sink releases a connection in on_data when its peer
// says goodbye. A witness peer keeps a connection throughout; once a frame it sends after a
// stranger's datagrams has come in, the server has dealt with those datagrams.
class ReleasingServer : public ::testing::Test {
 protected:
  void SetUp() override {
    sink.accept_hook = [](iconnect* conn, RecordingSink* conn_sink) {
      conn_sink->data_hook = [conn](int, int, const std::string& body) {
        if (body == kGoodbye) conn->release();
      };
    };
    ASSERT_EQ(acceptor.start(0), 0);
    witness.reset(new raw_peer(0, acceptor.local_port()));
    ASSERT_EQ(witness->start(), 0);
    witness->send_raw(data_segment(kWitnessConv, witness_sn++, host_frame(1, 0, "witness")));
    ASSERT_TRUE(sink.recorder().wait_count("accept", 1, kLongWaitMs));
  }
  void TearDown() override { EXPECT_EQ(acceptor.Close(), 0); }

  std::unique_ptr<raw_peer> new_peer() {
    std::unique_ptr<raw_peer> p(new raw_peer(0, acceptor.local_port()));
    EXPECT_EQ(p->start(), 0);
    return p;
  }

  // Sends datagrams from p and waits until the server has taken them. Every datagram p has
  // sent before has been handed to the system already (see come_and_say_goodbye).
  void deliver(raw_peer& p, const std::vector<std::string>& datagrams) {
    const int sent = p.sent.load() + static_cast<int>(datagrams.size());
    for (const std::string& d : datagrams) p.send_raw(d);
    ASSERT_TRUE(eventually([&] { return p.sent.load() == sent; }));
    const size_t frames = sink.events(0).frame_count();
    witness->send_raw(data_segment(kWitnessConv, witness_sn++, host_frame(1, 0, "witness")));
    ASSERT_TRUE(eventually([&] { return sink.events(0).frame_count() == frames + 1; }));
  }

  // Conversation conv from p: a first frame, acknowledged, then the goodbye, on which the
  // server releases the connection.
  void come_and_say_goodbye(raw_peer& p, uint32_t conv) {
    const size_t index = sink.accepted_count();
    p.send_raw(data_segment(conv, 0, host_frame(1, 0, "hello")));
    EXPECT_TRUE(sink.recorder().wait_count("accept", index + 1, kLongWaitMs));
    // The acknowledgement of the first frame: from here on the server has nothing in flight
    // towards p.
    EXPECT_TRUE(eventually([&] { return p.received.load() == 1; }));
    p.send_raw(data_segment(conv, 1, host_frame(1, 1, kGoodbye)));
    EXPECT_TRUE(eventually([&] { return sink.events(index).disconnected(); }));
    // The server may have dealt with the goodbye before p heard that it left.
    EXPECT_TRUE(eventually([&] { return p.sent.load() == 2; }));
  }

  static constexpr uint32_t kWitnessConv = 0x7FFFFFFF;
  RecordingAcceptor sink;
  kcp_acceptor acceptor{&sink, limits_on_clock(16, 16, &frozen_clock)};
  std::unique_ptr<raw_peer> witness;
  uint32_t witness_sn = 0;
};

// What a released peer's KCP still sends: it has not yet heard that its goodbye arrived, and
// acknowledges what the server sent last.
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
  EXPECT_EQ(peer->received.load(), 1) << "only the acknowledgement of its first frame";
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
