// Creation, settings and read-only views of a control block.
#include <new>

#include "kcp_control.h"

using namespace kcp;

// Allocation failure returns null instead of throwing. cwnd starts at one segment with incr at one
// mss, the same pair a timeout restores in ikcp_flush. The reserve gives the datagram buffer room
// for one mtu up front.
ikcpcb* ikcp_create(uint32_t conv, void* user) {
  ikcpcb* k = new (std::nothrow) ikcpcb;
  if (!k) return nullptr;
  k->conv = conv;
  k->user = user;
  k->cwnd = 1;
  k->incr = k->mss;
  k->buffer.reserve(k->mtu);
  return k;
}

void ikcp_release(ikcpcb* kcp) { delete kcp; }

void ikcp_setoutput(ikcpcb* kcp, ikcp_output_fn output) { kcp->output = output; }

void ikcp_setreport(ikcpcb* kcp, ikcp_report_fn report) { kcp->report = report; }

// With the 24-byte header, mtu 50 leaves an mss of 26, and the default 1400 gives 1376. Segments
// already queued keep the size they were cut with.
int ikcp_setmtu(ikcpcb* kcp, int mtu) {
  // The header alone must leave room for a useful payload.
  if (mtu < 50) return -1;
  kcp->mtu = static_cast<uint32_t>(mtu);
  kcp->mss = kcp->mtu - kHeaderSize;
  kcp->buffer.reserve(kcp->mtu);
  return 0;
}

// A non-positive argument leaves that window unchanged. The receive window is raised to at least
// 128, so 64 becomes 128 and 300 stays 300.
int ikcp_wndsize(ikcpcb* kcp, int sndwnd, int rcvwnd) {
  if (sndwnd > 0) kcp->snd_wnd = static_cast<uint32_t>(sndwnd);
  // A receive window below the fragment limit could never hold a whole large message.
  if (rcvwnd > 0) kcp->rcv_wnd = rcvwnd < static_cast<int>(kWndRcvDefault) ? kWndRcvDefault
                                                                          : static_cast<uint32_t>(rcvwnd);
  return 0;
}

// Any nonzero nodelay selects the 30 ms minimum RTO instead of 100. interval is clamped, so 3
// becomes 10 and 9000 becomes 5000.
int ikcp_nodelay(ikcpcb* kcp, int nodelay, int interval, int resend, int nc) {
  if (nodelay >= 0) {
    kcp->nodelay = nodelay;
    kcp->rx_minrto = static_cast<int32_t>(nodelay ? kRtoNoDelayMin : kRtoMin);
  }
  if (interval >= 0) {
    if (interval > 5000) interval = 5000;
    if (interval < 10) interval = 10;
    kcp->interval = static_cast<uint32_t>(interval);
  }
  if (resend >= 0) kcp->fastresend = resend;
  if (nc >= 0) kcp->nocwnd = nc != 0;
  return 0;
}

// Counts both the unsent queue and the unacknowledged in-flight buffer.
int ikcp_waitsnd(const ikcpcb* kcp) {
  return static_cast<int>(kcp->snd_buf.size() + kcp->snd_queue.size());
}

// With mss 1376 this is 1376 * 127 = 174752 bytes.
int ikcp_maxmsg(const ikcpcb* kcp) { return static_cast<int>(kcp->mss) * IKCP_MAX_FRAGMENTS; }

uint32_t ikcp_getconv(const void* data) { return load_u32(static_cast<const char*>(data)); }

int32_t ikcp_srtt(const ikcpcb* kcp) { return kcp->rx_srtt; }

int ikcp_nsndbuf(const ikcpcb* kcp) { return static_cast<int>(kcp->snd_buf.size()); }

int ikcp_nsndque(const ikcpcb* kcp) { return static_cast<int>(kcp->snd_queue.size()); }

int ikcp_state(const ikcpcb* kcp) { return kcp->state; }

namespace kcp {

// Free receive-queue slots, 0 once the queue has reached the window; this is what the flush
// advertises to the peer.
uint32_t wnd_unused(const ikcpcb* k) {
  return k->rcv_queue.size() < k->rcv_wnd ? k->rcv_wnd - static_cast<uint32_t>(k->rcv_queue.size())
                                           : 0;
}

}  // namespace kcp
