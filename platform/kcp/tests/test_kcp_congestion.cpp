// Timing of retransmissions and the congestion window: how each timeout grows, and delivery over
// a lossy link with the window in force.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_link.h"

namespace {

int count_output(const char*, int, ikcpcb*, void* user) {
  ++*static_cast<int*>(user);
  return 0;
}

struct BackoffCase {
  const char* name;
  int nodelay;
  double growth;  // each timeout over the one before
};

class RetransmissionBackoff : public ::testing::TestWithParam<BackoffCase> {};

// A segment that is never acknowledged is sent again after each timeout; the gap between two
// resends is that timeout, so the ratio of successive gaps is the back-off factor.
TEST_P(RetransmissionBackoff, EachTimeoutGrowsByTheModesFactor) {
  int sent = 0;
  ikcpcb* k = ikcp_create(1, &sent);
  ikcp_setoutput(k, count_output);
  ikcp_nodelay(k, GetParam().nodelay, 10, 0, 1);
  ikcp_update(k, 0);
  ASSERT_EQ(ikcp_send(k, "x", 1), 0);
  ikcp_flush(k);
  ASSERT_EQ(sent, 1);
  std::vector<uint32_t> at;  // clock of every resend
  for (uint32_t t = 0; t < 60000 && at.size() < 6; t += 1) {
    int before = sent;
    ikcp_update(k, t);
    if (sent > before) at.push_back(t);
  }
  ikcp_release(k);
  ASSERT_EQ(at.size(), 6u);
  for (size_t i = 2; i < at.size(); ++i) {
    double gap = at[i] - at[i - 1], previous = at[i - 1] - at[i - 2];
    // 10 ms steps blur each gap a little; 1.5 and 2 stay well apart.
    EXPECT_NEAR(gap / previous, GetParam().growth, 0.12) << "resend " << i << " at " << at[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RetransmissionBackoff,
                         ::testing::Values(BackoffCase{"Normal", 0, 2.0},
                                           BackoffCase{"NoDelay", 1, 1.5}),
                         [](const ::testing::TestParamInfo<BackoffCase>& info) {
                           return std::string(info.param.name);
                         });

// No-delay mode with the congestion window left on: after losses the window holds queued
// segments back, and every message still arrives once, in order.
TEST(CongestionWindow, HoldsSegmentsBackAfterLossesAndEverythingArrivesInOrder) {
  SimLink link(0x77, LinkConditions{"drop20_reorder", 20, 1, 40, 0});
  for (int side = 0; side < 2; ++side) {
    ikcp_nodelay(link.kcp(side), 1, 10, 2, 0);
    ikcp_wndsize(link.kcp(side), 1024, 1024);
    ikcp_setmtu(link.kcp(side), 1319);
  }
  const int total = 400;
  std::vector<std::string> got;
  int next = 0, held_back = 0;
  for (int round = 0; round < 40000 && got.size() < static_cast<size_t>(total); ++round) {
    while (next < total && ikcp_waitsnd(link.kcp(0)) < 64) {
      std::string m = "message " + std::to_string(next++) + std::string(700, 'm');
      ASSERT_EQ(ikcp_send(link.kcp(0), m.data(), static_cast<int>(m.size())), 0);
    }
    ikcp_flush(link.kcp(0));
    // At most 64 segments wait while the windows take 1024: only the congestion window keeps
    // queued segments from going out. (Before its first update a block sends nothing at all.)
    if (round > 0 && ikcp_nsndque(link.kcp(0)) > 0 && ikcp_nsndbuf(link.kcp(0)) < 64) ++held_back;
    link.run(5);
    for (int size = ikcp_peeksize(link.kcp(1)); size >= 0; size = ikcp_peeksize(link.kcp(1))) {
      std::string m(static_cast<size_t>(size), '\0');
      ASSERT_EQ(ikcp_recv(link.kcp(1), &m[0], size), size);
      got.push_back(m);
    }
  }
  ASSERT_EQ(got.size(), static_cast<size_t>(total));
  for (int n = 0; n < total; ++n)
    ASSERT_EQ(got[static_cast<size_t>(n)].substr(0, 8 + std::to_string(n).size()),
              "message " + std::to_string(n));
  EXPECT_GT(held_back, 0) << "the congestion window never limited the sender";
}

}  // namespace
