// The control block behind the ikcp_* functions, shared by the files of the core.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "ikcp.h"
#include "kcp_segment.h"

namespace kcp {

constexpr uint32_t kRtoNoDelayMin = 30;  // minimum RTO in no-delay mode
constexpr uint32_t kRtoMin = 100;        // minimum RTO otherwise
constexpr uint32_t kRtoDefault = 200;
constexpr uint32_t kRtoMax = 60000;
constexpr uint32_t kWndSndDefault = 32;
constexpr uint32_t kWndRcvDefault = 128;  // never below: a whole message must fit the queue
constexpr uint32_t kMtuDefault = 1400;
constexpr uint32_t kIntervalDefault = 100;
constexpr uint32_t kDeadLink = 20;
constexpr uint32_t kThreshInit = 2;
constexpr uint32_t kThreshMin = 2;
constexpr uint32_t kProbeInit = 7000;     // first window probe after this long at window 0
constexpr uint32_t kProbeLimit = 120000;  // probe interval ceiling
constexpr int kFastAckLimit = 5;          // fast retransmits of one segment at most this often

constexpr uint32_t kAskSend = 1;  // send a window probe
constexpr uint32_t kAskTell = 2;  // tell our window

struct Segment {
  SegmentHeader h;
  uint32_t resendts = 0;
  uint32_t rto = 0;
  uint32_t fastack = 0;
  uint32_t xmit = 0;
  std::vector<char> data;
};

// Signed distance a - b on the wrapping 32-bit clock and sequence space.
inline int32_t diff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // namespace kcp

struct ikcpcb {
  uint32_t conv = 0;
  uint32_t mtu = kcp::kMtuDefault;
  uint32_t mss = kcp::kMtuDefault - kcp::kHeaderSize;
  int state = 0;

  uint32_t snd_una = 0;  // oldest unacknowledged sequence number
  uint32_t snd_nxt = 0;  // next sequence number to assign
  uint32_t rcv_nxt = 0;  // next sequence number expected in order

  uint32_t ssthresh = kcp::kThreshInit;
  int32_t rx_rttval = 0;
  int32_t rx_srtt = 0;
  int32_t rx_rto = kcp::kRtoDefault;
  int32_t rx_minrto = kcp::kRtoMin;

  uint32_t snd_wnd = kcp::kWndSndDefault;
  uint32_t rcv_wnd = kcp::kWndRcvDefault;
  uint32_t rmt_wnd = kcp::kWndRcvDefault;
  uint32_t cwnd = 0;
  uint32_t incr = 0;
  uint32_t probe = 0;

  uint32_t current = 0;
  uint32_t interval = kcp::kIntervalDefault;
  uint32_t ts_flush = kcp::kIntervalDefault;
  bool updated = false;
  uint32_t ts_probe = 0;
  uint32_t probe_wait = 0;
  uint32_t dead_link = kcp::kDeadLink;

  int nodelay = 0;
  int fastresend = 0;
  int fastlimit = kcp::kFastAckLimit;
  bool nocwnd = false;

  std::deque<kcp::Segment> snd_queue;  // messages cut into segments, not yet sent
  std::deque<kcp::Segment> snd_buf;    // sent, awaiting acknowledgement, ascending sn
  std::deque<kcp::Segment> rcv_buf;    // arrived out of order, ascending sn
  std::deque<kcp::Segment> rcv_queue;  // in order, ready for ikcp_recv
  std::vector<std::pair<uint32_t, uint32_t>> acklist;  // (sn, ts) to acknowledge

  std::vector<char> buffer;  // one outgoing datagram being assembled
  void* user = nullptr;
  ikcp_output_fn output = nullptr;
  ikcp_report_fn report = nullptr;
};

namespace kcp {
uint32_t wnd_unused(const ikcpcb* k);
}
