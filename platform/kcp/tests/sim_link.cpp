/*
 * Connects two KCP blocks through a simulated link that runs on a virtual clock. Every datagram a
 * block outputs is recorded for its side, then passed to carry. carry applies the filter, drop,
 * duplication and a random delay, then queues the datagram for the other side. run advances the
 * clock one millisecond at a time and delivers due datagrams before updating both blocks.
 */
#include "sim_link.h"

#include <algorithm>

SimLink::SimLink(uint32_t conv, LinkConditions cond, unsigned seed) : cond_(cond), rng_(seed) {
  for (int i = 0; i < 2; ++i) {
    side_[i].link = this;
    side_[i].index = i;
    // The user pointer is this Side, so output can find both the link and which side sent.
    side_[i].kcp = ikcp_create(conv, &side_[i]);
    ikcp_setoutput(side_[i].kcp, &SimLink::output);
  }
}

SimLink::~SimLink() {
  for (Side& s : side_) ikcp_release(s.kcp);
}

int SimLink::output(const char* buf, int len, ikcpcb*, void* user) {
  Side* s = static_cast<Side*>(user);
  s->sent.emplace_back(buf, buf + len);
  s->link->carry(s->index, buf, len);
  return 0;
}

void SimLink::carry(int from, const char* buf, int len) {
  std::string bytes(buf, buf + len);
  if (filter && !filter(from, bytes)) return;
  // A datagram rejected by filter takes no random draws, so filtering shifts every later drop,
  // duplicate and delay choice.
  std::uniform_int_distribution<int> pct(0, 99);
  if (pct(rng_) < cond_.drop_percent) return;
  int copies = pct(rng_) < cond_.duplicate_percent ? 2 : 1;
  std::uniform_int_distribution<uint32_t> delay(cond_.min_delay_ms, cond_.max_delay_ms);
  // Each copy draws its own delay, so duplicates can arrive apart and out of order.
  for (int i = 0; i < copies; ++i) in_flight_.push_back({now_ + delay(rng_), 1 - from, bytes});
}

void SimLink::run(uint32_t ms) {
  for (uint32_t step = 0; step < ms; ++step) {
    ++now_;
    std::vector<Datagram> due;
    // Due datagrams keep their sending order. Moving them out first lets datagrams output during
    // update append to in_flight_ without disturbing the batch being delivered.
    auto it = std::stable_partition(in_flight_.begin(), in_flight_.end(),
                                    [&](const Datagram& d) { return d.due > now_; });
    due.assign(std::make_move_iterator(it), std::make_move_iterator(in_flight_.end()));
    in_flight_.erase(it, in_flight_.end());
    for (const Datagram& d : due)
      ikcp_input(side_[d.to].kcp, d.bytes.data(), static_cast<int>(d.bytes.size()));
    for (Side& s : side_) ikcp_update(s.kcp, now_);
  }
}

std::vector<WireSegment> parse_segments(const std::string& datagram) {
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(datagram[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(datagram[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(datagram[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(datagram[at + 3])) << 24;
  };
  std::vector<WireSegment> out;
  size_t at = 0;
  // Stops once fewer than 24 bytes remain, so a trailing partial header is ignored. Each step
  // skips the payload by len.
  while (at + 24 <= datagram.size()) {
    WireSegment s;
    s.conv = u32(at);
    s.cmd = static_cast<unsigned char>(datagram[at + 4]);
    s.frg = static_cast<unsigned char>(datagram[at + 5]);
    s.wnd = static_cast<unsigned char>(datagram[at + 6]) |
            static_cast<unsigned char>(datagram[at + 7]) << 8;
    s.ts = u32(at + 8);
    s.sn = u32(at + 12);
    s.una = u32(at + 16);
    s.len = u32(at + 20);
    out.push_back(s);
    at += 24 + s.len;
  }
  return out;
}
