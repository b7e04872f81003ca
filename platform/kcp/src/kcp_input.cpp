// Taking a datagram from the peer: acknowledgements, RTT samples, data and window commands.
#include <cstdlib>

#include "kcp_control.h"

using namespace kcp;

namespace kcp {
void accept_data(ikcpcb* k, Segment&& seg);
}

namespace {

bool known_cmd(uint8_t cmd) { return cmd >= IKCP_CMD_PUSH && cmd <= IKCP_CMD_WINS; }

// Walks every header of the datagram; conv < 0 means "whatever the first segment says". With
// opens, also tells whether one of the segments is a conversation's first data segment.
int check_datagram(const char* data, int size, int64_t conv, bool* opens = nullptr) {
  if (!data || size < kHeaderSize) return IKCP_EINPUT_SHORT;
  uint32_t want = conv < 0 ? load_u32(data) : static_cast<uint32_t>(conv);
  while (size > 0) {
    if (size < kHeaderSize) return IKCP_EINPUT_SHORT;
    SegmentHeader h = decode_header(data);
    if (h.conv != want) return IKCP_EINPUT_SHORT;
    size -= kHeaderSize;
    data += kHeaderSize;
    if (h.len > static_cast<uint32_t>(size)) return IKCP_EINPUT_LENGTH;
    if (!known_cmd(h.cmd)) return IKCP_EINPUT_CMD;
    if (opens && h.cmd == IKCP_CMD_PUSH && h.sn == 0) *opens = true;
    data += h.len;
    size -= static_cast<int>(h.len);
  }
  return 0;
}

void update_rtt(ikcpcb* k, int32_t rtt) {
  // An ack may echo any timestamp a peer chooses: a sample longer than the longest timeout says
  // nothing more about the link, and bounding it keeps the smoothing arithmetic in range.
  if (rtt > static_cast<int32_t>(kRtoMax)) rtt = kRtoMax;
  if (k->rx_srtt == 0) {
    k->rx_srtt = rtt;
    k->rx_rttval = rtt / 2;
  } else {
    int32_t delta = std::abs(rtt - k->rx_srtt);
    k->rx_rttval = (3 * k->rx_rttval + delta) / 4;
    k->rx_srtt = (7 * k->rx_srtt + rtt) / 8;
    if (k->rx_srtt < 1) k->rx_srtt = 1;
    if (k->report) {
      ikcp_rtt_report r{delta, k->rx_srtt, static_cast<int32_t>(k->snd_buf.size()),
                        static_cast<int32_t>(k->snd_queue.size()), 0};
      k->report(&r, static_cast<int>(sizeof r), k->user);
    }
  }
  int32_t var = 4 * k->rx_rttval;
  int32_t rto = k->rx_srtt + (var > static_cast<int32_t>(k->interval) ? var : static_cast<int32_t>(k->interval));
  if (rto < k->rx_minrto) rto = k->rx_minrto;
  if (rto > static_cast<int32_t>(kRtoMax)) rto = kRtoMax;
  k->rx_rto = rto;
}

void refresh_una(ikcpcb* k) {
  k->snd_una = k->snd_buf.empty() ? k->snd_nxt : k->snd_buf.front().h.sn;
}

// The peer has everything below una: drop those segments from the send buffer.
void drop_below(ikcpcb* k, uint32_t una) {
  while (!k->snd_buf.empty() && diff(k->snd_buf.front().h.sn, una) < 0) k->snd_buf.pop_front();
}

void drop_acked(ikcpcb* k, uint32_t sn) {
  if (diff(sn, k->snd_una) < 0 || diff(sn, k->snd_nxt) >= 0) return;
  for (auto it = k->snd_buf.begin(); it != k->snd_buf.end(); ++it) {
    if (it->h.sn == sn) {
      k->snd_buf.erase(it);
      return;
    }
    if (diff(sn, it->h.sn) < 0) return;
  }
}

// Segments older than the newest acknowledged one were skipped by that acknowledgement.
void count_skips(ikcpcb* k, uint32_t maxack, uint32_t ts) {
  if (diff(maxack, k->snd_una) < 0 || diff(maxack, k->snd_nxt) >= 0) return;
  for (Segment& seg : k->snd_buf) {
    if (diff(maxack, seg.h.sn) < 0) break;
    // Only a segment sent before the acknowledged one can have been skipped.
    if (seg.h.sn != maxack && diff(ts, seg.h.ts) >= 0) seg.fastack++;
  }
}

void grow_cwnd(ikcpcb* k) {
  if (k->cwnd >= k->rmt_wnd) return;
  uint32_t mss = k->mss;
  if (k->cwnd < k->ssthresh) {
    k->cwnd++;
    k->incr += mss;
  } else {
    if (k->incr < mss) k->incr = mss;
    k->incr += (mss * mss) / k->incr + (mss / 16);
    if ((k->cwnd + 1) * mss <= k->incr) k->cwnd = (k->incr + mss - 1) / (mss > 0 ? mss : 1);
  }
  if (k->cwnd > k->rmt_wnd) {
    k->cwnd = k->rmt_wnd;
    k->incr = k->rmt_wnd * mss;
  }
}

}  // namespace

int ikcp_validate(const char* data, int size) { return check_datagram(data, size, -1); }

int ikcp_opens(const char* data, int size) {
  bool opens = false;
  int rc = check_datagram(data, size, -1, &opens);
  if (rc < 0) return rc;
  return opens ? 1 : 0;
}

int ikcp_input(ikcpcb* kcp, const char* data, int size) {
  // Check the whole datagram first so that a malformed one leaves no trace.
  int rc = check_datagram(data, size, kcp->conv);
  if (rc < 0) return rc;

  uint32_t prev_una = kcp->snd_una;
  bool have_ack = false;
  uint32_t maxack = 0, maxack_ts = 0;

  while (size >= kHeaderSize) {
    SegmentHeader h = decode_header(data);
    data += kHeaderSize;
    size -= kHeaderSize;

    kcp->rmt_wnd = h.wnd;
    drop_below(kcp, h.una);
    refresh_una(kcp);

    switch (h.cmd) {
      case IKCP_CMD_ACK:
        if (diff(kcp->current, h.ts) >= 0) update_rtt(kcp, diff(kcp->current, h.ts));
        drop_acked(kcp, h.sn);
        refresh_una(kcp);
        if (!have_ack || diff(h.sn, maxack) > 0) {
          have_ack = true;
          maxack = h.sn;
          maxack_ts = h.ts;
        }
        break;
      case IKCP_CMD_PUSH:
        if (diff(h.sn, kcp->rcv_nxt + kcp->rcv_wnd) < 0) {
          // Acknowledge even a duplicate: the first acknowledgement may have been lost.
          kcp->acklist.emplace_back(h.sn, h.ts);
          if (diff(h.sn, kcp->rcv_nxt) >= 0) {
            Segment seg;
            seg.h = h;
            seg.data.assign(data, data + h.len);
            accept_data(kcp, std::move(seg));
          }
        }
        break;
      case IKCP_CMD_WASK:
        kcp->probe |= kAskTell;
        break;
      case IKCP_CMD_WINS:
        break;  // rmt_wnd is already taken from the header
    }
    data += h.len;
    size -= static_cast<int>(h.len);
  }

  if (have_ack) count_skips(kcp, maxack, maxack_ts);
  if (diff(kcp->snd_una, prev_una) > 0) grow_cwnd(kcp);
  return 0;
}
