// Two KCP control blocks joined by an in-memory link with a virtual clock. The link can drop,
// delay (and so reorder) and duplicate datagrams, driven by a seeded generator so that every
// run sees the same traffic.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ikcp.h"

struct LinkConditions {
  const char* name;
  int drop_percent;
  uint32_t min_delay_ms;
  uint32_t max_delay_ms;  // a spread above min_delay reorders datagrams
  int duplicate_percent;
};

class SimLink {
 public:
  struct Datagram {
    uint32_t due;
    int to;  // 0 or 1
    std::string bytes;
  };

  SimLink(uint32_t conv, LinkConditions cond, unsigned seed = 12345);
  ~SimLink();

  ikcpcb* kcp(int side) { return side_[side].kcp; }
  uint32_t now() const { return now_; }

  // Runs both blocks for ms milliseconds in 1 ms steps: delivers due datagrams, then updates.
  void run(uint32_t ms);
  // Every datagram side has output so far (before the link touched it).
  const std::vector<std::string>& sent_by(int side) const { return side_[side].sent; }
  void clear_sent() { side_[0].sent.clear(); side_[1].sent.clear(); }
  // Called for each datagram the link is about to carry; returning false drops it.
  std::function<bool(int from, const std::string& bytes)> filter;

 private:
  struct Side {
    SimLink* link;
    int index;
    ikcpcb* kcp;
    std::vector<std::string> sent;
  };
  static int output(const char* buf, int len, ikcpcb*, void* user);
  void carry(int from, const char* buf, int len);

  LinkConditions cond_;
  std::mt19937 rng_;
  uint32_t now_ = 1000;
  Side side_[2];
  std::vector<Datagram> in_flight_;
};

// Decoded view of one segment header in a captured datagram.
struct WireSegment {
  uint32_t conv;
  int cmd, frg, wnd;
  uint32_t ts, sn, una, len;
};
std::vector<WireSegment> parse_segments(const std::string& datagram);

#include <ostream>
inline void PrintTo(const LinkConditions& c, std::ostream* os) { *os << c.name; }
