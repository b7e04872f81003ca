// The sending side: cutting messages into segments, the timed flush and retransmission.
#include <cstring>

#include "kcp_control.h"

using namespace kcp;

namespace {

// Gathers segments into datagrams of at most mtu bytes.
class Packer {
 public:
  // A Packer lives for one flush. Its constructor clears the block's shared buffer and its
  // destructor emits whatever is left, so the last datagram leaves when the Packer goes out of
  // scope.
  explicit Packer(ikcpcb* k) : k_(k) { k_->buffer.clear(); }
  ~Packer() { emit(); }

  // If the segment would overflow mtu, the pending datagram goes out first: with mtu 1400, 1000
  // bytes buffered and a 24+500-byte segment, 1524 > 1400, so the 1000 bytes are sent and the
  // segment starts a new datagram.
  void add(const SegmentHeader& h, const std::vector<char>* payload) {
    size_t need = kHeaderSize + (payload ? payload->size() : 0);
    if (k_->buffer.size() + need > k_->mtu) emit();
    size_t at = k_->buffer.size();
    k_->buffer.resize(at + kHeaderSize);
    encode_header(k_->buffer.data() + at, h);
    if (payload && !payload->empty())
      k_->buffer.insert(k_->buffer.end(), payload->begin(), payload->end());
  }

 private:
  // Without an output callback the bytes are dropped, but the buffer is still cleared.
  void emit() {
    if (k_->buffer.empty()) return;
    if (k_->output)
      k_->output(k_->buffer.data(), static_cast<int>(k_->buffer.size()), k_, k_->user);
    k_->buffer.clear();
  }

  ikcpcb* k_;
};

// The header's window field is 16 bits, so larger free counts are advertised as 65535.
uint16_t wire_wnd(const ikcpcb* k) {
  uint32_t w = wnd_unused(k);
  return static_cast<uint16_t>(w > 0xFFFF ? 0xFFFF : w);
}

// While the peer advertises a closed window, ask it again with growing pauses.
void schedule_probe(ikcpcb* k) {
  // An open remote window cancels any pending probe schedule.
  if (k->rmt_wnd != 0) {
    k->ts_probe = 0;
    k->probe_wait = 0;
    return;
  }
  // The first flush that sees window 0 only schedules a probe 7000 ms ahead. Each due time after
  // that sets kAskSend and grows the wait by half (7000, 10500, 15750...) up to 120000.
  if (k->probe_wait == 0) {
    k->probe_wait = kProbeInit;
    k->ts_probe = k->current + k->probe_wait;
  } else if (diff(k->current, k->ts_probe) >= 0) {
    if (k->probe_wait < kProbeInit) k->probe_wait = kProbeInit;
    k->probe_wait += k->probe_wait / 2;
    if (k->probe_wait > kProbeLimit) k->probe_wait = kProbeLimit;
    k->ts_probe = k->current + k->probe_wait;
    k->probe |= kAskSend;
  }
}

// Header fields every segment of this flush carries: our window and what we expect next.
SegmentHeader flush_base(const ikcpcb* k) {
  // Computed once per flush before data is admitted. una = rcv_nxt tells the peer that everything
  // below it has arrived.
  SegmentHeader base;
  base.conv = k->conv;
  base.wnd = wire_wnd(k);
  base.una = k->rcv_nxt;
  return base;
}

// Each ack echoes its segment's sn and ts. Clearing the list makes each owed ack leave once.
void put_acks(ikcpcb* k, Packer& out, const SegmentHeader& base) {
  SegmentHeader ack = base;
  ack.cmd = IKCP_CMD_ACK;
  for (const auto& a : k->acklist) {
    ack.sn = a.first;
    ack.ts = a.second;
    out.add(ack, nullptr);
  }
  k->acklist.clear();
}

}  // namespace

// len 0 queues one empty segment. With mss 1376, len 3000 makes three segments of 1376, 1376 and
// 248 bytes with frg 2, 1, 0. Over 127 segments returns -2 before anything is queued. sn, cmd and
// len are filled in when ikcp_flush admits the segment.
int ikcp_send(ikcpcb* kcp, const char* buffer, int len) {
  if (len < 0 || (len > 0 && !buffer)) return -1;
  int mss = static_cast<int>(kcp->mss);
  int count = len <= mss ? 1 : (len + mss - 1) / mss;
  if (count > IKCP_MAX_FRAGMENTS) return -2;

  for (int i = 0; i < count; ++i) {
    int part = len > mss ? mss : len;
    Segment seg;
    if (part > 0) seg.data.assign(buffer, buffer + part);
    // frg counts the fragments still to come, so the last one carries 0.
    seg.h.frg = static_cast<uint8_t>(count - i - 1);
    kcp->snd_queue.push_back(std::move(seg));
    if (buffer) buffer += part;
    len -= part;
  }
  return 0;
}

// Order within one flush: acks, window commands, admission of queued segments, then transmission,
// so control segments lead the datagrams.
void ikcp_flush(ikcpcb* kcp) {
  if (!kcp->updated) return;
  uint32_t now = kcp->current;
  const SegmentHeader base = flush_base(kcp);

  Packer out(kcp);
  put_acks(kcp, out, base);

  schedule_probe(kcp);
  if (kcp->probe & kAskSend) {
    SegmentHeader ask = base;
    ask.cmd = IKCP_CMD_WASK;
    out.add(ask, nullptr);
  }
  if (kcp->probe & kAskTell) {
    SegmentHeader tell = base;
    tell.cmd = IKCP_CMD_WINS;
    out.add(tell, nullptr);
  }
  // Probe requests are consumed by this flush whether or not they were sent.
  kcp->probe = 0;

  // Admit queued segments into flight as far as the windows allow.
  uint32_t limit = kcp->snd_wnd < kcp->rmt_wnd ? kcp->snd_wnd : kcp->rmt_wnd;
  // Example: snd_wnd 32, rmt_wnd 128, cwnd 4 gives limit 4, so at most four sequence numbers past
  // snd_una may be in flight.
  if (!kcp->nocwnd && kcp->cwnd < limit) limit = kcp->cwnd;
  while (!kcp->snd_queue.empty() && diff(kcp->snd_nxt, kcp->snd_una + limit) < 0) {
    Segment seg = std::move(kcp->snd_queue.front());
    kcp->snd_queue.pop_front();
    seg.h.conv = kcp->conv;
    seg.h.cmd = IKCP_CMD_PUSH;
    seg.h.sn = kcp->snd_nxt++;
    seg.h.len = static_cast<uint32_t>(seg.data.size());
    kcp->snd_buf.push_back(std::move(seg));
  }

  // The sentinel can never be reached by fastack, which turns fast retransmit off.
  uint32_t fast_after = kcp->fastresend > 0 ? static_cast<uint32_t>(kcp->fastresend) : 0xFFFFFFFFu;
  // In normal mode the first timeout is padded by an eighth: with rx_rto 200, resendts is now +
  // 225.
  uint32_t rto_extra = kcp->nodelay == 0 ? static_cast<uint32_t>(kcp->rx_rto) >> 3 : 0;
  bool lost = false, fast = false;

  for (Segment& seg : kcp->snd_buf) {
    bool send = false;
    if (seg.xmit == 0) {
      send = true;
      seg.rto = static_cast<uint32_t>(kcp->rx_rto);
      seg.resendts = now + seg.rto + rto_extra;
    } else if (diff(now, seg.resendts) >= 0) {
      // Timed out: back off. No-delay mode grows the timeout by half instead of doubling it.
      send = true;
      // Normal mode adds max(seg.rto, rx_rto): with rx_rto 200 the timeout goes 200, 400, 800.
      // nodelay 1 adds half the segment's own rto (200, 300, 450); nodelay 2 or more adds half of
      // rx_rto (200, 300, 400).
      if (kcp->nodelay == 0) {
        seg.rto += seg.rto > static_cast<uint32_t>(kcp->rx_rto) ? seg.rto : static_cast<uint32_t>(kcp->rx_rto);
      } else {
        uint32_t step = kcp->nodelay < 2 ? seg.rto : static_cast<uint32_t>(kcp->rx_rto);
        seg.rto += step / 2;
      }
      seg.resendts = now + seg.rto;
      lost = true;
    } else if (seg.fastack >= fast_after &&
               (kcp->fastlimit <= 0 || seg.xmit <= static_cast<uint32_t>(kcp->fastlimit))) {
      send = true;
      seg.fastack = 0;
      seg.resendts = now + seg.rto;
      fast = true;
    }
    if (!send) continue;
    seg.xmit++;
    seg.h.ts = now;
    seg.h.wnd = base.wnd;
    seg.h.una = kcp->rcv_nxt;
    out.add(seg.h, &seg.data);
    // Once any segment reaches dead_link transmissions, state becomes -1; nothing in the flush
    // sets it back.
    if (seg.xmit >= kcp->dead_link) kcp->state = -1;
  }

  // Congestion window: a fast retransmit halves it, a timeout collapses it.
  uint32_t mss = kcp->mss;
  // Example: 10 in flight and fastresend 2 give ssthresh 5 and cwnd 7.
  if (fast) {
    uint32_t inflight = kcp->snd_nxt - kcp->snd_una;
    kcp->ssthresh = inflight / 2 < kThreshMin ? kThreshMin : inflight / 2;
    kcp->cwnd = kcp->ssthresh + (fast_after == 0xFFFFFFFFu ? 0 : fast_after);
    kcp->incr = kcp->cwnd * mss;
  }
  // Checked after the fast case, so a timeout in the same flush wins: cwnd 7 gives ssthresh 3 and
  // cwnd 1.
  if (lost) {
    kcp->ssthresh = kcp->cwnd / 2 < kThreshMin ? kThreshMin : kcp->cwnd / 2;
    kcp->cwnd = 1;
    kcp->incr = mss;
  }
  if (kcp->cwnd < 1) {
    kcp->cwnd = 1;
    kcp->incr = mss;
  }
}

// Needs no prior ikcp_update. With no owed acks it returns without touching the buffer.
void ikcp_flush_acks(ikcpcb* kcp) {
  if (kcp->acklist.empty()) return;
  Packer out(kcp);
  put_acks(kcp, out, flush_base(kcp));
}

// The first call sets ts_flush to current, so it flushes at once.
void ikcp_update(ikcpcb* kcp, uint32_t current) {
  kcp->current = current;
  if (!kcp->updated) {
    kcp->updated = true;
    kcp->ts_flush = current;
  }
  // With interval 100 and ts_flush 1000, current 1030 flushes and moves ts_flush to 1100. With
  // ts_flush 1100 and current 1250, 1200 is already past, so ts_flush becomes 1350 rather than
  // owing a burst. current 990 does not flush.
  int32_t slap = diff(current, kcp->ts_flush);
  // A clock jump (or a long pause) resynchronises instead of flushing in a burst.
  if (slap >= 10000 || slap < -10000) {
    kcp->ts_flush = current;
    slap = 0;
  }
  if (slap >= 0) {
    kcp->ts_flush += kcp->interval;
    if (diff(current, kcp->ts_flush) >= 0) kcp->ts_flush = current + kcp->interval;
    ikcp_flush(kcp);
  }
}

// Returns current when a flush or any resend is due. Otherwise it returns the nearest of ts_flush
// and the resend times, at most interval ahead: current 1000, ts_flush 1080 and a resend at 1030
// give 1030.
uint32_t ikcp_check(const ikcpcb* kcp, uint32_t current) {
  if (!kcp->updated) return current;
  uint32_t ts_flush = kcp->ts_flush;
  if (diff(current, ts_flush) >= 10000 || diff(current, ts_flush) < -10000) ts_flush = current;
  if (diff(current, ts_flush) >= 0) return current;
  int32_t wait = diff(ts_flush, current);
  for (const Segment& seg : kcp->snd_buf) {
    int32_t d = diff(seg.resendts, current);
    if (d <= 0) return current;
    if (d < wait) wait = d;
  }
  if (wait > static_cast<int32_t>(kcp->interval)) wait = static_cast<int32_t>(kcp->interval);
  return current + static_cast<uint32_t>(wait);
}
