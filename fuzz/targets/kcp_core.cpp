// libFuzzer target of the KCP core: the receiving block R takes datagrams that an honest sending
// block P produced and a hostile or lossy link then damaged, dropped, duplicated, reordered or
// replaced, interleaved with sends, clock steps and reads.
//
// Invariants, checked after every step:
//  - ikcp_input refuses whatever ikcp_validate refuses (and a datagram of another conversation);
//    it takes every well-formed datagram of its own conversation; ikcp_opens refuses the same
//    datagrams with the same code and answers 0 or 1 for every other;
//  - a refused datagram changes nothing: a twin block T that gets only the datagrams R took, and
//    every other call R gets, must stay indistinguishable from R (same datagrams out, same
//    messages in);
//  - memory stays bounded: segments held for reordering and delivery never exceed the window;
//  - on a link that only loses, duplicates, reorders or damages (no forged segments), every
//    message read is the next one P sent, and once the link is clean every message arrives.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include "fuzz_check.h"

#include <string>
#include <vector>

#include "ikcp.h"
#include "kcp_control.h"

namespace {

const uint32_t kConv = 0x2A2B2C2D;

struct Block {
  std::vector<std::string> out;  // datagrams not yet carried
  std::vector<std::string> all;  // every datagram it ever produced
  ikcpcb* kcp;
  Block() : kcp(ikcp_create(kConv, this)) {
    ikcp_setoutput(kcp, [](const char* buf, int len, ikcpcb*, void* user) {
      Block* b = static_cast<Block*>(user);
      b->out.emplace_back(buf, static_cast<size_t>(len));
      b->all.emplace_back(buf, static_cast<size_t>(len));
      return 0;
    });
    // The settings of the library's connections.
    ikcp_nodelay(kcp, 1, 10, 2, 1);
    ikcp_wndsize(kcp, 1024, 1024);
    ikcp_setmtu(kcp, 1319);
  }
  ~Block() { ikcp_release(kcp); }
};

// A message that tells its own number and length, so a mix-up cannot go unseen.
std::string message(uint32_t number, size_t len) {
  std::string m(len, '\0');
  for (size_t i = 0; i < len; ++i) m[i] = static_cast<char>((number * 131 + i * 7) & 0xFF);
  for (size_t i = 0; i < 4 && i < len; ++i) m[i] = static_cast<char>(number >> (8 * i));
  return m;
}

void check_bounds(const ikcpcb* k) {
  FUZZ_CHECK(k->rcv_queue.size() <= k->rcv_wnd);
  FUZZ_CHECK(k->rcv_buf.size() <= k->rcv_wnd);
  for (const kcp::Segment& s : k->rcv_buf) FUZZ_CHECK(kcp::diff(s.h.sn, k->rcv_nxt) >= 0);
}

struct Run {
  Block p, r, t;
  uint32_t now = 1000;
  std::vector<std::string> sent, got;
  bool forged = false;  // a hostile datagram has been taken: its content may be read

  void input(const std::string& d) {
    const int v = ikcp_validate(d.data(), static_cast<int>(d.size()));
    const int opens = ikcp_opens(d.data(), static_cast<int>(d.size()));
    FUZZ_CHECK(v < 0 ? opens == v : (opens == 0 || opens == 1));
    const int rc = ikcp_input(r.kcp, d.data(), static_cast<int>(d.size()));
    const bool own = d.size() >= 4 && ikcp_getconv(d.data()) == kConv;
    if (v < 0) FUZZ_CHECK(rc < 0);
    if (v == 0 && own) FUZZ_CHECK(rc == 0);
    if (v == 0 && !own) FUZZ_CHECK(rc == IKCP_EINPUT_SHORT);
    if (rc == 0) FUZZ_CHECK(ikcp_input(t.kcp, d.data(), static_cast<int>(d.size())) == 0);
    check_bounds(r.kcp);
  }

  void read() {
    for (;;) {
      const int size = ikcp_peeksize(r.kcp);
      FUZZ_CHECK(size == ikcp_peeksize(t.kcp));
      if (size < 0) break;
      std::string a(static_cast<size_t>(size), '\0'), b = a;
      FUZZ_CHECK(ikcp_recv(r.kcp, size ? &a[0] : &b[0], size) == size || size == 0);
      FUZZ_CHECK(ikcp_recv(t.kcp, size ? &b[0] : &a[0], size) == size || size == 0);
      if (size == 0) continue;
      FUZZ_CHECK(a == b);
      if (!forged) {
        FUZZ_CHECK(got.size() < sent.size());
        FUZZ_CHECK(a == sent[got.size()]);
      }
      got.push_back(a);
    }
  }

  void update(uint32_t step) {
    now += step;
    ikcp_update(p.kcp, now);
    ikcp_update(r.kcp, now);
    ikcp_update(t.kcp, now);
    FUZZ_CHECK(r.all == t.all);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Run run;
  const bool hostile = in.ConsumeBool();
  run.update(0);

  for (int step = 0; step < 256 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange<int>(0, hostile ? 6 : 5)) {
      case 0: {  // P sends a message
        const size_t len = in.ConsumeIntegralInRange<size_t>(1, 4000);
        std::string m = message(static_cast<uint32_t>(run.sent.size()), len);
        if (ikcp_send(run.p.kcp, m.data(), static_cast<int>(m.size())) == 0) {
          run.sent.push_back(m);
          if (in.ConsumeBool()) ikcp_flush(run.p.kcp);
        }
        break;
      }
      case 1:
        run.update(in.ConsumeIntegralInRange<uint32_t>(0, 3000));
        break;
      case 2: {  // the link carries, damages or loses one of P's datagrams
        if (run.p.out.empty()) break;
        const size_t i = in.ConsumeIntegralInRange<size_t>(0, run.p.out.size() - 1);
        std::string d = run.p.out[i];
        const int how = in.ConsumeIntegralInRange<int>(0, 6);
        if (how != 1) run.p.out.erase(run.p.out.begin() + static_cast<long>(i));
        switch (how) {
          case 0: case 1: break;  // carried (1: and carried again later)
          case 2: d.resize(in.ConsumeIntegralInRange<size_t>(0, d.size())); break;
          case 3: d += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 23)); break;
          case 4: d[4] = static_cast<char>(in.ConsumeIntegralInRange<int>(0, 80)); break;
          case 5: d[in.ConsumeIntegralInRange<size_t>(0, 3)] ^= 0x5A; break;  // other conv
          case 6: continue;  // lost
        }
        run.input(d);
        break;
      }
      case 3: {  // R's acknowledgements reach P, or get lost
        if (run.r.out.empty()) break;
        const size_t i = in.ConsumeIntegralInRange<size_t>(0, run.r.out.size() - 1);
        if (in.ConsumeBool())
          ikcp_input(run.p.kcp, run.r.out[i].data(), static_cast<int>(run.r.out[i].size()));
        run.r.out.erase(run.r.out.begin() + static_cast<long>(i));
        break;
      }
      case 4:
        run.read();
        break;
      case 5:
        ikcp_flush(run.r.kcp);
        ikcp_flush(run.t.kcp);
        FUZZ_CHECK(run.r.all == run.t.all);
        break;
      case 6: {  // any bytes at all, mostly in R's conversation
        std::string d = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 1400));
        if (d.size() >= 4 && in.ConsumeBool())
          for (int b = 0; b < 4; ++b) d[static_cast<size_t>(b)] = static_cast<char>(kConv >> (8 * b));
        const bool valid = ikcp_validate(d.data(), static_cast<int>(d.size())) == 0;
        run.input(d);
        if (valid && d.size() >= 4 && ikcp_getconv(d.data()) == kConv) run.forged = true;
        break;
      }
    }
    run.t.out.clear();
  }
  run.read();
  if (hostile) return 0;

  // A clean link from here on: everything P sent must arrive, in order, exactly once.
  for (int i = 0; i < 200000 && run.got.size() < run.sent.size(); ++i) {
    const bool quiet = run.p.out.empty() && run.r.out.empty();
    for (const std::string& d : run.p.out) run.input(d);
    run.p.out.clear();
    for (const std::string& d : run.r.out)
      ikcp_input(run.p.kcp, d.data(), static_cast<int>(d.size()));
    run.r.out.clear();
    run.t.out.clear();
    run.read();
    // Nothing in flight: let the clock run on to the next retransmission.
    run.update(quiet ? 1000 : 10);
  }
  FUZZ_CHECK(run.got == run.sent);
  return 0;
}
