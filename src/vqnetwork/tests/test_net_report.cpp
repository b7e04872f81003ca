// Connection statistics: counters, snapshot layout and the send rate.
#include <gtest/gtest.h>

#include <cstring>

#include "net_report.h"

namespace {

using namespace JZ::network;

// Every net_report in these tests reads this clock, so a test sets fake_now before it builds one,
// and the rate tests move it forward to mark how long a window lasted.
uint64_t fake_now = 0;
uint64_t fake_clock() { return fake_now; }

struct RateCase {
  uint64_t elapsed_ms;
  int bytes;
  int32_t rate;  // kbit/s: bits over elapsed milliseconds
};

class SendRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(SendRate, IsTheKilobitsPerSecondSentInTheWindow) {
  fake_now = 50000;
  net_report r(&fake_clock);
  r.add_sent(GetParam().bytes);
  fake_now += GetParam().elapsed_ms;
  r.update_rate();
  net_stats s{};
  r.snapshot(&s);
  EXPECT_EQ(s.send_rate, GetParam().rate);
}

// Worked cases: 1000 bytes in 1000 ms is 8000 bits over 1000 ms, so 8; 999 bytes in 999 ms is 7992
// over 999, also 8; after 998 ms the rate keeps its starting 0 however much was sent, while 999 ms
// is long enough; nothing sent in 4000 ms gives 0.
INSTANTIATE_TEST_SUITE_P(Windows, SendRate,
                         ::testing::Values(RateCase{1000, 1000, 8},
                                           RateCase{2500, 10000, 32},  // 80 kbit in 2.5 s
                                           RateCase{999, 999, 8},
                                           RateCase{998, 100000, 0},   // window still open
                                           RateCase{4000, 0, 0}));

// At 2000 ms, 5000 bytes over 1000 ms gives 40. At 3000 ms the result is 8, from the 1000 bytes
// alone, so each update that sets a rate also starts a new window with no bytes counted.
TEST(SendRate, NewWindowStartsAfterEachRateUpdate) {
  fake_now = 1000;
  net_report r(&fake_clock);
  r.add_sent(5000);
  fake_now = 2000;
  r.update_rate();  // 40 kbit/s
  r.add_sent(1000);
  fake_now = 2500;
  r.update_rate();  // only 500 ms into the new window: unchanged
  net_stats s{};
  r.snapshot(&s);
  EXPECT_EQ(s.send_rate, 40);
  fake_now = 3000;
  r.update_rate();
  r.snapshot(&s);
  EXPECT_EQ(s.send_rate, 8);
}

// Filling with 0x5A first shows that snapshot writes only the named fields and leaves the reserved
// ones as the caller had them. Receive totals add negative counts too: 7 then -2 gives 5. reset
// clears the round-trip time, queue length and both totals.
TEST(NetReport, SnapshotFillsItsFieldsAndLeavesTheReservedOnesAlone) {
  fake_now = 0;
  net_report r(&fake_clock);
  r.add_sent(100);
  r.add_sent(23);
  r.add_recv(7);
  r.add_recv(-2);  // taken as given
  r.set_srtt(42);
  r.set_waitsnd(9);
  net_stats s;
  std::memset(&s, 0x5A, sizeof s);
  r.snapshot(&s);
  EXPECT_EQ(s.srtt, 42);
  EXPECT_EQ(s.waitsnd, 9);
  EXPECT_EQ(s.total_sent, 123);
  EXPECT_EQ(s.total_recv, 5);
  EXPECT_EQ(s.reserved0, 0x5A5A5A5A);
  EXPECT_EQ(s.reserved4, 0x5A5A5A5A);
  EXPECT_EQ(s.reserved5, 0x5A5A5A5A);

  r.reset();
  r.snapshot(&s);
  EXPECT_EQ(s.srtt, 0);
  EXPECT_EQ(s.waitsnd, 0);
  EXPECT_EQ(s.total_sent, 0);
  EXPECT_EQ(s.total_recv, 0);
}

// Three adds of 0x7FFFFFFF make 6442450941, more than an int32 holds, so the equality shows
// total_recv keeps the whole sum.
TEST(NetReport, TotalsAreSixtyFourBit) {
  net_report r(&fake_clock);
  for (int i = 0; i < 3; ++i) r.add_recv(0x7FFFFFFF);
  net_stats s{};
  r.snapshot(&s);
  EXPECT_EQ(s.total_recv, 3LL * 0x7FFFFFFF);
}

}  // namespace
