// The segment format on the wire, fragmentation, acknowledgement, malformed input and which
// datagrams open a conversation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim_link.h"

namespace {

struct Capture {
  std::vector<std::string> out;
  std::vector<ikcp_rtt_report> reports;
};

int capture_output(const char* buf, int len, ikcpcb*, void* user) {
  static_cast<Capture*>(user)->out.emplace_back(buf, buf + len);
  return 0;
}

void capture_report(const void* record, int len, void* user) {
  ASSERT_EQ(len, 20);
  static_cast<Capture*>(user)->reports.push_back(*static_cast<const ikcp_rtt_report*>(record));
}

struct Block {
  Capture cap;
  ikcpcb* k;
  explicit Block(uint32_t conv) : k(ikcp_create(conv, &cap)) {
    ikcp_setoutput(k, capture_output);
    ikcp_setreport(k, capture_report);
    // Congestion control off: every queued segment goes out at the next flush.
    ikcp_nodelay(k, 0, 10, 0, 1);
  }
  ~Block() { ikcp_release(k); }
  std::vector<WireSegment> segments() const {
    std::vector<WireSegment> all;
    for (const std::string& d : cap.out)
      for (const WireSegment& s : parse_segments(d)) all.push_back(s);
    return all;
  }
};

// A bare segment header: conv, command, a window of 32, length; ts, sn and una 0.
std::string header(uint32_t conv, int cmd, uint32_t len) {
  std::string h(24, '\0');
  for (int i = 0; i < 4; ++i) h[static_cast<size_t>(i)] = static_cast<char>(conv >> (8 * i));
  h[4] = static_cast<char>(cmd);
  h[6] = 32;
  for (int i = 0; i < 4; ++i) h[static_cast<size_t>(20 + i)] = static_cast<char>(len >> (8 * i));
  return h;
}

std::vector<int> commands(const std::vector<WireSegment>& segs) {
  std::vector<int> cmds;
  for (const WireSegment& s : segs) cmds.push_back(s.cmd);
  return cmds;
}

void feed_all(const Block& from, Block& to) {
  for (const std::string& d : from.cap.out)
    ASSERT_EQ(ikcp_input(to.k, d.data(), static_cast<int>(d.size())), 0);
}

TEST(SegmentFormat, PushSegmentMatchesTheStandardLittleEndianLayout) {
  Block b(0x11223344);
  ikcp_update(b.k, 1000);
  ASSERT_EQ(ikcp_send(b.k, "abc", 3), 0);
  ikcp_flush(b.k);
  ASSERT_EQ(b.cap.out.size(), 1u);
  const unsigned char want[] = {
      0x44, 0x33, 0x22, 0x11,  // conv
      81,                      // cmd push
      0,                       // frg: last (only) fragment
      0x80, 0x00,              // wnd: 128 free receive slots
      0xE8, 0x03, 0x00, 0x00,  // ts 1000
      0x00, 0x00, 0x00, 0x00,  // sn 0
      0x00, 0x00, 0x00, 0x00,  // una 0
      0x03, 0x00, 0x00, 0x00,  // len 3
      'a', 'b', 'c'};
  EXPECT_EQ(b.cap.out[0], std::string(reinterpret_cast<const char*>(want), sizeof want));
}

TEST(SegmentFormat, AckCarriesTheEchoedTimestampAndSequence) {
  Block a(5), b(5);
  ikcp_update(a.k, 400);
  ikcp_update(b.k, 900);
  ASSERT_EQ(ikcp_send(a.k, "x", 1), 0);
  ASSERT_EQ(ikcp_send(a.k, "y", 1), 0);
  ikcp_flush(a.k);
  feed_all(a, b);
  ikcp_flush(b.k);
  auto segs = b.segments();
  ASSERT_EQ(segs.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(segs[i].cmd, IKCP_CMD_ACK);
    EXPECT_EQ(segs[i].sn, i);
    EXPECT_EQ(segs[i].ts, 400u);   // the sender's clock, not the receiver's
    EXPECT_EQ(segs[i].una, 2u);    // both arrived
    EXPECT_EQ(segs[i].len, 0u);
  }
}

struct FragmentCase {
  int extra;         // size relative to a multiple of mss
  int mss_multiple;  // whole segments
  int segments;      // expected on the wire, or 0 when ikcp_send refuses the message
};

class Fragmentation : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(Fragmentation, MessageIsCutIntoSegmentsWithFrgCountingDown) {
  Block a(9), b(9);
  for (Block* x : {&a, &b}) {
    ikcp_setmtu(x->k, 1319);
    ikcp_wndsize(x->k, 256, 256);
    ikcp_nodelay(x->k, 1, 10, 2, 1);
    ikcp_update(x->k, 100);
  }
  const int mss = 1295;
  const int size = GetParam().mss_multiple * mss + GetParam().extra;
  std::string msg(static_cast<size_t>(size), '\0');
  for (int i = 0; i < size; ++i) msg[static_cast<size_t>(i)] = static_cast<char>(i * 7);

  int rc = ikcp_send(a.k, msg.data(), size);
  if (GetParam().segments == 0) {
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(ikcp_waitsnd(a.k), 0);
    return;
  }
  ASSERT_EQ(rc, 0);
  ikcp_flush(a.k);
  auto segs = a.segments();
  ASSERT_EQ(static_cast<int>(segs.size()), GetParam().segments);
  for (size_t i = 0; i < segs.size(); ++i) {
    EXPECT_EQ(segs[i].frg, static_cast<int>(segs.size() - 1 - i));
    EXPECT_LE(segs[i].len, static_cast<uint32_t>(mss));
  }
  for (const std::string& d : a.cap.out) EXPECT_LE(d.size(), 1319u);

  feed_all(a, b);
  ASSERT_EQ(ikcp_peeksize(b.k), size);
  std::string got(static_cast<size_t>(size) + 1, '\0');
  ASSERT_EQ(ikcp_recv(b.k, &got[0], size + 1), size);
  got.resize(static_cast<size_t>(size));
  EXPECT_EQ(got, msg);
  EXPECT_EQ(ikcp_peeksize(b.k), -1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Fragmentation,
                         ::testing::Values(FragmentCase{0, 0, 1},      // empty message
                                           FragmentCase{1, 0, 1},
                                           FragmentCase{-1, 1, 1},
                                           FragmentCase{0, 1, 1},      // exactly one segment
                                           FragmentCase{1, 1, 2},
                                           FragmentCase{0, 2, 2},
                                           FragmentCase{0, 127, 127},  // the largest message
                                           FragmentCase{1, 127, 0}));  // one byte too many

TEST(Fragmentation, LargestMessageIsWhatMaxmsgSays) {
  Block a(1);
  ikcp_setmtu(a.k, 1319);
  EXPECT_EQ(ikcp_maxmsg(a.k), 127 * 1295);
  std::string big(static_cast<size_t>(ikcp_maxmsg(a.k)) + 1, 'z');
  EXPECT_EQ(ikcp_send(a.k, big.data(), static_cast<int>(big.size()) - 1), 0);
  EXPECT_EQ(ikcp_send(a.k, big.data(), static_cast<int>(big.size())), -2);
}

TEST(Receive, IncompleteOrMissingMessagesAndSmallBuffersAreRefused) {
  Block a(3), b(3);
  ikcp_update(a.k, 10);
  char buf[4000];
  EXPECT_EQ(ikcp_recv(b.k, buf, sizeof buf), -1);
  std::string two(2000, 'q');  // two fragments at the default mtu
  ASSERT_EQ(ikcp_send(a.k, two.data(), 2000), 0);
  ikcp_flush(a.k);
  ASSERT_EQ(a.cap.out.size(), 2u);
  // Only the first fragment (frg 1) arrives: the message is not whole yet.
  ASSERT_EQ(ikcp_input(b.k, a.cap.out[0].data(), static_cast<int>(a.cap.out[0].size())), 0);
  EXPECT_EQ(ikcp_peeksize(b.k), -1);
  EXPECT_EQ(ikcp_recv(b.k, buf, sizeof buf), -2);
  ASSERT_EQ(ikcp_input(b.k, a.cap.out[1].data(), static_cast<int>(a.cap.out[1].size())), 0);
  EXPECT_EQ(ikcp_recv(b.k, buf, 1999), -3);
  EXPECT_EQ(ikcp_recv(b.k, buf, 2000), 2000);
}

TEST(Acknowledgement, AcksEmptyTheSendBuffer) {
  Block a(4), b(4);
  ikcp_update(a.k, 100);
  ikcp_update(b.k, 100);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ikcp_send(a.k, "m", 1), 0);
  ikcp_flush(a.k);
  EXPECT_EQ(ikcp_nsndbuf(a.k), 3);
  feed_all(a, b);
  ikcp_flush(b.k);
  feed_all(b, a);
  EXPECT_EQ(ikcp_waitsnd(a.k), 0);
}

TEST(Acknowledgement, UnaOnLaterTrafficReleasesSegmentsWhoseAcksWereLost) {
  Block a(4), b(4);
  ikcp_update(a.k, 100);
  ikcp_update(b.k, 100);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ikcp_send(a.k, "m", 1), 0);
  ikcp_flush(a.k);
  feed_all(a, b);
  ikcp_flush(b.k);
  b.cap.out.clear();  // every ACK is lost
  ASSERT_EQ(ikcp_send(b.k, "reply", 5), 0);
  ikcp_flush(b.k);
  auto segs = b.segments();
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].cmd, IKCP_CMD_PUSH);
  EXPECT_EQ(segs[0].una, 3u);
  feed_all(b, a);
  EXPECT_EQ(ikcp_nsndbuf(a.k), 0);
}

TEST(Acknowledgement, DuplicateSegmentIsAcknowledgedAgainButDeliveredOnce) {
  Block a(4), b(4);
  ikcp_update(a.k, 100);
  ikcp_update(b.k, 100);
  ASSERT_EQ(ikcp_send(a.k, "once", 4), 0);
  ikcp_flush(a.k);
  feed_all(a, b);
  feed_all(a, b);
  ikcp_flush(b.k);
  int acks = 0;
  for (const WireSegment& s : b.segments()) acks += s.cmd == IKCP_CMD_ACK;
  EXPECT_EQ(acks, 2);
  char buf[16];
  EXPECT_EQ(ikcp_recv(b.k, buf, sizeof buf), 4);
  EXPECT_EQ(ikcp_recv(b.k, buf, sizeof buf), -1);
}

// What a block about to be let go still sends: the acknowledgements it owes, in one datagram,
// and none of its own data, resends or window commands, although a new message, a resend and a
// window-size answer are all due; a second call owes nothing.
TEST(Acknowledgement, FlushAcksSendsTheOwedAcksAndNothingElse) {
  Block a(4), b(4);
  ikcp_update(a.k, 100);
  ASSERT_EQ(ikcp_send(a.k, "m1", 2), 0);
  ASSERT_EQ(ikcp_send(a.k, "m2", 2), 0);
  ikcp_flush(a.k);
  // b sends its own data once, then its clock moves past that segment's resend timeout (200 ms
  // and an eighth) without an update interval (5 s) ending, so nothing flushes on the way.
  ikcp_nodelay(b.k, -1, 5000, -1, -1);
  ikcp_update(b.k, 100);
  ASSERT_EQ(ikcp_send(b.k, "reply", 5), 0);
  ikcp_flush(b.k);
  ASSERT_EQ(b.cap.out.size(), 1u);
  b.cap.out.clear();
  ikcp_update(b.k, 400);
  ASSERT_TRUE(b.cap.out.empty());
  // a's data, then a's question for b's window.
  feed_all(a, b);
  const std::string ask = header(4, IKCP_CMD_WASK, 0);
  ASSERT_EQ(ikcp_input(b.k, ask.data(), static_cast<int>(ask.size())), 0);
  // And a message of b's own, queued but never sent.
  ASSERT_EQ(ikcp_send(b.k, "new", 3), 0);

  ikcp_flush_acks(b.k);
  ASSERT_EQ(b.cap.out.size(), 1u);
  auto segs = b.segments();
  ASSERT_EQ(commands(segs), (std::vector<int>{IKCP_CMD_ACK, IKCP_CMD_ACK}));
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(segs[i].sn, i);
    EXPECT_EQ(segs[i].ts, 100u);
    EXPECT_EQ(segs[i].una, 2u);
  }
  ikcp_flush_acks(b.k);
  EXPECT_EQ(b.cap.out.size(), 1u) << "acknowledged twice";
  feed_all(b, a);
  EXPECT_EQ(ikcp_waitsnd(a.k), 0);

  // What was held back is still owed: the next full flush sends the answer, the resend and the
  // new message.
  b.cap.out.clear();
  ikcp_flush(b.k);
  segs = b.segments();
  ASSERT_EQ(commands(segs), (std::vector<int>{IKCP_CMD_WINS, IKCP_CMD_PUSH, IKCP_CMD_PUSH}));
  EXPECT_EQ(segs[1].sn, 0u);
  EXPECT_EQ(segs[2].sn, 1u);
  EXPECT_EQ(segs[2].len, 3u);
}

TEST(Retransmission, SkippedSegmentIsResentAfterTwoLaterAcksBeforeItsTimeout) {
  Block a(6), b(6);
  for (Block* x : {&a, &b}) {
    ikcp_nodelay(x->k, 1, 10, 2, 1);
    ikcp_update(x->k, 1000);
  }
  for (int i = 0; i < 4; ++i) ASSERT_EQ(ikcp_send(a.k, "seg", 3), 0);
  ikcp_flush(a.k);
  // The four segments went out in one datagram; split it and lose sn 0.
  ASSERT_EQ(a.cap.out.size(), 1u);
  std::string all = a.cap.out[0];
  a.cap.out.clear();
  for (int i = 1; i < 4; ++i) {
    std::string one = all.substr(static_cast<size_t>(i) * 27, 27);
    ASSERT_EQ(ikcp_input(b.k, one.data(), 27), 0);
    ikcp_update(b.k, 1001 + static_cast<uint32_t>(i));
    ikcp_flush(b.k);
    feed_all(b, a);
    b.cap.out.clear();
  }
  // 10 ms later, far below the 200 ms default timeout, sn 0 goes out again.
  ikcp_update(a.k, 1010);
  auto segs = a.segments();
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].sn, 0u);
  EXPECT_EQ(segs[0].cmd, IKCP_CMD_PUSH);
}

TEST(Retransmission, LostSegmentIsResentAfterItsTimeoutAndLinkDiesAfterTwentyTries) {
  Block a(6);
  ikcp_nodelay(a.k, 1, 10, 0, 1);
  ikcp_update(a.k, 0);
  ASSERT_EQ(ikcp_send(a.k, "x", 1), 0);
  ikcp_flush(a.k);
  ASSERT_EQ(a.cap.out.size(), 1u);
  uint32_t t = 0;
  size_t seen = 1;
  // No-delay mode grows each timeout by half: twenty tries take a few thousand seconds.
  while (t < 10000000 && ikcp_state(a.k) == 0) {
    t += 10;
    ikcp_update(a.k, t);
    if (a.cap.out.size() > seen) {
      seen = a.cap.out.size();
      if (seen == 2) {
        EXPECT_GE(t, 200u);  // the first resend waits the default timeout
      }
    }
  }
  EXPECT_EQ(ikcp_state(a.k), -1);
  EXPECT_EQ(seen, 20u);
}

TEST(RoundTripReport, FirstSampleIsSilentLaterSamplesReportDeltaAndSmoothedRtt) {
  Block a(8), b(8);
  ikcp_update(a.k, 1000);
  ikcp_update(b.k, 1000);
  auto round_trip = [&](uint32_t sent_at, uint32_t acked_at) {
    a.cap.out.clear();
    b.cap.out.clear();
    ikcp_update(a.k, sent_at);
    ASSERT_EQ(ikcp_send(a.k, "p", 1), 0);
    ikcp_flush(a.k);
    feed_all(a, b);
    ikcp_flush(b.k);
    ikcp_update(a.k, acked_at);
    a.cap.out.clear();
    feed_all(b, a);
  };
  round_trip(1000, 1100);  // rtt 100: first sample sets srtt to 100
  EXPECT_TRUE(a.cap.reports.empty());
  EXPECT_EQ(ikcp_srtt(a.k), 100);
  round_trip(2000, 2060);  // rtt 60: delta 40, srtt (7*100+60)/8 = 95
  ASSERT_EQ(a.cap.reports.size(), 1u);
  EXPECT_EQ(a.cap.reports[0].rtt_delta, 40);
  EXPECT_EQ(a.cap.reports[0].srtt, 95);
  EXPECT_EQ(a.cap.reports[0].nsnd_buf, 0);  // the ack's una released the segment first
  EXPECT_EQ(a.cap.reports[0].reserved, 0);
  EXPECT_EQ(ikcp_srtt(a.k), 95);
}

TEST(RoundTripReport, AnAckEchoingAnAncientTimestampCountsAsTheLongestTimeout) {
  Block a(8), b(8);
  ikcp_update(a.k, 1000);
  ikcp_update(b.k, 1000);
  ASSERT_EQ(ikcp_send(a.k, "p", 1), 0);
  ikcp_flush(a.k);
  feed_all(a, b);
  ikcp_flush(b.k);
  // The ack arrives as if its echoed timestamp were 2^31 - 1 ms old.
  ikcp_update(a.k, 1000u + 0x7fffffffu);
  a.cap.out.clear();
  feed_all(b, a);
  EXPECT_EQ(ikcp_srtt(a.k), 60000);
  // Later ordinary samples pull the estimate down again.
  a.cap.out.clear();
  b.cap.out.clear();
  ASSERT_EQ(ikcp_send(a.k, "q", 1), 0);
  ikcp_flush(a.k);
  feed_all(a, b);
  ikcp_flush(b.k);
  ikcp_update(a.k, 1000u + 0x7fffffffu + 100u);
  feed_all(b, a);
  EXPECT_EQ(ikcp_srtt(a.k), (7 * 60000 + 100) / 8);
}

struct BadInput {
  const char* name;
  std::string bytes;
  int expected;
  bool validate_rejects;  // ikcp_validate has no conv to compare against
};

class MalformedInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(MalformedInput, IsRejectedWithNegativeCodeAndLeavesNoTrace) {
  Block b(77);
  ikcp_update(b.k, 50);
  const std::string& d = GetParam().bytes;
  EXPECT_EQ(ikcp_input(b.k, d.data(), static_cast<int>(d.size())), GetParam().expected);
  EXPECT_EQ(ikcp_validate(d.data(), static_cast<int>(d.size())) < 0, GetParam().validate_rejects);
  ikcp_flush(b.k);
  EXPECT_TRUE(b.cap.out.empty()) << "a rejected datagram must not be acknowledged";
  EXPECT_EQ(ikcp_peeksize(b.k), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedInput,
    ::testing::Values(
        BadInput{"empty", std::string(), IKCP_EINPUT_SHORT, true},
        BadInput{"short_header", header(77, 81, 0).substr(0, 23), IKCP_EINPUT_SHORT, true},
        BadInput{"length_beyond_datagram", header(77, 81, 10) + "abc", IKCP_EINPUT_LENGTH, true},
        BadInput{"length_near_4g", header(77, 81, 0xFFFFFFF0u) + "abc", IKCP_EINPUT_LENGTH, true},
        BadInput{"wrong_conv", header(78, 81, 1) + "a", IKCP_EINPUT_SHORT, false},
        BadInput{"unknown_command", header(77, 99, 0), IKCP_EINPUT_CMD, true},
        BadInput{"good_then_partial_header", header(77, 81, 1) + "a" + std::string(10, '\0'),
                 IKCP_EINPUT_SHORT, true},
        BadInput{"good_then_bad_command", header(77, 81, 1) + "a" + header(77, 80, 0),
                 IKCP_EINPUT_CMD, true}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST(MalformedInput, NullDataIsRejected) {
  Block b(1);
  EXPECT_EQ(ikcp_input(b.k, nullptr, 24), IKCP_EINPUT_SHORT);
  EXPECT_EQ(ikcp_validate(nullptr, 24), IKCP_EINPUT_SHORT);
}

TEST(Conversation, GetconvReadsTheFirstFourBytesLittleEndian) {
  std::string h = header(0xA1B2C3D4u, 81, 0);
  EXPECT_EQ(ikcp_getconv(h.data()), 0xA1B2C3D4u);
}

// Datagrams as two blocks of one conversation put them on the wire, for ikcp_opens.
struct OpeningCase {
  const char* name;
  std::function<std::string()> datagram;
  int expected;
};

// A block with its clock started, in the fast mode and with the segment size the library uses.
void start_fast(Block& b) {
  ikcp_setmtu(b.k, 1319);
  ikcp_nodelay(b.k, 1, 10, 2, 1);
  ikcp_update(b.k, 1000);
}

void queue(Block& b, const std::string& message) {
  EXPECT_EQ(ikcp_send(b.k, message.data(), static_cast<int>(message.size())), 0);
}

// What a sends first for a conversation that begins with these messages.
std::string first_datagram_of(const std::vector<std::string>& messages, size_t index = 0) {
  Block a(31);
  start_fast(a);
  for (const std::string& m : messages) queue(a, m);
  ikcp_flush(a.k);
  return a.cap.out.at(index);
}

// Two started blocks of one conversation; b has taken a's first message.
struct AfterFirstMessage {
  Block a, b;
  explicit AfterFirstMessage(uint32_t conv) : a(conv), b(conv) {
    start_fast(a);
    start_fast(b);
    queue(a, "first");
    ikcp_flush(a.k);
    feed_all(a, b);
  }
};

// b's answer to a's first message: its acknowledgement, then b's own first message when b has
// queued one by then (one datagram: acknowledgements go out ahead of data).
std::string answer_to_first(const std::string& b_message) {
  AfterFirstMessage x(32);
  if (!b_message.empty()) queue(x.b, b_message);
  ikcp_flush(x.b.k);
  return x.b.cap.out.at(0);
}

// a's second message, sent once the first has been acknowledged.
std::string second_message() {
  AfterFirstMessage x(33);
  ikcp_flush(x.b.k);
  feed_all(x.b, x.a);
  x.a.cap.out.clear();
  queue(x.a, "second");
  ikcp_flush(x.a.k);
  return x.a.cap.out.at(0);
}

// The first message sent again after its datagram was lost.
std::string resent_first() {
  Block a(34);
  start_fast(a);
  queue(a, "lost");
  ikcp_flush(a.k);
  a.cap.out.clear();
  for (uint32_t t = 1010; a.cap.out.empty() && t < 10000; t += 10) ikcp_update(a.k, t);
  return a.cap.out.at(0);
}

class DatagramOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(DatagramOpening, OnlyTheConversationsFirstDataSegmentOpensIt) {
  const std::string d = GetParam().datagram();
  EXPECT_EQ(ikcp_opens(d.data(), static_cast<int>(d.size())), GetParam().expected);
}

const std::string kThreeSegmentMessage(3 * 1295, 'f');  // one full segment each

INSTANTIATE_TEST_SUITE_P(
    Datagrams, DatagramOpening,
    ::testing::Values(
        OpeningCase{"first_message", [] { return first_datagram_of({"hello"}); }, 1},
        OpeningCase{"first_of_several_messages_in_one_datagram",
                    [] { return first_datagram_of({"a", "b", "c"}); }, 1},
        OpeningCase{"first_fragment_of_a_long_first_message",
                    [] { return first_datagram_of({kThreeSegmentMessage}, 0); }, 1},
        OpeningCase{"later_fragment_of_a_long_first_message",
                    [] { return first_datagram_of({kThreeSegmentMessage}, 1); }, 0},
        OpeningCase{"first_message_resent_after_loss", resent_first, 1},
        OpeningCase{"acknowledgement_only", [] { return answer_to_first(""); }, 0},
        OpeningCase{"acknowledgement_then_own_first_message",
                    [] { return answer_to_first("reply"); }, 1},
        OpeningCase{"second_message", second_message, 0},
        OpeningCase{"window_probe", [] { return header(35, IKCP_CMD_WASK, 0); }, 0},
        OpeningCase{"window_size", [] { return header(35, IKCP_CMD_WINS, 0); }, 0},
        OpeningCase{"first_message_then_partial_header",
                    [] { return first_datagram_of({"x"}) + std::string(10, '\0'); },
                    IKCP_EINPUT_SHORT},
        OpeningCase{"first_message_then_another_conversation",
                    [] { return first_datagram_of({"x"}) + header(36, IKCP_CMD_PUSH, 0); },
                    IKCP_EINPUT_SHORT}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

}  // namespace
