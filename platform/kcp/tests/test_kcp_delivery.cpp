// Delivery over imperfect links: every message arrives once, whole and in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_link.h"

namespace {

// A message whose content tells its number and size, so a mix-up is visible.
std::string make_message(int n, int size) {
  std::string m(static_cast<size_t>(size), '\0');
  for (int i = 0; i < size; ++i) m[static_cast<size_t>(i)] = static_cast<char>((n * 31 + i) & 0xFF);
  return m;
}

std::vector<std::string> drain(ikcpcb* k) {
  std::vector<std::string> got;
  for (int size = ikcp_peeksize(k); size >= 0; size = ikcp_peeksize(k)) {
    std::string m(static_cast<size_t>(size), '\0');
    EXPECT_EQ(ikcp_recv(k, m.empty() ? &m[0] : &m[0], size), size);
    got.push_back(m);
  }
  return got;
}

class DeliveryOverLink : public ::testing::TestWithParam<LinkConditions> {};

TEST_P(DeliveryOverLink, EveryMessageArrivesOnceInOrderIncludingFragmentedOnes) {
  SimLink link(0x1234, GetParam());
  for (int side = 0; side < 2; ++side) {
    ikcp_nodelay(link.kcp(side), 1, 10, 2, 1);
    ikcp_wndsize(link.kcp(side), 256, 256);
    ikcp_setmtu(link.kcp(side), 1319);
  }
  // Sizes cycle through empty, small, exactly one segment and several segments.
  const int mss = 1319 - 24;
  const int sizes[] = {0, 1, 20, mss - 1, mss, mss + 1, 3 * mss + 7, 9000};
  const int total = 600;
  std::vector<std::string> sent_ab, sent_ba, got_ab, got_ba;
  for (int n = 0; n < total; ++n) {
    sent_ab.push_back(make_message(n, sizes[n % 8]));
    sent_ba.push_back(make_message(n + 7, sizes[(n + 3) % 8]));
  }
  int next = 0;
  for (int round = 0; round < 20000 && (got_ab.size() < total || got_ba.size() < total); ++round) {
    // Keep a few messages in flight from both sides at once.
    if (next < total && ikcp_waitsnd(link.kcp(0)) < 64 && ikcp_waitsnd(link.kcp(1)) < 64) {
      ASSERT_EQ(ikcp_send(link.kcp(0), sent_ab[next].data(), static_cast<int>(sent_ab[next].size())), 0);
      ASSERT_EQ(ikcp_send(link.kcp(1), sent_ba[next].data(), static_cast<int>(sent_ba[next].size())), 0);
      ++next;
    }
    link.run(5);
    for (auto& m : drain(link.kcp(1))) got_ab.push_back(m);
    for (auto& m : drain(link.kcp(0))) got_ba.push_back(m);
  }
  ASSERT_EQ(got_ab.size(), sent_ab.size());
  ASSERT_EQ(got_ba.size(), sent_ba.size());
  for (int n = 0; n < total; ++n) {
    ASSERT_EQ(got_ab[n], sent_ab[n]) << "message " << n << " from side 0";
    ASSERT_EQ(got_ba[n], sent_ba[n]) << "message " << n << " from side 1";
  }
  link.run(3000);  // the last acknowledgements
  EXPECT_EQ(ikcp_waitsnd(link.kcp(0)), 0);
  EXPECT_EQ(ikcp_waitsnd(link.kcp(1)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, DeliveryOverLink,
    ::testing::Values(LinkConditions{"clean", 0, 5, 5, 0},
                      LinkConditions{"drop10", 10, 5, 5, 0},
                      LinkConditions{"reorder", 0, 1, 40, 0},
                      LinkConditions{"duplicate", 0, 5, 5, 30},
                      LinkConditions{"drop10_reorder_duplicate", 10, 1, 40, 10},
                      LinkConditions{"drop30", 30, 10, 30, 0}),
    [](const ::testing::TestParamInfo<LinkConditions>& info) { return std::string(info.param.name); });

TEST(ZeroReceiveWindow, SenderProbesWhileClosedAndResumesWhenReaderCatchesUp) {
  SimLink link(7, LinkConditions{"clean", 0, 5, 5, 0});
  for (int side = 0; side < 2; ++side) ikcp_nodelay(link.kcp(side), 1, 10, 2, 1);
  // The receiver reads nothing, so its queue (window 128) fills and it advertises 0.
  const int count = 300;
  for (int n = 0; n < count; ++n) {
    std::string m = make_message(n, 100);
    ASSERT_EQ(ikcp_send(link.kcp(0), m.data(), static_cast<int>(m.size())), 0);
  }
  link.run(2000);
  EXPECT_GT(ikcp_waitsnd(link.kcp(0)), 0);

  // The receiver's latest word is a closed window; the sender must ask again after a pause.
  bool saw_zero_wnd = false;
  for (const std::string& d : link.sent_by(1))
    for (const WireSegment& s : parse_segments(d)) saw_zero_wnd |= s.wnd == 0;
  EXPECT_TRUE(saw_zero_wnd);
  link.clear_sent();
  link.run(9000);
  int probes = 0, tells = 0;
  for (const std::string& d : link.sent_by(0))
    for (const WireSegment& s : parse_segments(d)) probes += s.cmd == IKCP_CMD_WASK;
  for (const std::string& d : link.sent_by(1))
    for (const WireSegment& s : parse_segments(d)) tells += s.cmd == IKCP_CMD_WINS;
  EXPECT_GE(probes, 1);
  EXPECT_GE(tells, 1);

  // Reading opens the window; everything else then arrives in order.
  std::vector<std::string> got;
  for (int round = 0; round < 2000 && got.size() < count; ++round) {
    for (auto& m : drain(link.kcp(1))) got.push_back(m);
    link.run(10);
  }
  ASSERT_EQ(got.size(), static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) ASSERT_EQ(got[n], make_message(n, 100)) << n;
}

}  // namespace
