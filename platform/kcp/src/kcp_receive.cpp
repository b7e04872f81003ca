// The receiving side: ordering arrived segments and handing whole messages to the owner.
#include <algorithm>
#include <cstring>

#include "kcp_control.h"

using namespace kcp;

namespace kcp {

// Moves segments that continue the in-order sequence from rcv_buf to rcv_queue, as far as the
// receive window allows.
void promote_received(ikcpcb* k) {
  while (!k->rcv_buf.empty()) {
    Segment& seg = k->rcv_buf.front();
    if (seg.h.sn != k->rcv_nxt || k->rcv_queue.size() >= k->rcv_wnd) break;
    k->rcv_queue.push_back(std::move(seg));
    k->rcv_buf.pop_front();
    k->rcv_nxt++;
  }
}

// Stores one arrived data segment unless it is outside the window or a duplicate.
void accept_data(ikcpcb* k, Segment&& seg) {
  uint32_t sn = seg.h.sn;
  if (diff(sn, k->rcv_nxt + k->rcv_wnd) >= 0 || diff(sn, k->rcv_nxt) < 0) return;
  // Keep rcv_buf in ascending order; search from the back since most arrivals are the newest.
  auto it = k->rcv_buf.end();
  while (it != k->rcv_buf.begin()) {
    auto prev = std::prev(it);
    if (prev->h.sn == sn) return;
    if (diff(sn, prev->h.sn) > 0) break;
    it = prev;
  }
  k->rcv_buf.insert(it, std::move(seg));
  promote_received(k);
}

}  // namespace kcp

int ikcp_peeksize(const ikcpcb* kcp) {
  if (kcp->rcv_queue.empty()) return -1;
  const Segment& first = kcp->rcv_queue.front();
  if (first.h.frg == 0) return static_cast<int>(first.data.size());
  // A message of n fragments is complete once all n sit in the queue (frg counts down to 0).
  if (kcp->rcv_queue.size() < static_cast<size_t>(first.h.frg) + 1) return -1;
  size_t total = 0;
  for (const Segment& seg : kcp->rcv_queue) {
    total += seg.data.size();
    if (seg.h.frg == 0) break;
  }
  return static_cast<int>(total);
}

int ikcp_recv(ikcpcb* kcp, char* buffer, int len) {
  if (kcp->rcv_queue.empty()) return -1;
  int size = ikcp_peeksize(kcp);
  if (size < 0) return -2;
  if (!buffer || size > len) return -3;

  bool was_full = kcp->rcv_queue.size() >= kcp->rcv_wnd;
  int copied = 0;
  while (!kcp->rcv_queue.empty()) {
    Segment& seg = kcp->rcv_queue.front();
    if (!seg.data.empty()) std::memcpy(buffer + copied, seg.data.data(), seg.data.size());
    copied += static_cast<int>(seg.data.size());
    uint8_t frg = seg.h.frg;
    kcp->rcv_queue.pop_front();
    if (frg == 0) break;
  }

  promote_received(kcp);
  // The peer saw a closed window and stopped sending: tell it the window has opened.
  if (was_full && kcp->rcv_queue.size() < kcp->rcv_wnd) kcp->probe |= kAskTell;
  return copied;
}
